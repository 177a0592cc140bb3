#include "frame/MainFrame.h"

#include <wx/animate.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include "browser/PermissionStore.h"
#include "frame/AddressBox.h"
#include "frame/AddressCompleter.h"
#include "frame/FullScreen.h"
#include "frame/HandOffReceiver.h"
#include "frame/LowMemoryMonitor.h"
#include "frame/TabMenu.h"
#include "frame/TitleRule.h"
#include "frame/ZtSystemTray.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJMenuBar.h"
#include "kit/CCJReBar.h"
#include "kit/CCJStatusBar.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "pages/TabController.h"
#include "platform/DiagLog.h"
#include "platform/InputHook.h"
#include "platform/PlacementTracker.h"
#include "platform/ProfileStore.h"
#include "platform/UrlHistory.h"
#include "platform/WindowPlacement.h"
#include "res/Accelerators.h"
#include "res/Images.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMainFrame, wxFrame);

namespace {

wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// The commands a text field has keys of its own for.
bool IsEditCommand(int command) {
    return command == res::ID_SELECT_ALL || command == res::ID_CUT || command == res::ID_COPY ||
           command == res::ID_PASTE;
}

wxKeyEvent KeyEventFor(const platform::KeyStroke& key) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key.keyCode;
    event.m_controlDown = (key.modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (key.modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (key.modifiers & wxMOD_ALT) != 0;
    return event;
}

// The configured band background, or the built-in one when none is set.
wxBitmap LoadBandBitmap(const std::string& configured) {
    const wxString path = FromUtf8(configured).Trim().Trim(false);
    if (path.empty()) {
        return res::LoadBitmap(res::IDB_BAND_BACKGROUND);
    }
    wxLogNull quiet;
    wxBitmap bitmap;
    if (!wxFileExists(path) || !bitmap.LoadFile(path, wxBITMAP_TYPE_ANY)) {
        return wxNullBitmap;
    }
    return bitmap;
}

}  // namespace

CMainFrame::CMainFrame() {
    platform::ProfileStore& profile = platform::Profile();
    mainTitle = profile.GetProfileString("", "MainTitle", "Tabrino");
    activeNewWindow = profile.GetProfileInt("", "ActiveNewWnd", 1) != 0;
    showTitle = profile.GetProfileInt("", "ShowTitle", 1) != 0;
    zoomCode = 21;
    backEnabled = forwardEnabled = false;
    const std::string bandSetting = profile.GetProfileString("", "BkBitmap", "");
    bandBitmap = LoadBandBitmap(bandSetting);
    bandFollowsTheme = FromUtf8(bandSetting).Trim().Trim(false).empty();
    permissions =
        std::make_unique<browser::PermissionStore>(browser::PermissionStore::DefaultPath());
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

CMainFrame::~CMainFrame() {
    UnbindDownloads();
    // No later start may find a window that is going away.
    handOff.reset();
    platform::InputHook::Detach(this);
    // No page reaches the tab strip while the windows go.
    tabs.reset();
    // The address box completes from the history, so it goes first.
    DestroyChildren();
}

bool CMainFrame::LoadFrame(CTabrinoDoc* document, wxClassInfo* viewClass) {
    if (!Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(610, 470))) {
        return false;
    }
    SetIcons(res::LoadIconBundle(res::IDI_MAINFRAME));
    platform::SetWindowClassName(this, kWindowClass);
    return OnCreate(document, viewClass);
}

bool CMainFrame::OnCreate(CTabrinoDoc* document, wxClassInfo* viewClass) {
    if (!CreateView(document, viewClass) || !CreateMenuBar() || !CreateToolBar() ||
        !CreateStatusBarPanes() || !CreateAddressBar()) {
        return false;
    }
    CreateAnimation();
    if (!CreateReBar()) {
        return false;
    }
    CreateTabStrip();
    tabs = std::make_unique<TabController>(*container->GetViewManager(), *tabStrip);
    LayOutBars();
    fullScreen = std::make_unique<FullScreen>(*this, *reBar);
    BindCommands();
    platform::InputHook::Attach(
        this, [this](const platform::KeyStroke& key) { return TranslateAccelerator(key); },
        [this](int button, int x, int y) { OnButtonReleased(button, x, y); },
        [this](int button) { return OnButtonPressed(button); });
    LoadPlacement();
    handOff = std::make_unique<HandOffReceiver>(kWindowClass, *this);
    tray = std::make_unique<CZtSystemTray>();
    tray->AddTrayIcon(mainTitle, res::LoadIconBundle(res::IDI_TRAY), res::IDI_TRAY);
    tray->SetDefaultMenuItem(0, true);
    // The toolkit reports minimising without a size event.
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        HideWhenMinimised();
    });
    return true;
}

