// The window's pages kept on disk, the offer to bring back those of a run that ended without
// closing its window, and reopening closed pages.
#include <wx/infobar.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>
#include <string>

#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "pages/PageAtUrl.h"
#include "pages/TabController.h"
#include "platform/DiagLog.h"
#include "res/ResourceIds.h"

using platform::DiagLog;

namespace {

// The shortest pause between two ordinary updates of the session. With changes at 0, 200 and 900
// ms, the first is stored at once and the other two go together when the timer fires at 1000 ms.
constexpr int kSessionIntervalMs = 1000;

constexpr const char* kSessionWriteFailed = "无法保存打开的网页：磁盘已满或无法写入";

// A page that still holds a kept record is saved from that record and its control is not asked. A
// restored page whose tab was never shown thus keeps its address and history through further
// saves.
platform::SessionPage PageRecord(const CIEView& page) {
    if (const platform::SessionPage* const kept = page.GetKept()) {
        return *kept;
    }
    const browser::BrowserControl& control = *page.GetControl();
    std::string history = control.GetHistoryState();
    // A history over the limit is dropped whole, not cut, and the page is then saved with its
    // address and title only. One of exactly the limit is kept.
    if (history.size() > platform::kMaxHistoryStateBytes) {
        history.clear();
    }
    return platform::SessionPage{control.GetLocationURL(), page.GetTitle(), std::move(history)};
}

// Gives "x,y,width,height": an 80 by 30 button at (100, 200) becomes "100,200,80,30".
std::string RectText(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
           std::to_string(rect.width) + "," + std::to_string(rect.height);
}

}  // namespace

void CMainFrame::BindSessionCommands() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ReopenClosedPage(); }, res::ID_REOPEN_CLOSED_PAGE);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanReopenClosedPage()); },
        res::ID_REOPEN_CLOSED_PAGE);
    // The timer runs once per start. If a change was held back, StoreSession stores it and starts
    // the timer again; otherwise the timer rests until the next change.
    sessionTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (sessionChanged) {
            StoreSession(false);
        }
    });
}

std::unique_ptr<platform::SessionStore> CMainFrame::MakeSessionStore() {
    platform::SessionStore::Options options;
    // Told on the store's thread.
    options.onOutcome = [this](bool written) {
        // The message pane may be touched only on the main thread, so the outcome is queued to the
        // window's event loop.
        CallAfter([this, written] { OnSessionWriteOutcome(written); });
    };
    return std::make_unique<platform::SessionStore>(std::move(options));
}

void CMainFrame::OnSessionWriteOutcome(bool written) {
    // Said once when the writes start failing, not at every write that fails.
    if (!written) {
        SetMessageText(kSessionWriteFailed);
    } else if (messageText == kSessionWriteFailed) {
        // Cleared only while the pane's text is still the failure message, so a message set since
        // then stays.
        SetMessageText("");
    }
}

bool CMainFrame::AnyPageWaiting() const {
    for (int index = 0; tabs != nullptr && index < tabs->GetCount(); ++index) {
        if (const CIEView* const page = tabs->GetPage(index); page != nullptr && page->GetKept()) {
            return true;
        }
    }
    return false;
}

// Needs tabs to be set; StoreSession checks that before calling.
platform::Session CMainFrame::CurrentSession() const {
    platform::Session now;
    for (int index = 0; index < tabs->GetCount(); ++index) {
        if (const CIEView* const page = tabs->GetPage(index)) {
            now.pages.push_back(PageRecord(*page));
        }
    }
    // A negative index, when no tab is active, is stored as 0; cast directly it would become a
    // huge unsigned number.
    now.active = static_cast<std::size_t>(std::max(0, tabs->GetActiveIndex()));
    now.closed = closedPages.Pages();
    return now;
}

// With now false, a call made while the timer runs only sets sessionChanged, and the pages are
// read when it fires. With now true, the session is updated and flushed whatever the timer does.
void CMainFrame::StoreSession(bool now) {
    if (session == nullptr || tabs == nullptr) {
        return;
    }
    if (!now && sessionTimer.IsRunning()) {
        sessionChanged = true;
        return;
    }
    session->Update(CurrentSession());
    // This update covers any change held back so far, so a timer still running finds nothing to
    // store unless another change comes.
    sessionChanged = false;
    if (now) {
        session->FlushNow();
    }
    if (!sessionTimer.IsRunning()) {
        sessionTimer.StartOnce(kSessionIntervalMs);
    }
}

void CMainFrame::PageChanged(const CIEView&) {
    StoreSession(false);
}

// Must be called while the page still has its control, since the record is read from it. An
// address that cannot be restored is not remembered.
void CMainFrame::RememberClosedPage(const CIEView& page) {
    platform::SessionPage record = PageRecord(page);
    if (platform::IsRestorableUrl(record.url)) {
        closedPages.Push(std::move(record));
    }
}

