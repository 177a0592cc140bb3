// The frame's page handlers: each hands the page list and the tab strip to the tab controller.
#include "frame/MainFrame.h"
#include "kit/KitEvents.h"
#include "pages/IEView.h"
#include "pages/TabController.h"
#include "res/ResourceIds.h"

CIEView* CMainFrame::OnOpenPage() {
    return tabs != nullptr ? tabs->Open(activeNewWindow) : nullptr;
}

void CMainFrame::OnNotify(wxNotifyEvent& event) {
    if (event.GetId() == res::IDC_PAGE_TABS && tabs != nullptr) {
        tabs->ActivateSelected();
        if (CIEView* const page = GetActivePage()) {
            SetAddressText(page->GetControl()->GetLocationURL());
            SetPageTitle(page->GetTitle());
            SetZoomCode(page->GetZoomCode());
        }
    }
    event.Skip();
}

bool CMainFrame::CloseCurrentPage() {
    return tabs != nullptr && tabs->CloseCurrent();
}

void CMainFrame::CloseAllPages() {
    if (tabs != nullptr) {
        tabs->CloseAll();
    }
}
