#include "browser/SpareRule.h"

namespace browser {

void SpareRule::PageOpened(bool newSite) {
    ++pagesOpened;
    if (pagesOpened > 1 && newSite) {
        wanted = true;
    }
}

void SpareRule::Dropped() {
    wanted = false;
}

}  // namespace browser