bool CMainFrame::CreateView(CTabrinoDoc* document, wxClassInfo* viewClass) {
    CCreateContext context;
    context.newViewClass = viewClass;
    context.currentDoc = document;
    context.host = this;
    auto* const view = dynamic_cast<CContainerView*>(CreateViewObject(viewClass));
    if (view == nullptr ||
        !view->CreateView(this, context, wxRect(0, 0, 0, 0), wxBORDER_SUNKEN, wxID_ANY)) {
        DiscardView(view);
        return false;
    }
    container = view;
    return true;
}

void CMainFrame::InitialUpdateFrame() {
    if (tabs != nullptr) {
        session = MakeSessionStore();
        tabs->Open(true);
        // Not on the way to the first page: the monitor loads modules and finds a bus.
        CallAfter([this] { WatchMemory(); });
    }
}

CIEView* CMainFrame::GetActivePage() const {
    return tabs != nullptr ? tabs->GetActivePage() : nullptr;
}

CViewManView* CMainFrame::GetPageManager() const {
    return container != nullptr ? container->GetViewManager() : nullptr;
}

void CMainFrame::SetPageTitle(const std::string& text) {
    const std::string title = ComposeWindowTitle(showTitle, text, mainTitle);
    SetTitle(FromUtf8(title));
    platform::DiagLog::Write("window-title", {{"title", title}});
}

void CMainFrame::SetAddressText(const std::string& text) {
    if (addressBar != nullptr) {
        addressBar->ShowLocation(text);
    }
    ForgetPageMessageOnLeaving(text);
}

void CMainFrame::SetTabTextByPage(CView* page, const std::string& text) {
    if (tabs != nullptr) {
        tabs->Rename(page, text);
    }
    // A tab's new text moves the tabs after it.
    QueueLayoutLog();
}

void CMainFrame::SetMessageText(const std::string& text) {
    messageText = text;
    pageMessage.reset();
    if (statusBar == nullptr) {
        return;
    }
    // An empty message, as when the pointer leaves a link, is the idle one.
    std::string shown = MessageWithDownloads(text);
    if (shown.empty()) {
        shown = res::LoadString(res::AFX_IDS_IDLEMESSAGE).value_or("");
    }
    statusBar->SetStatusText(FromUtf8(shown), 0);
    platform::DiagLog::Write("message-text", {{"text", shown}});
}

void CMainFrame::SetPageMessage(const std::string& text) {
    SetMessageText(text);
    if (const CIEView* const page = GetActivePage(); page != nullptr && !text.empty()) {
        pageMessage = PageMessage{page->GetSerial(), page->GetControl()->GetLocationURL()};
    }
}

void CMainFrame::ForgetPageMessageOnLeaving(const std::string& shownAddress) {
    // What a search found, or a pop-up refused, belongs to the page and document it was in.
    const CIEView* const page = GetActivePage();
    if (pageMessage && (page == nullptr || page->GetSerial() != pageMessage->page ||
                        shownAddress != pageMessage->url)) {
        SetMessageText("");
    }
}

void CMainFrame::LoadPlacement() {
    placement = std::make_unique<PlacementTracker>(this);
    placement->HoldWhile([this] { return fullScreen != nullptr && fullScreen->HoldsPlacement(); });
    placement->SetWindowPlacement(platform::LoadPlacementRecord(platform::Profile()));
}

void CMainFrame::SavePlacement() {
    if (placement == nullptr || placement->IsIconic()) {
        return;
    }
    platform::SavePlacementRecord(platform::Profile(), placement->GetWindowPlacement());
}

bool CMainFrame::TranslateAccelerator(const platform::KeyStroke& key) {
    if (menuBar != nullptr && menuBar->HandleKey(KeyEventFor(key))) {
        return true;
    }
    if (MoveInPageDialog(key)) {
        return true;
    }
    const auto command = res::CommandForKey(key.modifiers, key.keyCode);
    if (!command) {
        return TranslateBrowserKey(key);
    }
    // The page's editing would miss the text field of a dialog over the page, such as a
    // script's prompt: that field edits its own text.
    if (IsEditCommand(*command) && IsTypingInPageDialog()) {
        return false;
    }
    // Every key of the table is used up here, also when its command has no handler.
    wxCommandEvent event(wxEVT_MENU, *command);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
    return true;
}

