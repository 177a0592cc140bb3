#include "pages/IEView.h"

#include <algorithm>
#include <utility>

#include "browser/TextSize.h"
#include "pages/PageHost.h"
#include "pages/PagePermissions.h"
#include "platform/DiagLog.h"
#include "platform/UrlHistory.h"

wxIMPLEMENT_DYNAMIC_CLASS(CIEView, CView);

namespace {
long long pagesMade = 0;
// Counts the moments pages come to the front or go behind: orders the pages by their last use.
unsigned long long pageShows = 0;
// What the page being made is to wait with, while a CIEView::MadeWaiting lives.
const platform::SessionPage* madeWaiting = nullptr;

using platform::DiagLog;
}  // namespace

CIEView::CIEView()
    : serial(++pagesMade),
      permissions(std::make_unique<PagePermissions>(
          *this, serial,
          [this] { return GetHost() != nullptr ? Host().GetPermissions() : nullptr; },
          [this] { FitControl(GetClientSize()); })) {
    Bind(wxEVT_SIZE, &CIEView::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CIEView::OnSetFocus, this);
}

CIEView::~CIEView() = default;

CIEView::MadeWaiting::MadeWaiting(const platform::SessionPage& kept) {
    madeWaiting = &kept;
}

CIEView::MadeWaiting::~MadeWaiting() {
    madeWaiting = nullptr;
}

bool CIEView::PreCreateWindow(long& style) {
    // The page manager asks for a border; a page has none.
    style = wxBORDER_NONE;
    return true;
}

bool CIEView::OnCreate(const CCreateContext& context) {
    browser::ControlFactory* const factory = browser::InstalledControlFactory();
    if (factory == nullptr || GetHost() == nullptr) {
        return false;
    }
    control = factory->Create(this, *this);
    if (control == nullptr) {
        return false;
    }
    DiagLog::Write("page-created", {}, {{"page", serial}});
    FitControl(GetClientSize());
    return true;
}

void CIEView::OnInitialUpdate() {
    if (madeWaiting != nullptr) {
        kept = *std::exchange(madeWaiting, nullptr);
        title = kept->title.empty() ? kept->url : kept->title;
        return;
    }
    control->GoHome();
}

void CIEView::NameTabAfterKept() {
    if (kept) {
        Host().SetTabTextByPage(this, title);
    }
}

bool CIEView::IsUntouched() const {
    return !kept && documentsShown <= 1 && !movedOn && !canGoBack && !canGoForward;
}

void CIEView::NavigateTo(const std::string& url) {
    movedOn = true;
    control->Navigate2(url);
}

void CIEView::Restore(const std::string& url, const std::string& history) {
    movedOn = true;
    const bool withHistory = !history.empty() && control->RestoreHistoryState(history);
    const char* const outcome = withHistory ? "kept" : history.empty() ? "none" : "refused";
    DiagLog::Write("page-restored", {{"url", url}, {"history", outcome}}, {{"page", serial}});
    if (!withHistory) {
        NavigateTo(url);
    }
}

void CIEView::NavigateToTyped(const std::string& text) {
    typedNavigation = true;
    NavigateTo(text);
}

void CIEView::RecordVisit() {
    platform::UrlHistory* const history = Host().GetHistory();
    const std::string location = control->GetLocationURL();
    const bool typed = std::exchange(typedNavigation, false);
    // A page that could not be shown was not visited.
    if (history == nullptr || location.empty() || control->ShowsOwnPage()) {
        return;
    }
    if (typed) {
        history->AddTyped(location);
    }
    history->AddVisit(location, "");
}

int CIEView::GetZoomCode() const {
    return browser::ZoomCodeForLevel(control->GetTextSizeLevel().value_or(0));
}

void CIEView::UpdateAddressBar() {
    Host().ShowAddress(*this, control->GetLocationURL());
}

void CIEView::ReportZoom() {
    Host().ShowTextSize(*this, GetZoomCode());
}

void CIEView::UpdateNavigationButtons() {
    Host().ShowBackForward(*this, canGoBack, canGoForward);
}

