#pragma once

#include <vector>

#include "pages/CView.h"

// Owns the ordered list of pages and shows only the active one, over its whole area.
class CViewManView : public CView {
    wxDECLARE_DYNAMIC_CLASS(CViewManView);

  public:
    CViewManView();

    // Makes a hidden, disabled view of the class and runs its initial update.
    bool CreatePageView(wxClassInfo* viewClass);
    // CreatePageView, then appends the view to the page list; null on failure.
    CView* CreatePage(wxClassInfo* viewClass);
    bool RemovePage(int index);
    // Moves the page to index to, the others closing up behind it; what is shown stays.
    bool MovePage(int from, int to);
    // Shows the page and tells it, and the page it replaces, of the change.
    bool ActivatePage(int index);
    CView* GetActivePage() const { return activePage; }

    int GetPageCount() const { return static_cast<int>(pages.size()); }
    CView* GetPage(int index) const;
    int GetActiveIndex() const { return activeIndex; }
    CView* GetNewestPage() const { return newestPage; }

  private:
    void OnSize(wxSizeEvent& event);
    void FitActivePage();

    // Non-owning: each page is a child window, destroyed with its window.
    std::vector<CView*> pages;
    int activeIndex = -1;
    CView* activePage = nullptr;
    CView* newestPage = nullptr;
};
