/*
 * Runs the caller's open() to get a page, then hands that page its first address, its kept history
 * or a session entry. What must be in place while the page is being made is set up before open();
 * the navigation or the naming of the tab comes after it.
 */
#include "pages/PageAtUrl.h"

#include "browser/BrowserControl.h"
#include "pages/IEView.h"

CIEView* OpenPageAt(const std::string& url, const std::function<CIEView*()>& open) {
    browser::ControlFactory* const factory = browser::InstalledControlFactory();
    if (factory != nullptr) {
        factory->Prepare(url);
    }
    CIEView* const page = open();
    if (page == nullptr) {
        if (factory != nullptr) {
            factory->DropPrepared();
        }
        return nullptr;
    }
    page->NavigateTo(url);
    return page;
}

CIEView* OpenPageWithHistory(const std::string& url, const std::string& history,
                             const std::function<CIEView*()>& open) {
    if (history.empty()) {
        return OpenPageAt(url, open);
    }
    CIEView* const page = open();
    if (page != nullptr) {
        page->Restore(url, history);
    }
    return page;
}

CIEView* OpenPageWaiting(const platform::SessionPage& kept, const std::function<CIEView*()>& open) {
    CIEView* page = nullptr;
    {
        // The inner block ends this guard before the tab is named, so only pages made inside
        // open() wait.
        const CIEView::MadeWaiting waiting(kept);
        page = open();
    }
    if (page != nullptr) {
        page->NameTabAfterKept();
    }
    return page;
}