void CIEView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    isActive = activate;
    lastShown = ++pageShows;
    permissions->SetFront(activate);
    if (!activate) {
        AskForEditedText();
        return;
    }
    editedText.reset();
    ++editQuestions;
    if (kept) {
        const platform::SessionPage page = *std::exchange(kept, std::nullopt);
        Restore(page.url, page.history);
    }
    RestoreIfDiscarded();
    // What the pane said of the page that went behind, the link under the pointer for one,
    // is not this page's.
    Host().SetMessageText("");
    UpdateAddressBar();
    Host().ShowTitle(*this, title);
    ReportZoom();
    UpdateNavigationButtons();
    DiagLog::Write("page-activated", {}, {{"page", serial}});
}

void CIEView::AskForEditedText() {
    editedText.reset();
    control->HasEditedText([this, question = ++editQuestions](bool edited) {
        if (question == editQuestions) {
            editedText = edited;
            DiagLog::Write("page-edited-text", {}, {{"page", serial}, {"edited", edited ? 1 : 0}});
        }
    });
}

browser::DiscardCandidate CIEView::AsDiscardCandidate() const {
    return {.page = serial,
            .group = control->ProcessGroup(),
            .lastShown = lastShown,
            .active = isActive,
            .discardable = editedText == false && control->CanDiscard()};
}

bool CIEView::Discard() {
    if (!control->Discard()) {
        return false;
    }
    DiagLog::Write("page-discarded", {{"url", control->GetLocationURL()}}, {{"page", serial}});
    return true;
}

void CIEView::RestoreIfDiscarded() {
    if (control->IsDiscarded()) {
        control->Restore();
        DiagLog::Write("page-reloaded", {{"url", control->GetLocationURL()}}, {{"page", serial}});
    }
}

void CIEView::OnBeforeNavigate2(const std::string& url, bool& cancel) {
    DiagLog::Write("before-navigate", {{"url", url}}, {{"page", serial}});
    movedOn = movedOn || firstDocumentComplete;
    if (wxWindow* const manager = GetParent()) {
        FitControl(manager->GetClientSize());
    }
    // A page behind the others keeps its title until its document names itself.
    if (PageHost::IsFront(*this)) {
        UpdateAddressBar();
        title = url;
        Host().ShowTitle(*this, url);
    }
    cancel = false;
    loading = true;
}

void CIEView::OnNavigateComplete2(const std::string& url) {
    DiagLog::Write("navigate-complete", {{"url", url}}, {{"page", serial}});
    shownDocument = true;
    ++documentsShown;
    RecordVisit();
    Host().ShowTitle(*this, title);
    UpdateAddressBar();
    ReportZoom();
    Host().PageChanged(*this);
}

void CIEView::OnDocumentComplete(const std::string& url) {
    DiagLog::Write("document-complete", {{"url", url}}, {{"page", serial}});
    loading = false;
    firstDocumentComplete = true;
}

void CIEView::StopLoading() {
    loading = false;
    control->Stop();
}

void CIEView::OnTitleChange(const std::string& text) {
    DiagLog::Write("title-change", {{"title", text}}, {{"page", serial}});
    Host().SetTabTextByPage(this, text);
    title = text;
    // A document without a title is named by its address; that is no title to remember.
    const std::string location = control->GetLocationURL();
    if (platform::UrlHistory* const history = Host().GetHistory();
        history != nullptr && text != location && !control->ShowsOwnPage()) {
        history->SetTitle(location, text);
    }
    // The engine reports a document's title after its navigation completed, so the window
    // would otherwise keep showing the address until the next navigation.
    Host().ShowTitle(*this, title);
    // Also the one report of a navigation that stopped or was refused before it showed
    // anything: the page is back at the address of the document it still shows.
    UpdateAddressBar();
    Host().PageChanged(*this);
}

void CIEView::OnCommandStateChange(long command, bool enable) {
    if (command == browser::kCommandForward) {
        canGoForward = enable;
    } else if (command == browser::kCommandBack) {
        canGoBack = enable;
    }
    UpdateNavigationButtons();
}

