#include "browser/PreparedLoad.h"

namespace browser {

bool PreparedLoad::AdoptsHome() {
    // The prepared load is this home page, or the page the caller is about to ask for.
    if (text && !homeSkipped) {
        homeSkipped = true;
        if (text->empty()) {
            Forget();
        }
        return true;
    }
    Forget();
    return false;
}

bool PreparedLoad::AdoptsNavigation(const std::string& url) {
    const bool same = text && !text->empty() && *text == url;
    Forget();
    return same;
}

}  // namespace browser
