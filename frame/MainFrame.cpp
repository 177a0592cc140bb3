#include "frame/MainFrame.h"

#include <wx/animate.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "frame/AddressBox.h"
#include "frame/AddressCompleter.h"
#include "frame/HandOffReceiver.h"
#include "frame/PlacementTracker.h"
#include "frame/TitleRule.h"
#include "frame/ZtSystemTray.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJMenuBar.h"
#include "kit/CCJReBar.h"
#include "kit/CCJStatusBar.h"
#include "kit/CCJToolBar.h"
#include "kit/KitEvents.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "platform/DiagLog.h"
#include "platform/InputHook.h"
#include "platform/ProfileStore.h"
#include "platform/UrlHistory.h"
#include "platform/WindowPlacement.h"
#include "res/Accelerators.h"
#include "res/Images.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "res/Toolbars.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMainFrame, wxFrame);

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame) EVT_SIZE(CMainFrame::OnSize) EVT_CLOSE(CMainFrame::OnClose)
    wxEND_EVENT_TABLE()

        namespace {
    constexpr int kAnimationSize = 25;
    // The toolkit keeps window ids below 32767, so the bars whose classic ids lie above that take
    // ids of its own choosing; handlers are bound to the bar objects, not to their ids.
    constexpr wxWindowID kBarId = wxID_ANY;
    constexpr int kAddressBoxWidth = 400;

    wxString FromUtf8(const std::string& text) {
        return wxString::FromUTF8(text);
    }

    std::vector<CCJToolBar::Button> MainToolbarButtons() {
        std::vector<CCJToolBar::Button> buttons;
        for (const res::ToolbarEntry& entry : res::MainToolbar()) {
            buttons.push_back({entry.command, entry.image});
        }
        return buttons;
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
    bandBitmap = LoadBandBitmap(profile.GetProfileString("", "BkBitmap", ""));
}

CMainFrame::~CMainFrame() {
    // No later start may find a window that is going away.
    handOff.reset();
    platform::InputHook::Detach(this);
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
    LayOutBars();
    BindCommands();
    platform::InputHook::Attach(
        this, [this](const platform::KeyStroke& key) { return TranslateAccelerator(key); },
        [this](int button, int x, int y) { OnButtonReleased(button, x, y); });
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
    context.currentFrame = this;
    auto* const view = dynamic_cast<CContainerView*>(CreateViewObject(viewClass));
    if (view == nullptr ||
        !view->CreateView(this, context, wxRect(0, 0, 0, 0), wxBORDER_SUNKEN, wxID_ANY)) {
        DiscardView(view);
        return false;
    }
    container = view;
    activeView = view;
    return true;
}

bool CMainFrame::CreateMenuBar() {
    menuBar = new CCJMenuBar;
    if (!menuBar->CreateEx(this, res::IDW_MENU_BAR)) {
        return false;
    }
    if (!menuBar->LoadMenu(res::BuildMenu(res::IDR_MAIN_MENU))) {
        return false;
    }
    menuBar->SetMenuImages(res::MenuImages());
    return true;
}

bool CMainFrame::CreateToolBar() {
    toolBar = new CCJToolBar;
    if (!toolBar->CreateEx(this, kBarId) || !toolBar->LoadToolBar(MainToolbarButtons())) {
        return false;
    }
    toolBar->SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    if (const auto images = res::MakeToolbarImageList(res::IDB_TOOLBAR_NORMAL)) {
        toolBar->SetImageList(*images);
    }
    if (const auto hot = res::MakeToolbarImageList(res::IDB_TOOLBAR_HOT)) {
        toolBar->SetHotImageList(*hot);
    }
    wxRect first;
    if (toolBar->GetItemRect(0, first)) {
        toolBar->SetSizes(first.GetSize(), wxSize(22, 20));
    }
    toolBar->SetButtonInfo(14, res::ID_TEXT_SIZE, TBSTYLE_DROPDOWN, 8);
    toolBar->SetButtonInfo(16, res::ID_FAVORITES, TBSTYLE_DROPDOWN, 12);
    toolBar->SetTextProvider([](int command) {
        return std::make_pair(FromUtf8(res::PromptOf(command)), FromUtf8(res::TooltipOf(command)));
    });
    return true;
}

bool CMainFrame::CreateStatusBarPanes() {
    statusBar = new CCJStatusBar;
    if (!statusBar->Create(this, kBarId)) {
        return false;
    }
    SetStatusBar(statusBar);
    SetStatusBarPane(0);
    if (!statusBar->SetIndicators({0, 0, res::ID_INDICATOR_CAPS})) {
        return false;
    }
    SetMessageText(res::LoadString(res::AFX_IDS_IDLEMESSAGE).value_or(""));
    return true;
}

bool CMainFrame::CreateAddressBar() {
    addressBar = new CAddressBox;
    if (!addressBar->Create(this, kBarId, wxPoint(0, 0), wxSize(kAddressBoxWidth, -1))) {
        return false;
    }
    return InitAutoComplete();
}

bool CMainFrame::InitAutoComplete() {
    // Without a history the box works without suggestions.
    history = platform::UrlHistory::Open(platform::UrlHistory::DefaultPath());
    if (history != nullptr) {
        AddressCompleter::Attach(*addressBar, *history);
    }
    return true;
}

void CMainFrame::CreateAnimation() {
    animation = new wxAnimationCtrl(this, kBarId, wxNullAnimation, wxPoint(0, 0),
                                    wxSize(kAnimationSize, kAnimationSize), wxAC_NO_AUTORESIZE);
    const auto data = res::AnimationData(res::IDR_ANIMATION);
    wxMemoryInputStream stream(data.data(), data.size());
    wxAnimation frames;
    if (frames.Load(stream, wxANIMATION_TYPE_GIF)) {
        animation->SetAnimation(frames);
        animation->Play();
    }
}

bool CMainFrame::CreateReBar() {
    reBar = new CCJReBar;
    if (!reBar->Create(this, kBarId)) {
        return false;
    }
    // The rebar takes each band's window in and gives our own bars the band picture.
    return reBar->AddBand(menuBar, wxEmptyString, RBBS_GRIPPERALWAYS, bandBitmap) &&
           reBar->AddBand(animation, wxEmptyString, RBBS_FIXEDSIZE | RBBS_FIXEDBMP, bandBitmap) &&
           reBar->AddBand(toolBar, wxEmptyString, RBBS_BREAK | RBBS_FIXEDBMP, bandBitmap) &&
           reBar->AddBand(addressBar, wxString::FromUTF8("地址："), RBBS_BREAK | RBBS_FIXEDBMP,
                          bandBitmap);
}

void CMainFrame::CreateTabStrip() {
    tabStrip = new CCJFlatTabCtrl;
    tabStrip->Create(statusBar, res::IDC_PAGE_TABS, TCS_TOOLTIPS | TCS_SCROLLBUTTONS);
    tabStrip->Bind(EVT_TCN_SELCHANGE, &CMainFrame::OnNotify, this);
    // The status bar lays its panes out again whenever it is resized itself.
    statusBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { FitTabStrip(); });
    });
}

