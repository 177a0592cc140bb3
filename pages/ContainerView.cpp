/*
 * Creates the page manager as a child window and keeps it as large as the client area.
 */
#include "pages/ContainerView.h"

#include "pages/ViewManView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CContainerView, CView);

CContainerView::CContainerView() {
    Bind(wxEVT_SIZE, &CContainerView::OnSize, this);
}

bool CContainerView::PreCreateWindow(long& style) {
    // A thin static edge instead of the sunken client edge.
    style = (style & ~wxBORDER_MASK) | wxBORDER_STATIC;
    return true;
}

bool CContainerView::OnCreate(const CCreateContext& context) {
    CCreateContext managerContext = context;
    managerContext.newViewClass = wxCLASSINFO(CViewManView);
    auto* const manager = dynamic_cast<CViewManView*>(CreateViewObject(wxCLASSINFO(CViewManView)));
    if (manager == nullptr ||
        !manager->CreateView(this, managerContext, wxRect(wxPoint(0, 0), GetClientSize()),
                             wxBORDER_NONE, wxID_ANY)) {
        // Takes both failures: no object at all, or one whose window may or may not exist.
        DiscardView(manager);
        return false;
    }
    viewManager = manager;
    return true;
}

void CContainerView::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Null until OnCreate succeeds; a size event can come earlier, as the constructor already
    // binds this handler.
    if (viewManager != nullptr) {
        viewManager->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
        viewManager->Refresh();
    }
}
