// The frame's page handlers: each hands the page list and the tab strip to the tab controller.
#include <algorithm>
#include <utility>

#include "frame/MainFrame.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/KitEvents.h"
#include "pages/IEView.h"
#include "pages/PageAtUrl.h"
#include "pages/PageSourceDlg.h"
#include "pages/TabController.h"
#include "res/ResourceIds.h"

CIEView* CMainFrame::OnOpenPage() {
    CallOffWindowClose();
    CIEView* const page = tabs != nullptr ? tabs->Open(activeNewWindow) : nullptr;
    StoreSession(true);
    return page;
}

CIEView* CMainFrame::OpenInBackground(const std::string& url) {
    if (tabs == nullptr) {
        return nullptr;
    }
    CallOffWindowClose();
    // The user asked for it to wait behind the page they are reading; like any page opened at
    // a known address it starts there, beside the pages of its site.
    CIEView* const page = OpenPageAt(url, [this] {
        CIEView* const opened = tabs->Open(false);
        if (opened != nullptr) {
            opened->FollowsLink();
        }
        return opened;
    });
    StoreSession(true);
    return page;
}

void CMainFrame::DropEmptyPage(CIEView& page) {
    // Told from inside the page's engine: the page goes once that has returned.
    CallAfter([this, serial = page.GetSerial()] {
        if (tabs == nullptr || tabs->GetCount() < 2) {
            return;
        }
        for (int index = 0; index < tabs->GetCount(); ++index) {
            if (const CIEView* const shown = tabs->GetPage(index);
                shown != nullptr && shown->GetSerial() == serial) {
                tabs->Close(index);
                StoreSession(true);
                PageClosed(serial);
                return;
            }
        }
    });
}

void CMainFrame::ShowPageSource(CIEView& page) {
    CPageSourceDlg::Open(this, page.GetControl());
}

void CMainFrame::OnNotify(wxNotifyEvent& event) {
    if (event.GetId() == res::IDC_PAGE_TABS && tabs != nullptr) {
        tabs->ActivateSelected();
        ShowActivePage();
        StoreSession(false);
    }
    event.Skip();
}

void CMainFrame::ShowActivePage() {
    if (CIEView* const page = GetActivePage()) {
        SetAddressText(page->GetControl()->GetLocationURL());
        SetPageTitle(page->GetTitle());
        SetZoomCode(page->GetZoomCode());
    }
}

void CMainFrame::SelectPage(int index) {
    if (tabs != nullptr && tabs->Select(index)) {
        ShowActivePage();
        StoreSession(false);
    }
}

void CMainFrame::OnSelectTab(wxCommandEvent& event) {
    if (tabs == nullptr || tabs->GetCount() == 0) {
        return;
    }
    const int count = tabs->GetCount();
    const int current = std::max(tabStrip->GetCurSel(), 0);
    const int command = event.GetId();
    if (command == res::ID_NEXT_TAB) {
        SelectPage((current + 1) % count);
    } else if (command == res::ID_PREV_TAB) {
        SelectPage((current + count - 1) % count);
    } else if (command == res::ID_SELECT_LAST_TAB) {
        SelectPage(count - 1);
    } else {
        SelectPage(command - res::ID_SELECT_TAB_FIRST);
    }
}

bool CMainFrame::CloseCurrentPage() {
    if (tabs == nullptr) {
        return false;
    }
    // Closing the only page counts too, though a blank one takes its place.
    const CIEView* const page = tabs->GetActivePage();
    const long long serial = page != nullptr ? page->GetSerial() : 0;
    if (page != nullptr) {
        RememberClosedPage(*page);
    }
    const bool othersRemain = tabs->CloseCurrent();
    StoreSession(true);
    PageClosed(serial);
    return othersRemain;
}

void CMainFrame::CloseAllPages() {
    while (CloseCurrentPage()) {
    }
}

void CMainFrame::AskToClosePage(int index) {
    if (tabs == nullptr) {
        return;
    }
    if (CIEView* const page = tabs->GetPage(index)) {
        tabCloseAsks.insert(page->GetSerial());
        page->AskToClose();
    }
}

void CMainFrame::AskToCloseCurrentPage() {
    if (tabs != nullptr) {
        AskToClosePage(tabs->GetActiveIndex());
    }
}

