#include "browser/SpareRule.h"

namespace browser {

void SpareRule::PageOpened(bool ownProcess) {
    ++pagesOpened;
    if (pagesOpened > 1 && ownProcess) {
        wanted = true;
    }
}

void SpareRule::Dropped() {
    wanted = false;
}

}  // namespace browser