void CIEView::OnNewWindow2(browser::BrowserControl*& target, bool& cancel) {
    CIEView* const page = Host().OnOpenPage();
    if (page == nullptr) {
        // Without a page to hand back the request is dropped rather than given its own window.
        target = nullptr;
        cancel = true;
        return;
    }
    DiagLog::Write("new-window", {}, {{"page", serial}, {"new_page", page->GetSerial()}});
    page->FollowsLink();
    target = page->GetControl()->GetApplication();
    cancel = false;
    // The keys the user gave this page go to the page it opened in front, once the engine has
    // put that page's view in place, which happens only after this returns. This page, hidden
    // by then, has let the focus go; focus elsewhere, in the address box say, stays there.
    if (wxWindow* const focus = wxWindow::FindFocus(); focus == nullptr || IsDescendant(focus)) {
        page->CallAfter([page] {
            if (PageHost::IsFront(*page)) {
                page->SetFocus();
            }
        });
    }
}

void CIEView::OnPopupRefused() {
    // Refused without a word, a site that opens its content in a new window looks broken.
    Host().ShowPageMessage(*this, "已阻止此网站打开弹出窗口。");
}

void CIEView::OnStatusTextChange(const std::string& text) {
    DiagLog::Write("status-text", {{"text", text}});
    // The engine may tell of a link under the pointer only after the page went behind.
    if (PageHost::IsFront(*this)) {
        Host().SetMessageText(text);
    }
}

void CIEView::OnOpenInBackground(const std::string& url) {
    CIEView* const page = Host().OpenInBackground(url);
    DiagLog::Write("open-in-background", {{"url", url}},
                   {{"page", serial}, {"new_page", page != nullptr ? page->GetSerial() : 0}});
}

void CIEView::OnShowSource() {
    Host().ShowPageSource(*this);
}

void CIEView::OnLoadBecameDownload() {
    DiagLog::Write("load-became-download", {{"url", control->GetLocationURL()}},
                   {{"page", serial}});
    loading = false;
    // The address the download came from is no address of this page.
    UpdateAddressBar();
    Host().PageChanged(*this);
    // A page that only came for the file has nothing to show.
    if (madeForLink && !shownDocument) {
        Host().DropEmptyPage(*this);
    }
}

void CIEView::AskToClose() {
    // A page not shown yet has no document to ask.
    if (kept) {
        OnCloseAnswered(true);
        return;
    }
    control->RequestClose();
}

void CIEView::OnCloseAnswered(bool mayClose) {
    DiagLog::Write("close-answer", {{"answer", mayClose ? "leave" : "stay"}}, {{"page", serial}});
    Host().PageCloseAnswered(*this, mayClose);
}

void CIEView::OnCloseQuestion() {
    DiagLog::Write("close-question", {{"url", control->GetLocationURL()}}, {{"page", serial}});
    Host().PageAsksToStay(*this);
}

void CIEView::OnConfirmResubmit(const std::string& url, std::function<void(bool resend)> answer) {
    DiagLog::Write("resubmit-asked", {{"url", url}}, {{"page", serial}});
    Host().ConfirmResubmit(*this, std::move(answer));
}

void CIEView::OnPermissionRequest(const browser::PermissionRequest& request,
                                  std::function<void(bool allow)> answer) {
    permissions->Ask(request, std::move(answer));
}

void CIEView::OnPermissionRequestsDropped() {
    permissions->DropAll();
}

void CIEView::OnNotificationClicked() {
    DiagLog::Write("notification-clicked", {}, {{"page", serial}});
    Host().BringToFront(*this);
}

wxWindow* CIEView::GetPermissionBar() const {
    return permissions->ShownBar();
}

void CIEView::OnSize(wxSizeEvent& event) {
    event.Skip();
    FitControl(GetClientSize());
}

void CIEView::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    // The page's own window shows nothing that takes keys: they belong to the control's.
    if (control != nullptr) {
        if (wxWindow* const window = control->GetWindow()) {
            window->SetFocus();
        }
    }
}

void CIEView::FitControl(const wxSize& size) {
    if (control == nullptr) {
        return;
    }
    // A question of the page's site sits above it.
    const int barHeight = std::min(permissions->BarHeight(), size.y);
    if (wxWindow* const bar = permissions->ShownBar()) {
        bar->SetSize(wxRect(0, 0, size.x, barHeight));
    }
    if (wxWindow* const window = control->GetWindow()) {
        window->SetSize(wxRect(wxPoint(0, barHeight), wxSize(size.x, size.y - barHeight)));
    }
}
