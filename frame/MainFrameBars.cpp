// The frame's bars, their bands and the tab strip in the status bar, and how they are laid out.
#include <wx/animate.h>
#include <wx/mstream.h>
#include <wx/sizer.h>

#include <utility>

#include "frame/AddressBox.h"
#include "frame/AddressCompleter.h"
#include "frame/MainFrame.h"
#include "frame/TitleRule.h"
#include "kit/BandBackground.h"
#include "kit/CCJAnimateCtrl.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJMenuBar.h"
#include "kit/CCJReBar.h"
#include "kit/CCJStatusBar.h"
#include "kit/CCJToolBar.h"
#include "kit/KitEvents.h"
#include "kit/ThemeColours.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "pages/TabController.h"
#include "platform/DiagLog.h"
#include "platform/UrlHistory.h"
#include "res/Images.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "res/Toolbars.h"

namespace {

constexpr int kAnimationSize = 25;
// The toolkit keeps window ids below 32767, so the bars whose classic ids lie above that take
// ids of its own choosing; handlers are bound to the bar objects, not to their ids.
constexpr wxWindowID kBarId = wxID_ANY;
constexpr int kAddressBoxWidth = 400;

wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// The table's order is kept, and CreateToolBar addresses buttons by their position in this list,
// so an entry inserted early in the table shifts the positions it uses.
std::vector<CCJToolBar::Button> MainToolbarButtons() {
    std::vector<CCJToolBar::Button> buttons;
    for (const res::ToolbarEntry& entry : res::MainToolbar()) {
        buttons.push_back({entry.command, entry.image});
    }
    return buttons;
}

}  // namespace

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

// Only a failure to create the bar or load its buttons fails this method. A missing image list
// just leaves that list unset.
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
    // The button size is read back from the first button, so the buttons must be loaded before
    // this. If no rectangle comes back, the sizes stay as they were.
    if (toolBar->GetItemRect(0, first)) {
        toolBar->SetSizes(first.GetSize(), wxSize(22, 20));
    }
    // 14 and 16 are positions in the list from MainToolbarButtons, not command ids. The drop-down
    // style makes these two buttons send EVT_TBN_DROPDOWN, which OnToolbarDropDown answers by
    // command id.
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
    // Pane positions are fixed here and used by number elsewhere: 0 takes the messages, 1 is the
    // space the tab strip covers, and 2 is the caps indicator.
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
    // A null history is a normal state, not a failure, so other users of the member have to allow
    // for it too.
    if (history != nullptr) {
        AddressCompleter::Attach(*addressBar, *history);
    }
    return true;
}

void CMainFrame::CreateAnimation() {
    auto* const icon =
        new CCJAnimateCtrl(this, kBarId, wxPoint(0, 0), wxSize(kAnimationSize, kAnimationSize));
    // Named after the program, and busy while the front page loads, for a screen reader.
    icon->SetLabel(FromUtf8(mainTitle));
    // The busy state is polled through update events rather than pushed by the page. No active
    // page counts as not busy.
    icon->Bind(wxEVT_UPDATE_UI, [this, icon](wxUpdateUIEvent&) {
        const CIEView* const page = GetActivePage();
        icon->SetBusy(page != nullptr && page->IsLoading());
    });
    animation = icon;
    animation->SetBackgroundColour(ThemeColours::Current().ground);
    const auto data = res::AnimationData(res::IDR_ANIMATION);
    // The stream reads straight from the data without copying it, so the data has to stay alive
    // until Load returns. If decoding fails, the control stays empty but still fills its band.
    wxMemoryInputStream stream(data.data(), data.size());
    wxAnimation frames;
    if (frames.Load(stream, wxANIMATION_TYPE_GIF)) {
        animation->SetAnimation(frames);
        animation->Play();
    }
}

// The menu bar, animation, toolbar and address bar must all exist before this runs, because their
// windows are handed over as bands here.
bool CMainFrame::CreateReBar() {
    reBar = new CCJReBar;
    if (!reBar->Create(this, kBarId)) {
        return false;
    }
    Bind(EVT_THEME_CHANGED, &CMainFrame::OnThemeChanged, this);
    // The rebar takes each band's window in and gives our own bars the band picture.
    const wxBitmap picture = BandPicture();
    // Bands are added left to right and the chain stops at the first failure. RBBS_BREAK starts a
    // new row, so the menu and animation share row one, the toolbar opens row two and the address
    // bar row three.
    return reBar->AddBand(menuBar, wxEmptyString, RBBS_GRIPPERALWAYS, picture) &&
           reBar->AddBand(animation, wxEmptyString, RBBS_FIXEDSIZE | RBBS_FIXEDBMP, picture) &&
           reBar->AddBand(toolBar, wxEmptyString, RBBS_BREAK | RBBS_FIXEDBMP, picture) &&
           reBar->AddBand(addressBar, wxString::FromUTF8("地址："), RBBS_BREAK | RBBS_FIXEDBMP,
                          picture);
}

// The shading starts from the stored bandBitmap on each call and the result is not stored back, so
// repeated theme changes do not pile one tint on another.
wxBitmap CMainFrame::BandPicture() const {
    return bandFollowsTheme ? ShadeOnto(bandBitmap, ThemeColours::Current().ground) : bandBitmap;
}

void CMainFrame::OnThemeChanged(wxCommandEvent& event) {
    event.Skip();
    animation->SetBackgroundColour(ThemeColours::Current().ground);
    reBar->SetBandsBitmap(BandPicture());
}