void CMainFrame::ReopenClosedPage() {
    const auto page = closedPages.Pop();
    if (!page || tabs == nullptr) {
        return;
    }
    CallOffWindowClose();
    OpenPageWithHistory(page->url, page->history, [this] { return tabs->Open(true); });
    // Stored at once, so the session on disk shows the page among the open ones and no longer
    // among the closed.
    StoreSession(true);
}

void CMainFrame::OfferRestore(bool reuseFirst) {
    orphans = platform::FindOrphans();
    const std::size_t count = platform::PageCount(orphans);
    DiagLog::Write("session-checked", {}, {{"pages", static_cast<long long>(count)}});
    // Orphans without a single page are discarded here, as there is nothing to ask the user about.
    if (count == 0) {
        platform::Discard(orphans);
        orphans.clear();
        return;
    }
    // Kept for RestorePages, which runs only once the user has answered.
    reuseFirstPage = reuseFirst;
    restoreBar = new wxInfoBarGeneric(this);
    restoreBar->SetShowHideEffects(wxSHOW_EFFECT_NONE, wxSHOW_EFFECT_NONE);
    restoreBar->AddButton(wxID_YES, wxString::FromUTF8("恢复"));
    restoreBar->AddButton(wxID_NO, wxString::FromUTF8("不恢复"));
    restoreBar->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestoreAnswer(true); }, wxID_YES);
    restoreBar->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestoreAnswer(false); }, wxID_NO);
    // Above the page, under the bars.
    GetSizer()->Insert(1, restoreBar, 0, wxEXPAND);
    restoreBar->ShowMessage(wxString::FromUTF8("上次浏览没有正常结束。恢复上次打开的 " +
                                               std::to_string(count) + " 个网页？"),
                            wxICON_QUESTION);
    // Where its buttons are, for tests, again whenever the window's size moves them.
    restoreBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the bar lay out its buttons for the new size; the deferred call then reads
        // their final places.
        event.Skip();
        CallAfter([this] { LogRestoreOffer(); });
    });
    CallAfter([this] { LogRestoreOffer(); });
}

// Calls arrive deferred, so the bar may have been dismissed by then, and nothing is logged.
void CMainFrame::LogRestoreOffer() const {
    if (restoreBar == nullptr || !restoreBar->IsShown()) {
        return;
    }
    const wxWindow* const accept = restoreBar->FindWindow(wxID_YES);
    const wxWindow* const decline = restoreBar->FindWindow(wxID_NO);
    DiagLog::Write("session-offer",
                   {{"restore", accept != nullptr ? RectText(accept->GetScreenRect()) : ""},
                    {"decline", decline != nullptr ? RectText(decline->GetScreenRect()) : ""}},
                   {{"pages", static_cast<long long>(platform::PageCount(orphans))}});
}

void CMainFrame::OnRestoreAnswer(bool restore) {
    restoreBar->Dismiss();
    DiagLog::Write("session-answer", {{"answer", restore ? "restore" : "decline"}});
    if (restore) {
        platform::ClaimedOrphans claimed = platform::Claim(orphans);
        // RestorePages stores and flushes the session before the claimed files are handed over for
        // removal, so the old files outlast the moment when the pages exist only in memory.
        RestorePages(claimed.session);
        // Their files go once this window's own file holds the pages.
        if (session != nullptr) {
            session->RemoveOnceWritten(std::move(claimed.files));
        }
    } else {
        platform::Discard(orphans);
    }
    orphans.clear();
}

void CMainFrame::RestorePages(const platform::Session& restored) {
    if (tabs == nullptr || restored.pages.empty()) {
        return;
    }
    // The start page gives way, unless the user has gone on from it meanwhile.
    CIEView* const start = tabs->GetCount() == 1 ? tabs->GetPage(0) : nullptr;
    const bool reuse = reuseFirstPage && start != nullptr && start->IsUntouched();
    // Turns an index in the record into a tab index. With record index 1 active, a reused start
    // page gives 0 + 1 = 1; with two tabs already open and no reuse it gives 2 + 1 = 3.
    const int first = reuse ? 0 : tabs->GetCount();
    const auto open = [this] { return tabs->Open(false); };
    for (std::size_t index = 0; index < restored.pages.size(); ++index) {
        const platform::SessionPage& page = restored.pages[index];
        // The first record goes into the start page and loads at once, even when another page is
        // the active one.
        if (index == 0 && reuse) {
            start->Restore(page.url, page.history);
        } else if (index == restored.active) {
            OpenPageWithHistory(page.url, page.history, open);
        } else {
            // Loaded once its tab is shown: many pages come back at once without a wait.
            OpenPageWaiting(page, open);
        }
    }
    // Activated only after the loop, when the tab with this index exists.
    tabs->Activate(first + static_cast<int>(restored.active));
    for (const platform::SessionPage& page : restored.closed) {
        closedPages.Push(page);
    }
    // Comes after the closed pages are pushed, so that one flushed update holds both the open and
    // the closed pages.
    StoreSession(true);
}
