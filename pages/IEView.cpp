#include "pages/IEView.h"

#include <utility>

#include "browser/TextSize.h"
#include "frame/MainFrame.h"
#include "pages/ViewManView.h"
#include "platform/DiagLog.h"
#include "platform/UrlHistory.h"

wxIMPLEMENT_DYNAMIC_CLASS(CIEView, CView);

wxBEGIN_EVENT_TABLE(CIEView, CView) EVT_SIZE(CIEView::OnSize) wxEND_EVENT_TABLE()

    namespace {
    long long pagesMade = 0;

    using platform::DiagLog;
}  // namespace

CIEView::CIEView() : serial(++pagesMade) {}

CIEView::~CIEView() = default;

bool CIEView::PreCreateWindow(long& style) {
    // The page manager asks for a border; a page has none.
    style = wxBORDER_NONE;
    return true;
}

bool CIEView::OnCreate(const CCreateContext& context) {
    browser::ControlFactory* const factory = browser::InstalledControlFactory();
    if (factory == nullptr) {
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
    control->GoHome();
}

void CIEView::NavigateTo(const std::string& url) {
    control->Navigate2(url);
}

void CIEView::NavigateToTyped(const std::string& text) {
    typedNavigation = true;
    NavigateTo(text);
}

void CIEView::RecordVisit() {
    CMainFrame* const frame = GetParentMainFrame();
    platform::UrlHistory* const history = frame != nullptr ? frame->GetHistory() : nullptr;
    const std::string location = control->GetLocationURL();
    if (history == nullptr || location.empty()) {
        return;
    }
    if (std::exchange(typedNavigation, false)) {
        history->AddTyped(location);
    }
    history->AddVisit(location, "");
}

bool CIEView::IsActiveAndVisible() const {
    return isActive && IsShownOnScreen();
}

void CIEView::UpdateAddressBar() {
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetAddressText(control->GetLocationURL());
    }
}

void CIEView::ReportZoom() {
    const int level = control->GetTextSizeLevel().value_or(0);
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetZoomCode(browser::ZoomCodeForLevel(level));
    }
}

void CIEView::UpdateNavigationButtons() {
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetBackEnabled(canGoBack);
        frame->SetForwardEnabled(canGoForward);
    }
}

void CIEView::SetTabTitle(const std::string& text) {
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetTabTextByPage(this, text);
    }
}

void CIEView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    if (activate && IsShownOnScreen()) {
        UpdateAddressBar();
        if (CMainFrame* const frame = GetParentMainFrame()) {
            frame->SetPageTitle(title);
        }
        ReportZoom();
        UpdateNavigationButtons();
    }
    isActive = activate;
    if (activate) {
        DiagLog::Write("page-activated", {}, {{"page", serial}});
    }
}

void CIEView::OnBeforeNavigate2(const std::string& url, bool& cancel) {
    DiagLog::Write("before-navigate", {{"url", url}}, {{"page", serial}});
    if (wxWindow* const manager = GetParent()) {
        FitControl(manager->GetClientSize());
    }
    if (IsActiveAndVisible()) {
        UpdateAddressBar();
        title = url;
        if (CMainFrame* const frame = GetParentMainFrame()) {
            frame->SetPageTitle(url);
        }
    }
    cancel = false;
}

void CIEView::OnNavigateComplete2(const std::string& url) {
    DiagLog::Write("navigate-complete", {{"url", url}}, {{"page", serial}});
    RecordVisit();
    if (!IsActiveAndVisible()) {
        return;
    }
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetPageTitle(title);
    }
    UpdateAddressBar();
    ReportZoom();
}

void CIEView::OnDocumentComplete(const std::string& url) {
    DiagLog::Write("document-complete", {{"url", url}}, {{"page", serial}});
}

void CIEView::OnTitleChange(const std::string& text) {
    DiagLog::Write("title-change", {{"title", text}}, {{"page", serial}});
    SetTabTitle(text);
    title = text;
    // A document without a title is named by its address; that is no title to remember.
    const std::string location = control->GetLocationURL();
    if (CMainFrame* const frame = GetParentMainFrame();
        frame != nullptr && frame->GetHistory() != nullptr && text != location) {
        frame->GetHistory()->SetTitle(location, text);
    }
    // The engine reports a document's title after its navigation completed, so the window
    // would otherwise keep showing the address until the next navigation.
    if (IsActiveAndVisible()) {
        if (CMainFrame* const frame = GetParentMainFrame()) {
            frame->SetPageTitle(title);
        }
    }
}

void CIEView::OnCommandStateChange(long command, bool enable) {
    if (command == browser::kCommandForward) {
        canGoForward = enable;
    } else if (command == browser::kCommandBack) {
        canGoBack = enable;
    }
    if (IsActiveAndVisible()) {
        UpdateNavigationButtons();
    }
}

void CIEView::OnNewWindow2(browser::BrowserControl*& target, bool& cancel) {
    CMainFrame* const frame = GetParentMainFrame();
    CIEView* const page = frame != nullptr ? frame->OnOpenPage() : nullptr;
    if (page == nullptr) {
        // Without a page to hand back the request is dropped rather than given its own window.
        target = nullptr;
        cancel = true;
        return;
    }
    DiagLog::Write("new-window", {}, {{"page", serial}, {"new_page", page->GetSerial()}});
    target = page->GetControl()->GetApplication();
    cancel = false;
}

void CIEView::OnStatusTextChange(const std::string& text) {
    DiagLog::Write("status-text", {{"text", text}});
    if (CMainFrame* const frame = GetParentMainFrame()) {
        frame->SetMessageText(text);
    }
}

void CIEView::OnSize(wxSizeEvent& event) {
    event.Skip();
    FitControl(GetClientSize());
}

void CIEView::FitControl(const wxSize& size) {
    if (control == nullptr) {
        return;
    }
    if (wxWindow* const window = control->GetWindow()) {
        window->SetSize(wxRect(wxPoint(0, 0), size));
    }
}
