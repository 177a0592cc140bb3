#include "pages/ContainerView.h"

#include "frame/MainFrame.h"
#include "kit/CCJFlatTabCtrl.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "platform/DiagLog.h"

wxIMPLEMENT_DYNAMIC_CLASS(CContainerView, CView);

wxBEGIN_EVENT_TABLE(CContainerView, CView) EVT_SIZE(CContainerView::OnSize) wxEND_EVENT_TABLE()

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
        DiscardView(manager);
        return false;
    }
    viewManager = manager;
    return true;
}

void CContainerView::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (viewManager != nullptr) {
        viewManager->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
        viewManager->Refresh();
    }
}

void CContainerView::OnInitialUpdate() {
    CIEView* const page = CreateBrowserPage();
    if (page == nullptr) {
        return;
    }
    ActivatePage(0);
    AddPageTab(wxString::FromUTF8(CIEView::kPendingTitle), page);
}

CIEView* CContainerView::CreateBrowserPage() {
    if (viewManager == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CIEView*>(viewManager->CreatePage(wxCLASSINFO(CIEView)));
}

bool CContainerView::ActivatePage(int index) {
    return viewManager != nullptr && viewManager->ActivatePage(index);
}

void CContainerView::AddPageTab(const wxString& text, CView* page) {
    CMainFrame* const frame = GetParentMainFrame();
    if (frame == nullptr || frame->tabStrip == nullptr) {
        return;
    }
    const int index = frame->tabStrip->InsertItem(frame->tabStrip->GetItemCount(), text, page);
    const auto* const browserPage = dynamic_cast<const CIEView*>(page);
    platform::DiagLog::Write(
        "tab-added", {}, {{"index", index}, {"page", browserPage ? browserPage->GetSerial() : 0}});
}

CView* CContainerView::GetActivePage() const {
    return viewManager != nullptr ? viewManager->GetActivePage() : nullptr;
}