void CMainFrame::LayOutBars() {
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(reBar, 0, wxEXPAND);
    sizer->Add(container, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

void CMainFrame::InitialUpdateFrame() {
    if (container != nullptr) {
        container->OnInitialUpdate();
    }
}

CIEView* CMainFrame::GetActivePage() const {
    return container != nullptr ? dynamic_cast<CIEView*>(container->GetActivePage()) : nullptr;
}

void CMainFrame::SetActiveView(CView* view, bool notify) {
    CView* const previous = activeView;
    if (view == previous) {
        return;
    }
    if (notify && previous != nullptr) {
        previous->OnActivateView(false, view, previous);
    }
    activeView = view;
    if (notify && view != nullptr) {
        view->OnActivateView(true, view, previous);
    }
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
}

void CMainFrame::SetTabTextByPage(CView* page, const std::string& text) {
    if (tabStrip == nullptr) {
        return;
    }
    tabStrip->SetItemTextByData(page, FromUtf8(text));
    if (const auto* const browserPage = dynamic_cast<const CIEView*>(page)) {
        platform::DiagLog::Write("tab-text", {{"text", text}},
                                 {{"page", browserPage->GetSerial()}});
    }
}

void CMainFrame::SetMessageText(const std::string& text) {
    if (statusBar != nullptr) {
        statusBar->SetStatusText(FromUtf8(text), 0);
    }
}

void CMainFrame::LoadPlacement() {
    placement = std::make_unique<PlacementTracker>(this);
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
    const auto command = res::CommandForKey(key.modifiers, key.keyCode);
    if (!command) {
        return false;
    }
    // Every key of the table is used up here, also when its command has no handler.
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
                CloseCurrentPage();
            }
        });
    }
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    Layout();
    if (statusBar != nullptr && tabStrip != nullptr) {
        statusBar->SetPaneInfo(1, statusBar->GetPaneId(1), SBPS_STRETCH,
                               TabPaneWidth(GetClientSize().GetWidth()));
        FitTabStrip();
        if (platform::DiagLog::Enabled()) {
            CallAfter([this] { LogLayout(); });
        }
    }
    HideWhenMinimised();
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