void CMainFrame::AskToCloseAllPages() {
    if (tabs == nullptr) {
        return;
    }
    if (const CIEView* const page = tabs->GetActivePage()) {
        closeAllAsks = page->GetSerial();
    }
    AskToCloseCurrentPage();
}

void CMainFrame::PageCloseAnswered(CIEView& page, bool mayClose) {
    // Told from inside the page's engine: the page goes once that has returned.
    CallAfter([this, serial = page.GetSerial(), mayClose] { OnPageCloseAnswer(serial, mayClose); });
}

void CMainFrame::PageAsksToStay(CIEView& page) {
    // The question shows in the page: its tab, and the window from the tray or the taskbar,
    // come to the front.
    if (const int index = IndexOfPage(page.GetSerial()); index >= 0) {
        SelectPage(index);
        ShowWindow();
        Raise();
    }
}

void CMainFrame::OnPageCloseAnswer(long long serial, bool mayClose) {
    // The answer goes to what this page was asked for, and only that.
    const bool forWindow = !windowCloseAsks.empty() && windowCloseAsks.front() == serial;
    const bool forTab = tabCloseAsks.erase(serial) > 0;
    const bool forAll = closeAllAsks == serial;
    if (forAll) {
        closeAllAsks = 0;
    }
    if (!mayClose) {
        // Whatever the user asked to close stays as it is.
        if (forWindow) {
            windowCloseAsks.clear();
        }
        return;
    }
    if (forWindow) {
        windowCloseAsks.pop_front();
        AskNextPageForWindow();
        return;
    }
    const int index = IndexOfPage(serial);
    if (!forTab || index < 0) {
        return;
    }
    const bool othersRemain = tabs->GetCount() > 1;
    ClosePageAt(index);
    if (forAll && othersRemain) {
        AskToCloseAllPages();
    }
}

void CMainFrame::PageClosed(long long serial) {
    // A page that went without answering cannot hold up what it was asked for.
    tabCloseAsks.erase(serial);
    if (closeAllAsks == serial) {
        closeAllAsks = 0;
        if (tabs->GetCount() > 1) {
            AskToCloseAllPages();
        }
    }
    if (!windowCloseAsks.empty() && windowCloseAsks.front() == serial) {
        windowCloseAsks.pop_front();
        AskNextPageForWindow();
    }
}

void CMainFrame::CallOffWindowClose() {
    // A page opened while the window waits for its pages: the user goes on working in it.
    windowCloseAsks.clear();
}

int CMainFrame::IndexOfPage(long long serial) const {
    if (tabs == nullptr) {
        return -1;
    }
    for (int index = 0; index < tabs->GetCount(); ++index) {
        if (const CIEView* const page = tabs->GetPage(index);
            page != nullptr && page->GetSerial() == serial) {
            return index;
        }
    }
    return -1;
}

void CMainFrame::ClosePageAt(int index) {
    const CIEView* const page = tabs->GetPage(index);
    const long long serial = page != nullptr ? page->GetSerial() : 0;
    if (page != nullptr) {
        RememberClosedPage(*page);
    }
    tabs->Close(index);
    StoreSession(true);
    PageClosed(serial);
}

bool CMainFrame::PagesAgreeToCloseWindow() {
    if (std::exchange(pagesAgreedToClose, false) || tabs == nullptr) {
        return true;
    }
    // Asked again, the window starts over: the earlier answers may be stale.
    windowCloseAsks.clear();
    closeAllAsks = 0;
    for (int index = 0; index < tabs->GetCount(); ++index) {
        if (const CIEView* const page = tabs->GetPage(index)) {
            windowCloseAsks.push_back(page->GetSerial());
        }
    }
    AskNextPageForWindow();
    return false;
}

void CMainFrame::AskNextPageForWindow() {
    while (!windowCloseAsks.empty()) {
        // A page not shown yet has nothing to ask.
        if (const int index = IndexOfPage(windowCloseAsks.front());
            index >= 0 && tabs->GetPage(index)->GetKept() == nullptr) {
            tabs->GetPage(index)->AskToClose();
            return;
        }
        windowCloseAsks.pop_front();
    }
    pagesAgreedToClose = true;
    Close();
}
