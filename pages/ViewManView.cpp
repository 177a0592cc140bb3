/*
 * Keeps a list of child views of which at most one, the active page, is on show. A page is made
 * hidden and disabled, appended to the list, and comes into view only through ActivatePage, which
 * swaps it with the page before it and stretches it over the client area. The active page is
 * remembered both by pointer and by index, so each change to the list must keep the two in step.
 * Resizing leads back to the same fitting step.
 */
#include "pages/ViewManView.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CViewManView, CView);

namespace {
// Pages are born outside the visible area, at the size of a small window.
const wxRect kNewPageRect(-800, -600, 800, 600);
}  // namespace

CViewManView::CViewManView() {
    Bind(wxEVT_SIZE, &CViewManView::OnSize, this);
}

bool CViewManView::CreatePageView(wxClassInfo* viewClass) {
    CCreateContext context;
    context.newViewClass = viewClass;
    context.currentDoc = GetDocument();
    context.host = GetHost();

    CView* const view = CreateViewObject(viewClass);
    if (view == nullptr) {
        return false;
    }
    if (!view->CreateView(this, context, kNewPageRect, wxBORDER_SIMPLE, wxID_ANY)) {
        DiscardView(view);
        return false;
    }
    view->Hide();
    view->Disable();
    newestPage = view;
    view->OnInitialUpdate();
    return true;
}

CView* CViewManView::CreatePage(wxClassInfo* viewClass) {
    if (!CreatePageView(viewClass)) {
        return nullptr;
    }
    pages.push_back(newestPage);
    return newestPage;
}

CView* CViewManView::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) {
        return nullptr;
    }
    return pages[static_cast<std::size_t>(index)];
}

bool CViewManView::RemovePage(int index) {
    CView* const page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    page->Destroy();
    pages.erase(pages.begin() + index);
    if (page == activePage) {
        activePage = nullptr;
        activeIndex = -1;
    } else if (activeIndex > index) {
        // The active page moved down one place in the list.
        --activeIndex;
    }
    if (page == newestPage) {
        newestPage = nullptr;
    }
    return true;
}

bool CViewManView::MovePage(int from, int to) {
    CView* const page = GetPage(from);
    if (page == nullptr || GetPage(to) == nullptr) {
        return false;
    }
    pages.erase(pages.begin() + from);
    // After the erase the list is one shorter, so to may equal its size and the insert is then an
    // append. With A B C D, moving 0 to 2 gives B C D and then B C A D.
    pages.insert(pages.begin() + to, page);
    if (activePage != nullptr) {
        activeIndex =
            static_cast<int>(std::find(pages.begin(), pages.end(), activePage) - pages.begin());
    }
    return true;
}

bool CViewManView::ActivatePage(int index) {
    CView* const page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    CView* const previous = activePage;
    if (previous != nullptr) {
        previous->Disable();
        previous->Hide();
    }
    // A hidden or disabled window cannot take the keyboard, so both calls come before SetFocus.
    page->Enable();
    page->Show();
    page->SetFocus();
    // Both fields are set before the views are told, so that GetActivePage already gives the new
    // page inside OnActivateView.
    activeIndex = index;
    activePage = page;
    // Activating the active page again tells nobody anything.
    if (page != previous) {
        if (previous != nullptr) {
            previous->OnActivateView(false, page, previous);
        }
        page->OnActivateView(true, page, previous);
    }
    FitActivePage();
    return true;
}

void CViewManView::OnSize(wxSizeEvent& event) {
    event.Skip();
    FitActivePage();
}

void CViewManView::FitActivePage() {
    if (activePage == nullptr) {
        return;
    }
    activePage->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
    activePage->Show();
}