void CMainFrame::LogLayout() const {
    const auto text = [](const wxRect& rect) {
        return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
               std::to_string(rect.width) + "," + std::to_string(rect.height);
    };
    const auto onScreen = [&](const wxWindow* window, wxRect rect) {
        rect.SetPosition(window->ClientToScreen(rect.GetPosition()));
        return rect;
    };
    std::string bands;
    for (std::size_t index = 0; index < reBar->GetBandCount(); ++index) {
        bands += (index > 0 ? ";" : "") + text(onScreen(reBar, reBar->GetBandRect(index)));
    }
    std::string panes;
    for (int index = 0; index < statusBar->GetPaneCount(); ++index) {
        wxRect pane;
        statusBar->GetItemRect(index, pane);
        panes += (index > 0 ? ";" : "") + text(onScreen(statusBar, pane));
    }
    std::vector<platform::DiagLog::Field> buttons;
    std::vector<platform::DiagLog::Field> arrows;
    for (int index = 0; index < toolBar->GetButtonCount(); ++index) {
        const int command = toolBar->GetCommandId(index);
        wxRect rect;
        if (command == 0 || !toolBar->GetItemRect(index, rect)) {
            continue;
        }
        buttons.emplace_back(std::to_string(command), text(onScreen(toolBar, rect)));
        if (toolBar->GetArrowRect(index, rect)) {
            arrows.emplace_back(std::to_string(command), text(onScreen(toolBar, rect)));
        }
    }
    platform::DiagLog::Write(
        "layout",
        {{"window", text(GetScreenRect())},
         {"bands", bands},
         {"page", text(container->GetScreenRect())},
         {"status", text(statusBar->IsShown() ? statusBar->GetScreenRect() : wxRect())},
         {"panes", panes},
         {"tabs", text(tabStrip->IsShownOnScreen() ? tabStrip->GetScreenRect() : wxRect())},
         {"message", statusBar->GetStatusText(0).utf8_string()}},
        {{"rows", reBar->GetRowCount()}, {"tab_pane_width", statusBar->GetStatusWidth(1)}},
        {{"buttons", buttons}, {"arrows", arrows}});
}

void CMainFrame::FitTabStrip() {
    wxRect pane;
    if (statusBar != nullptr && tabStrip != nullptr && statusBar->GetItemRect(1, pane)) {
        tabStrip->SetSize(pane.x, pane.y, pane.width, pane.height + 1);
    }
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    handOff.reset();
    SavePlacement();
    platform::ProfileStore& profile = platform::Profile();
    profile.WriteProfileInt("", "ShowTitle", showTitle ? 1 : 0);
    profile.WriteProfileInt("", "ActiveNewWnd", activeNewWindow ? 1 : 0);
    profile.Flush();
    Destroy();
}
