#include "browser/SpareRule.h"

namespace browser {

void SpareRule::PageOpened() {
    ++pagesOpened;
    wanted = pagesOpened > 1;
}

void SpareRule::Dropped() {
    wanted = false;
}

}  // namespace browser