bool CMainFrame::MoveInPageDialog(const platform::KeyStroke& key) {
    // Tab goes round the fields of a dialog the engine draws over the page, not to the
    // window's next control.
    if (key.keyCode != WXK_TAB || (key.modifiers & ~wxMOD_SHIFT) != 0) {
        return false;
    }
    CIEView* const page = GetActivePage();
    return page != nullptr &&
           page->GetControl()->MoveInOwnDialog((key.modifiers & wxMOD_SHIFT) == 0);
}

bool CMainFrame::IsTypingInPageDialog() const {
    const CIEView* const page = GetActivePage();
    return page != nullptr && page->GetControl()->IsTypingInOwnDialog();
}

bool CMainFrame::TranslateBrowserKey(const platform::KeyStroke& key) {
    const auto command = res::BrowserCommandForKey(key.modifiers, key.keyCode);
    if (!command) {
        return false;
    }
    if (*command == res::ID_STOP) {
        // Esc closes open suggestions; else the first one takes back what the user typed and
        // the next one stops the page.
        if (addressBar != nullptr && AddressCompleter::IsShowingSuggestions(*addressBar)) {
            return false;
        }
        if (addressBar != nullptr && addressBar->TakeBackTyped()) {
            return true;
        }
        if (fullScreen != nullptr && fullScreen->IsOn()) {
            // A page that asked for it ends it itself, as it hears the key.
            if (fullScreen->IsPages()) {
                return false;
            }
            fullScreen->Leave();
            return true;
        }
        CIEView* const page = GetActivePage();
        if (page == nullptr || !page->IsLoading()) {
            return false;
        }
        page->StopLoading();
        return true;
    }
    wxCommandEvent event(wxEVT_MENU, *command);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
    return true;
}

namespace {

// Counts the modal dialogs running: the toolkit's own file and message dialogs are no
// top-level windows of wx, but every modal dialog passes through the hook.
class ModalDialogCount : public wxModalDialogHook {
  public:
    ModalDialogCount() { Register(); }
    bool Any() const { return running > 0; }

  private:
    int Enter(wxDialog*) override {
        ++running;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --running; }

    int running = 0;
};

ModalDialogCount modalDialogs;

bool AnyModalDialogShown() {
    return modalDialogs.Any();
}

}  // namespace

void CMainFrame::OnButtonReleased(int button, int screenX, int screenY) {
    // A modal dialog may belong to the current page, which must outlive the dialog's loop.
    if (button != 1 || animation == nullptr || !animation->IsShownOnScreen() ||
        AnyModalDialogShown()) {
        return;
    }
    if (animation->GetScreenRect().Contains(screenX, screenY)) {
        // After the release has been delivered: closing may destroy the window it went to.
        CallAfter([this] {
            if (!AnyModalDialogShown()) {
                AskToCloseCurrentPage();
            }
        });
    }
}

bool CMainFrame::OnButtonPressed(int button) {
    // The side buttons' X numbers.
    constexpr int kBackButton = 8;
    constexpr int kForwardButton = 9;
    if ((button != kBackButton && button != kForwardButton) || AnyModalDialogShown()) {
        return false;
    }
    wxCommandEvent event(wxEVT_MENU, button == kBackButton ? res::ID_GO_BACK : res::ID_GO_FORWARD);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
    return true;
}

void CMainFrame::HideWhenMinimised() {
    if (!IsIconized()) {
        return;
    }
    // Only while the icon is there to bring the window back.
    const bool toTray = tray != nullptr && tray->IsInNotificationArea();
    platform::DiagLog::Write("minimised", {}, {{"to_tray", toTray ? 1 : 0}});
    if (toTray) {
        Hide();
    }
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    platform::DiagLog::Write("window-close", {{"pages_agreed", pagesAgreedToClose ? "yes" : "no"}});
    // An end the user asked for may be taken back; one the system forces is not asked about.
    // The pages are asked first; the window closes once every one agreed.
    if (event.CanVeto() && (!PagesAgreeToCloseWindow() || !MayQuitWithDownloads())) {
        event.Veto();
        return;
    }
    handOff.reset();
    // Closed as asked: nothing is left to offer to the next start, unless pages that came
    // back have not been shown yet; those stay on offer, with the window's other pages.
    if (AnyPageWaiting()) {
        StoreSession(true);
    } else if (session != nullptr) {
        session->RemoveOnCleanClose();
    }
    SavePlacement();
    platform::ProfileStore& profile = platform::Profile();
    profile.WriteProfileInt("", "ShowTitle", showTitle ? 1 : 0);
    profile.WriteProfileInt("", "ActiveNewWnd", activeNewWindow ? 1 : 0);
    profile.Flush();
    Destroy();
}
