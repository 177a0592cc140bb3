#include "browser/fake/FakeSite.h"

#include "browser/BrowserSettings.h"

namespace browser {

FakeSite::FakeSite() {
    // The program's own start page is always there, as in the real control.
    FakePage start;
    start.title = "Tabrino 起始页";
    Add(BrowserSettings::kBuiltInStartPage, std::move(start));
}

FakeSite& FakeSite::Add(const std::string& url, FakePage page) {
    pages[url] = std::move(page);
    return *this;
}

FakePage FakeSite::PageFor(const std::string& url) const {
    const auto found = pages.find(url);
    return found != pages.end() ? found->second : FakePage{};
}

}  // namespace browser