// The strip is a child of the status bar, so CreateStatusBarPanes must have run. Nothing sizes it
// here; FitTabStrip places it over pane 1 later.
void CMainFrame::CreateTabStrip() {
    tabStrip = new CCJFlatTabCtrl;
    tabStrip->Create(statusBar, res::IDC_PAGE_TABS, TCS_TOOLTIPS | TCS_SCROLLBUTTONS);
    tabStrip->Bind(EVT_TCN_SELCHANGE, &CMainFrame::OnNotify, this);
    tabStrip->Bind(EVT_TCN_MIDDLECLICK, [this](wxNotifyEvent& event) {
        // After the click has been handled: closing changes the strip under it.
        const int index = event.GetInt();
        // The index is copied out first because the event no longer exists when the deferred call
        // runs.
        CallAfter([this, index] { AskToClosePage(index); });
    });
    tabStrip->Bind(EVT_TCN_EMPTYDBLCLICK, [this](wxNotifyEvent&) { OpenPageForUser(); });
    // The status bar lays its panes out again whenever it is resized itself.
    statusBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Skip lets the status bar do its own sizing after this handler, and the deferral makes
        // FitTabStrip read the pane rectangle once that is done.
        CallAfter([this] { FitTabStrip(); });
    });
}

// The rebar keeps its own height and the page container takes the rest. The status bar is not in
// the sizer because the frame places it itself.
void CMainFrame::LayOutBars() {
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(reBar, 0, wxEXPAND);
    sizer->Add(container, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    Layout();
    // Size events can arrive while the frame is still being built, so both windows are tested. The
    // pane width is set before the strip is fitted, since the strip copies the pane's rectangle.
    if (statusBar != nullptr && tabStrip != nullptr) {
        statusBar->SetPaneInfo(1, statusBar->GetPaneId(1), SBPS_STRETCH,
                               TabPaneWidth(GetClientSize().GetWidth()));
        FitTabStrip();
        QueueLayoutLog();
    }
    HideWhenMinimised();
}

// A burst of size events gives one log entry. With three in a row, the first finds the flag false,
// sets it and queues the call; the next two find it true and return.
void CMainFrame::QueueLayoutLog() {
    if (!platform::DiagLog::Enabled() || std::exchange(layoutLogQueued, true)) {
        return;
    }
    CallAfter([this] {
        // Cleared before logging, so a request made from then on queues a fresh entry.
        layoutLogQueued = false;
        LogLayout();
    });
}

// The bars and the container are used without null tests, so all of them must exist by the time
// the deferred call runs.
void CMainFrame::LogLayout() const {
    // A rectangle at 10,20 sized 300 by 25 is written as "10,20,300,25", and lists join such
    // groups with semicolons.
    const auto text = [](const wxRect& rect) {
        return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
               std::to_string(rect.width) + "," + std::to_string(rect.height);
    };
    const auto onScreen = [&](const wxWindow* window, wxRect rect) {
        rect.SetPosition(window->ClientToScreen(rect.GetPosition()));
        return rect;
    };
    std::string bands;
    std::string bandTexts;
    for (std::size_t index = 0; index < reBar->GetBandCount(); ++index) {
        bands += (index > 0 ? ";" : "") + text(onScreen(reBar, reBar->GetBandRect(index)));
        bandTexts += (index > 0 ? ";" : "") + text(onScreen(reBar, reBar->GetBandTextRect(index)));
    }
    std::string menus;
    for (std::size_t index = 0; index < menuBar->GetPopupCount(); ++index) {
        menus += (index > 0 ? ";" : "") + text(onScreen(menuBar, menuBar->GetButtonRect(index)));
    }
    std::string tabTexts;
    for (int index = 0; index < tabStrip->GetItemCount(); ++index) {
        tabTexts +=
            (index > 0 ? ";" : "") + text(onScreen(tabStrip, tabStrip->GetItemTextRect(index)));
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
        // The same rect variable is reused, so the button's rectangle must be written out before
        // the arrow's overwrites it.
        if (toolBar->GetArrowRect(index, rect)) {
            arrows.emplace_back(std::to_string(command), text(onScreen(toolBar, rect)));
        }
    }
    // A hidden status bar or tab strip is logged as "0,0,0,0", which tells it apart from one that
    // is shown.
    platform::DiagLog::Write(
        "layout",
        {{"window", text(GetScreenRect())},
         {"bands", bands},
         {"band_texts", bandTexts},
         {"menus", menus},
         {"page", text(container->GetScreenRect())},
         {"status", text(statusBar->IsShown() ? statusBar->GetScreenRect() : wxRect())},
         {"panes", panes},
         {"tabs", text(tabStrip->IsShownOnScreen() ? tabStrip->GetScreenRect() : wxRect())},
         {"tab_texts", tabTexts},
         {"message", statusBar->GetStatusText(0).utf8_string()}},
        {{"rows", reBar->GetRowCount()},
         {"tab_pane_width", statusBar->GetStatusWidth(1)},
         {"selected_tab", tabStrip->GetCurSel()}},
        {{"buttons", buttons}, {"arrows", arrows}});
}

// The pane rectangle is in the status bar's coordinates, which are also the strip's parent
// coordinates, so no conversion is needed. The strip is one pixel taller than the pane: 20 becomes
// 21.
void CMainFrame::FitTabStrip() {
    wxRect pane;
    if (statusBar != nullptr && tabStrip != nullptr && statusBar->GetItemRect(1, pane)) {
        tabStrip->SetSize(pane.x, pane.y, pane.width, pane.height + 1);
    }
}
