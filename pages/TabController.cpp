/*
 * Carries page openings, closings and moves through both the page list and the tab strip, so that
 * one index means the same page in each. A tab also holds its page as item data, which lets it be
 * found by page when its index may have shifted. Closing the sole page opens a blank one in its
 * place.
 */
#include "pages/TabController.h"

#include "kit/CCJFlatTabCtrl.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "platform/DiagLog.h"

using platform::DiagLog;

TabController::TabController(CViewManView& pages, CCJFlatTabCtrl& tabs)
    : pages(pages), tabs(tabs) {}

CIEView* TabController::Open(bool activate) {
    auto* const page = dynamic_cast<CIEView*>(pages.CreatePage(wxCLASSINFO(CIEView)));
    if (page == nullptr) {
        return nullptr;
    }
    const int index =
        tabs.InsertItem(tabs.GetItemCount(), wxString::FromUTF8(CIEView::kPendingTitle), page);
    DiagLog::Write("tab-added", {}, {{"index", index}, {"page", page->GetSerial()}});
    if (activate) {
        // The new page is last in the list as its tab is in the strip: with three pages open
        // before, both get index 3.
        const int last = pages.GetPageCount() - 1;
        pages.ActivatePage(last);
        tabs.SetCurSel(last);
    }
    return page;
}

void TabController::ActivateSelected() {
    pages.ActivatePage(tabs.GetCurSel());
}

bool TabController::Select(int index) {
    if (index < 0 || index >= tabs.GetItemCount()) {
        return false;
    }
    tabs.SetCurSel(index);
    ActivateSelected();
    return true;
}

void TabController::Rename(CView* page, const std::string& text) {
    tabs.SetItemTextByData(page, wxString::FromUTF8(text));
    if (const auto* const browserPage = dynamic_cast<const CIEView*>(page)) {
        DiagLog::Write("tab-text", {{"text", text}}, {{"page", browserPage->GetSerial()}});
    }
}

bool TabController::CloseCurrent() {
    if (tabs.GetItemCount() > 1) {
        const int current = tabs.GetCurSel();
        // The tab goes only after the list has given up the page, so a refusal leaves the two in
        // step.
        if (pages.RemovePage(current)) {
            // The selection change that the deletion sends activates the page now under it.
            tabs.DeleteItem(current);
            tabs.SelectItemByData(pages.GetActivePage());
        }
        return true;
    }
    // The old tab and page both go before Open runs, so the blank page takes index 0 in the list
    // and the strip.
    tabs.DeleteItem(0);
    pages.RemovePage(0);
    if (CIEView* const page = Open(true)) {
        page->NavigateTo("about:blank");
    }
    return false;
}

void TabController::Close(int index) {
    if (index == tabs.GetCurSel()) {
        CloseCurrent();
        return;
    }
    if (pages.RemovePage(index)) {
        tabs.DeleteItem(index);
        // Closing a tab before the selected one shifts it: with tab 3 selected and tab 1 closed,
        // the active page is at tab 2. Looking it up by page avoids working out the new index.
        tabs.SelectItemByData(pages.GetActivePage());
    }
}

bool TabController::Move(int from, int to) {
    // The list decides whether the indices are valid, and the strip follows only when the page has
    // moved.
    if (from == to || !pages.MovePage(from, to)) {
        return false;
    }
    tabs.MoveItem(from, to);
    if (const CIEView* const page = GetPage(to)) {
        DiagLog::Write("tab-moved", {}, {{"page", page->GetSerial()}, {"from", from}, {"to", to}});
    }
    return true;
}

void TabController::CloseAll() {
    // With three pages that all close, CloseCurrent returns true, true, then false once the last
    // one has been replaced.
    while (CloseCurrent()) {
    }
}

void TabController::Activate(int index) {
    if (index >= 0 && index < pages.GetPageCount()) {
        pages.ActivatePage(index);
        tabs.SetCurSel(index);
    }
}

CIEView* TabController::GetPage(int index) const {
    return dynamic_cast<CIEView*>(pages.GetPage(index));
}

int TabController::GetActiveIndex() const {
    return pages.GetActiveIndex();
}

CIEView* TabController::GetActivePage() const {
    return dynamic_cast<CIEView*>(pages.GetActivePage());
}

int TabController::GetCount() const {
    return pages.GetPageCount();
}
