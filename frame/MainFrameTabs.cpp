// The tab protocol: tab i carries page i, and the selected tab is the active page's.
#include "frame/MainFrame.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/KitEvents.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "res/ResourceIds.h"

CIEView* CMainFrame::OnOpenPage() {
    CIEView* const page = container != nullptr ? container->CreateBrowserPage() : nullptr;
    if (page == nullptr) {
        return nullptr;
    }
    container->AddPageTab(wxString::FromUTF8(CIEView::kPendingTitle), page);
    if (activeNewWindow) {
        const int last = tabStrip->GetItemCount() - 1;
        container->ActivatePage(last);
        tabStrip->SetCurSel(last);
    }
    return page;
}

void CMainFrame::OnNotify(wxNotifyEvent& event) {
    if (event.GetId() == res::IDC_PAGE_TABS && container != nullptr) {
        container->ActivatePage(tabStrip->GetCurSel());
        if (CIEView* const page = GetActivePage()) {
            SetAddressText(page->GetControl()->GetLocationURL());
            SetPageTitle(page->GetTitle());
            page->ReportZoom();
        }
    }
    event.Skip();
}

bool CMainFrame::CloseCurrentPage() {
    if (container == nullptr || tabStrip == nullptr) {
        return false;
    }
    CViewManView* const manager = container->GetViewManager();
    if (tabStrip->GetItemCount() > 1) {
        const int current = tabStrip->GetCurSel();
        if (manager->RemovePage(current)) {
            // The selection change that the deletion sends activates the page now under it.
            tabStrip->DeleteItem(current);
            tabStrip->SelectItemByData(manager->GetActivePage());
        }
        return true;
    }
    tabStrip->DeleteItem(0);
    manager->RemovePage(0);
    if (CIEView* const page = OnOpenPage()) {
        container->ActivatePage(manager->GetPageCount() - 1);
        tabStrip->SelectItemByData(page);
        page->NavigateTo("about:blank");
    }
    return false;
}

void CMainFrame::CloseAllPages() {
    while (CloseCurrentPage()) {
    }
}
