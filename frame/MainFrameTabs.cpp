// The frame's page handlers: each hands the page list and the tab strip to the tab controller.
#include "frame/MainFrame.h"
#include "kit/KitEvents.h"
#include "pages/IEView.h"
#include "pages/TabController.h"
#include "res/ResourceIds.h"

CIEView* CMainFrame::OnOpenPage() {
    CIEView* const page = tabs != nullptr ? tabs->Open(activeNewWindow) : nullptr;
    StoreSession(true);
    return page;
}

void CMainFrame::OnNotify(wxNotifyEvent& event) {
    if (event.GetId() == res::IDC_PAGE_TABS && tabs != nullptr) {
        tabs->ActivateSelected();
        if (CIEView* const page = GetActivePage()) {
            SetAddressText(page->GetControl()->GetLocationURL());
            SetPageTitle(page->GetTitle());
            SetZoomCode(page->GetZoomCode());
        }
        StoreSession(false);
    }
    event.Skip();
}

bool CMainFrame::CloseCurrentPage() {
    if (tabs == nullptr) {
        return false;
    }
    // Closing the only page counts too, though a blank one takes its place.
    if (const CIEView* const page = tabs->GetActivePage()) {
        RememberClosedPage(*page);
    }
    const bool othersRemain = tabs->CloseCurrent();
    StoreSession(true);
    return othersRemain;
}

void CMainFrame::CloseAllPages() {
    while (CloseCurrentPage()) {
    }
}
