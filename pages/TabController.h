#pragma once

#include <string>

class CCJFlatTabCtrl;
class CIEView;
class CView;
class CViewManView;

// Keeps the page list and the tab strip in step: tab i carries page i, and the selected tab
// is the active page's. Every page is opened, selected, renamed and closed here.
class TabController {
  public:
    TabController(CViewManView& pages, CCJFlatTabCtrl& tabs);

    // A new page at the end with a tab of its own, made the active page when activate; null
    // when no page could be made.
    CIEView* Open(bool activate);
    // Activates the page of the selected tab, after the user chose it.
    void ActivateSelected();
    // Selects and activates the tab at index; false when there is none.
    bool Select(int index);
    void Rename(CView* page, const std::string& text);
    // True when the selected page was closed and others remain; false when it was the only
    // page, which is then replaced by a blank one.
    bool CloseCurrent();
    // Closes the page of the tab at index by the same rules; the selection stays on the active
    // page when another one closes.
    void Close(int index);
    // Moves the page of tab from, and its tab, to index to; false when either is no tab.
    bool Move(int from, int to);
    // Closes the pages one by one, leaving one blank page.
    void CloseAll();

    // Makes the page of tab index the active page and selects its tab.
    void Activate(int index);

    CIEView* GetActivePage() const;
    // The page of tab index, null when there is none.
    CIEView* GetPage(int index) const;
    // The active page's tab, -1 when no page is active.
    int GetActiveIndex() const;
    int GetCount() const;

  private:
    CViewManView& pages;
    CCJFlatTabCtrl& tabs;
};
