// The frame's commands and the states their menu items and buttons show.
#include <wx/fdrepdlg.h>
#include <wx/infobar.h>
#include <wx/menu.h>

#include <algorithm>
#include <array>
#include <utility>

#include "browser/BrowserSettings.h"
#include "browser/TextSize.h"
#include "frame/AddressBox.h"
#include "frame/Clipboard.h"
#include "frame/CommandStates.h"
#include "frame/InternetOptionsDlg.h"
#include "frame/MainFrame.h"
#include "frame/OpenAddressDlg.h"
#include "frame/SavePageDlg.h"
#include "frame/ZtSystemTray.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJReBar.h"
#include "kit/CCJStatusBar.h"
#include "kit/CCJToolBar.h"
#include "kit/KitEvents.h"
#include "pages/IEView.h"
#include "pages/PageSourceDlg.h"
#include "platform/DiagLog.h"
#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"
#include "platform/UrlHistory.h"
#include "platform/UrlText.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"

namespace {

using browser::BrowserControl;

// Commands that call one operation of the active page's control.
using PageOperation = void (*)(BrowserControl&);
// BindCommands and OnPageCommand both walk this table, so a new page operation needs only an entry
// and a larger array size. A null operation marks a command that has its own handler, and both
// loops pass over it.
constexpr std::array<std::pair<int, PageOperation>, 9> kPageCommands = {{
    {res::ID_GO_BACK, [](BrowserControl& control) { control.GoBack(); }},
    {res::ID_GO_FORWARD, [](BrowserControl& control) { control.GoForward(); }},
    {res::ID_STOP, [](BrowserControl& control) { control.Stop(); }},
    {res::ID_REFRESH, [](BrowserControl& control) { control.Refresh(); }},
    {res::ID_GO_HOME, [](BrowserControl& control) { control.GoHome(); }},
    {res::ID_GO_SEARCH, [](BrowserControl& control) { control.GoSearch(); }},
    {res::ID_PRINT_PAGE, [](BrowserControl& control) { control.Print(); }},
    {res::ID_SELECT_ALL, [](BrowserControl& control) { control.SelectAll(); }},
    {res::ID_SET_DEFAULT_BROWSER, nullptr},
}};

// BindCommands ties each id here to OnUpdateCommand. A new command whose enabled or checked state
// is decided by CommandStateFor has to be listed as well, or this binding never asks for it.
constexpr std::array<int, 18> kCommandsWithState = {res::ID_GO_BACK,
                                                    res::ID_GO_FORWARD,
                                                    res::ID_ZOOM_LARGEST,
                                                    res::ID_ZOOM_LARGER,
                                                    res::ID_ZOOM_MEDIUM,
                                                    res::ID_ZOOM_SMALLER,
                                                    res::ID_ZOOM_SMALLEST,
                                                    res::ID_SET_DEFAULT_BROWSER,
                                                    res::ID_VIEW_TOOLBAR,
                                                    res::ID_VIEW_STATUS_BAR,
                                                    res::ID_VIEW_ADDRESS_BAR,
                                                    res::ID_VIEW_PAGE_TITLE,
                                                    res::ID_ACTIVATE_NEW_WINDOW,
                                                    res::ID_SAVE_PAGE,
                                                    res::ID_EDIT_UNDO,
                                                    res::ID_EDIT_CUT,
                                                    res::ID_EDIT_COPY,
                                                    res::ID_EDIT_PASTE};

// A classic edit's paste limit: a 1024-byte buffer of which 1023 bytes are offered.
constexpr std::size_t kPasteBufferBytes = 1024;

}  // namespace

// The address bar must already exist, since its own events are bound at the end. The toolbar and
// status bar must exist before the first update event, because OnUpdateCommand reads them without
// a null test.
void CMainFrame::BindCommands() {
    for (const auto& [command, operation] : kPageCommands) {
        if (operation != nullptr) {
            Bind(wxEVT_MENU, &CMainFrame::OnPageCommand, this, command);
        }
    }
    for (const int command : kCommandsWithState) {
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, command);
    }
    // A Bind with two ids covers the whole span between them, both ends included. Each group's
    // resource ids must therefore rise from the first name to the last, with no unrelated command
    // in between.
    Bind(wxEVT_MENU, &CMainFrame::OnZoom, this, res::ID_ZOOM_LARGEST, res::ID_ZOOM_SMALLEST);
    Bind(wxEVT_MENU, &CMainFrame::OnZoomStep, this, res::ID_ZOOM_IN, res::ID_ZOOM_OUT);
    Bind(wxEVT_MENU, &CMainFrame::OnFocusAddress, this, res::ID_FOCUS_ADDRESS);
    Bind(wxEVT_MENU, &CMainFrame::OnSwitchPane, this, res::ID_NEXT_PANE, res::ID_PREV_PANE);
    Bind(wxEVT_MENU, &CMainFrame::OnSelectTab, this, res::ID_NEXT_TAB, res::ID_SELECT_LAST_TAB);
    Bind(EVT_TBN_DROPDOWN, &CMainFrame::OnToolbarDropDown, this);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveAs, this, res::ID_SAVE_AS);
    Bind(wxEVT_MENU, &CMainFrame::OnNewWindow, this, res::ID_NEW_WINDOW);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // Leaving the dialog without an address gives an empty result and the active page
            // stays as it is. The history pointer passed along may be null.
            if (const auto address = AskAddressToOpen(this, history.get())) {
                LoadInActivePage(wxString::FromUTF8(*address));
            }
        },
        res::ID_OPEN_URL);
    Bind(wxEVT_MENU, &CMainFrame::OnClosePage, this, res::ID_CLOSE_PAGE);
    Bind(wxEVT_MENU, &CMainFrame::OnCloseAllPages, this, res::ID_CLOSE_ALL_PAGES);
    Bind(wxEVT_MENU, &CMainFrame::OnSetDefaultBrowser, this, res::ID_SET_DEFAULT_BROWSER);
    Bind(wxEVT_MENU, &CMainFrame::OnAppExit, this, res::ID_APP_EXIT);
    for (const int command : {res::ID_CUT, res::ID_COPY, res::ID_PASTE}) {
        Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, command);
    }
    Bind(wxEVT_MENU, &CMainFrame::OnFind, this, res::ID_EDIT_FIND);
    Bind(wxEVT_MENU, &CMainFrame::OnFindAgain, this, res::ID_FIND_NEXT, res::ID_FIND_PREVIOUS);
    Bind(wxEVT_MENU, &CMainFrame::OnViewToolbar, this, res::ID_VIEW_TOOLBAR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewStatusBar, this, res::ID_VIEW_STATUS_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewAddressBar, this, res::ID_VIEW_ADDRESS_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewPageTitle, this, res::ID_VIEW_PAGE_TITLE);
    Bind(wxEVT_MENU, &CMainFrame::OnActivateNewWindow, this, res::ID_ACTIVATE_NEW_WINDOW);
    Bind(wxEVT_MENU, &CMainFrame::OnViewSource, this, res::ID_VIEW_SOURCE);
    Bind(wxEVT_MENU, &CMainFrame::OnInternetOptions, this, res::ID_INTERNET_OPTIONS);
    Bind(wxEVT_MENU, &CMainFrame::OnShowMainWindow, this, res::ID_SHOW_MAIN_WINDOW);
    BindFavoriteCommands();
    BindSessionCommands();
    BindDownloadCommands();
    BindHistoryCommands();
    addressBar->Bind(wxEVT_TEXT_ENTER, &CMainFrame::OnAddressEnter, this);
    addressBar->Bind(wxEVT_COMBOBOX, &CMainFrame::OnAddressSelect, this);
}

// This runs again and again, once per listed command on each update pass, so it only gathers the
// frame's current state and lets CommandStateFor decide. Menu marks and button states therefore
// follow the members without being set where those change.
void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    FrameCommandContext context;
    context.backEnabled = backEnabled;
    context.forwardEnabled = forwardEnabled;
    context.zoomCode = zoomCode;
    context.toolbarVisible = toolBar->IsShown();
    context.statusBarVisible = statusBar->IsShown();
    context.addressBarVisible = addressBar->IsShown();
    context.showTitle = showTitle;
    context.activeNewWindow = activeNewWindow;
    const CIEView* const page = GetActivePage();
    context.pageRegisteredAsBrowser = page != nullptr && page->GetControl()->GetRegisterAsBrowser();

    const auto state = CommandStateFor(event.GetId(), context);
    // With no state for the id, neither Enable nor Check is called and the item keeps its present
    // look.
    if (!state) {
        return;
    }
    event.Enable(state->enabled);
    // Only commands that carry a checked value get a mark; for the others only the enabled state
    // is set.
    if (state->checked) {
        event.Check(*state->checked);
    }
}

// One handler serves the whole table and finds the operation by the event's id. Without an active
// page the command does nothing.
void CMainFrame::OnPageCommand(wxCommandEvent& event) {
    CIEView* const page = GetActivePage();
    if (page == nullptr) {
        return;
    }
    for (const auto& [command, operation] : kPageCommands) {
        if (command == event.GetId() && operation != nullptr) {
            operation(*page->GetControl());
            return;
        }
    }
}

// The event's integer carries the command id of the button whose arrow was pressed. Buttons other
// than these two are ignored.
void CMainFrame::OnToolbarDropDown(wxCommandEvent& event) {
    if (event.GetInt() == res::ID_FAVORITES) {
        ShowFavoritesDropDown();
        return;
    }
    if (event.GetInt() != res::ID_TEXT_SIZE) {
        return;
    }
    auto menus = res::BuildMenu(res::IDR_DROPDOWN_MENUS);
    wxPoint below;
    if (menus.empty() || !DropDownPoint(res::ID_TEXT_SIZE, below)) {
        return;
    }
    // The loaded menu goes when it closes.
    PopupMenu(menus.front().second.get(), below);
}

// The button's corner goes from toolbar coordinates to the screen and then to the frame's client
// area, which is what PopupMenu on the frame expects. On false, the caller's point is left
// unchanged.
bool CMainFrame::DropDownPoint(int command, wxPoint& point) const {
    wxRect button;
    if (!toolBar->GetItemRect(toolBar->CommandToIndex(command), button)) {
        return false;
    }
    // The rectangle's bottom is its last row, so the row below the button is two further.
    point = ScreenToClient(toolBar->ClientToScreen(button.GetBottomLeft()));
    // For a button 22 high whose top is at y 2 in the frame, the last row is 23 and the menu opens
    // at y 25.
    point.y += 2;
    return true;
}

void CMainFrame::OnZoom(wxCommandEvent& event) {
    const int level = TextSizeLevelOf(event.GetId()).value_or(browser::kDefaultTextSizeLevel);
    // The code is stored even when no page is active, so the menu mark and the next zoom step
    // still start from the chosen level.
    zoomCode = browser::ZoomCodeForLevel(level);
    if (CIEView* const page = GetActivePage()) {
        page->GetControl()->SetTextSizeLevel(level);
    }
}

void CMainFrame::OnZoomStep(wxCommandEvent& event) {
    // Integer division turns the stored code back into a level: code 21 gives (21 - 1) / 10 = 2,
    // so zooming in asks for level 3. The clamp below makes a step past either end ask for the end
    // level again.
    const int current = (zoomCode - 1) / 10;
    const int step = event.GetId() == res::ID_ZOOM_IN ? 1 : -1;
    const int level = std::clamp(current + step, 0, browser::kTextSizeLevels - 1);
    // Through the text-size command, so the radio mark follows.
    wxCommandEvent zoom(wxEVT_MENU, ZoomCommandForLevel(level));
    zoom.SetEventObject(this);
    ProcessWindowEvent(zoom);
}

void CMainFrame::OnFocusAddress(wxCommandEvent&) {
    // The user asked for the box: a hidden address bar comes back for it, as if turned on.
    if (addressBar != nullptr && !addressBar->IsShown()) {
        // OnViewAddressBar toggles, so it may only be called when the bar is known to be hidden;
        // otherwise it would hide the box the user asked for.
        wxCommandEvent show(wxEVT_MENU, res::ID_VIEW_ADDRESS_BAR);
        OnViewAddressBar(show);
    }
    // Being shown is not enough: a hidden parent also keeps the box off the screen, and then the
    // focus stays where it was.
    if (addressBar != nullptr && addressBar->IsShownOnScreen()) {
        addressBar->SetFocus();
        addressBar->SelectAll();
    }
}

// The panes form a ring. The method finds which one holds the keyboard, then steps forward or back
// to the next one visible on screen, skipping null and hidden entries.
void CMainFrame::OnSwitchPane(wxCommandEvent& event) {
    wxWindow* const offer =
        restoreBar != nullptr && restoreBar->IsShown() ? restoreBar->FindWindow(wxID_YES) : nullptr;
    CIEView* const page = GetActivePage();
    wxWindow* const question = page != nullptr ? page->GetPermissionBar() : nullptr;
    // The page's question sits in the page: the keyboard in it is there, not in the page.
    const std::array<wxWindow*, 6> panes = {page, question, addressBar, toolBar, tabStrip, offer};
    const int count = static_cast<int>(panes.size());
    // Where the keyboard is now; anywhere else counts as the page.
    wxWindow* const focus = wxWindow::FindFocus();
    const auto holds = [focus](const wxWindow* pane) {
        return pane != nullptr && focus != nullptr && (pane == focus || pane->IsDescendant(focus));
    };
    // The search runs from the back so that a pane nested in an earlier one wins. For focus in the
    // question, at index 1, rend minus last is 2, and less 1 gives 1. No match gives 0, the page.
    const auto last = std::find_if(panes.rbegin(), panes.rend(), holds);
    const int current = last == panes.rend() ? 0 : static_cast<int>(panes.rend() - last) - 1;
    // Going back is done by adding count - 1, which keeps the remainder from turning negative:
    // from pane 0 of 6, (0 + 5) % 6 is 5. The loop ends on returning to the current pane, so with
    // no other visible pane the focus does not move.
    const int step = event.GetId() == res::ID_NEXT_PANE ? 1 : count - 1;
    for (int next = (current + step) % count; next != current; next = (next + step) % count) {
        wxWindow* const pane = panes[next];
        if (pane == nullptr || !pane->IsShownOnScreen()) {
            continue;
        }
        // The question is a bar, so the focus goes to its Yes button. The restore offer needs no
        // such case because its entry in the array already is the button.
        if (pane == question) {
            question->FindWindow(wxID_YES)->SetFocus();
        } else {
            pane->SetFocus();
        }
        if (pane == addressBar) {
            addressBar->SelectAll();
        }
        return;
    }
}

void CMainFrame::OnSaveAs(wxCommandEvent& event) {
    const CIEView* const page = GetActivePage();
    if (page == nullptr || !page->GetControl()->HasDocument()) {
        return;
    }
    // The serial number, not the pointer, is carried across the dialog, because the page object
    // may be destroyed while the dialog handles events.
    const long long serial = page->GetSerial();
    platform::ProfileStore& profile = platform::Profile();
    const auto target =
        AskWhereToSavePage(this, platform::SaveDialogFolder(profile),
                           SuggestedPageFileName(page->GetControl()->GetDocumentTitle(),
                                                 page->GetControl()->GetLocationURL()));
    // The folder is remembered as soon as a target is chosen, even if the page has gone and
    // nothing gets saved.
    if (target) {
        platform::RememberSaveFolder(profile, target->path);
    }
    // The page may have gone while the dialog was open.
    const CIEView* const still = GetActivePage();
    // Only the active page is compared, so switching to another page during the dialog also drops
    // the save.
    if (target && still != nullptr && still->GetSerial() == serial) {
        still->GetControl()->SaveDocument(target->path, target->format, &ReportPageSaved);
    }
}

void CMainFrame::OnNewWindow(wxCommandEvent& event) {
    OpenPageForUser();
}

// Shared by the new-window command and a double click on the strip's empty part. The address box
// takes the focus only if the new page became the active one and this frame is the active window,
// so a page opened behind does not steal the keyboard.
void CMainFrame::OpenPageForUser() {
    const CIEView* const page = OnOpenPage();
    // A blank page has nothing to type into, so the address box takes what the user types
    // next; the start page has a search field of its own that does.
    if (page != nullptr && page == GetActivePage() && IsActive() &&
        platform::AsciiLower(platform::TrimBlanks(browser::BrowserSettings::Load().startPage,
                                                  " \t")) == "about:blank") {
        wxCommandEvent focus(wxEVT_MENU, res::ID_FOCUS_ADDRESS);
        OnFocusAddress(focus);
    }
}

void CMainFrame::OnClosePage(wxCommandEvent& event) {
    AskToCloseCurrentPage();
}

void CMainFrame::OnCloseAllPages(wxCommandEvent& event) {
    AskToCloseAllPages();
}

// This only turns the setting on. OnUpdateCommand reads it back from the control, so the menu
// state follows the control and not a copy in the frame.
void CMainFrame::OnSetDefaultBrowser(wxCommandEvent& event) {
    if (CIEView* const page = GetActivePage()) {
        page->GetControl()->SetRegisterAsBrowser(true);
    }
}

// Close sends the normal close event, so quitting from the menu takes the same path as closing the
// window.
void CMainFrame::OnAppExit(wxCommandEvent& event) {
    Close();
}

// The focus may sit on a child window inside the address box, so the parents are walked upwards
// until the box is met. No focus at all ends the loop at null and gives false.
bool CMainFrame::AddressBoxHasFocus() const {
    const wxWindow* focus = wxWindow::FindFocus();
    while (focus != nullptr && focus != addressBar) {
        focus = focus->GetParent();
    }
    return focus != nullptr;
}

// The keyboard's place decides the target: the address box when the focus is in it, otherwise the
// active page's control. Only three ids are bound to this handler, so the last branch for the page
// is paste.
void CMainFrame::OnEditCommand(wxCommandEvent& event) {
    const int command = event.GetId();
    if (AddressBoxHasFocus()) {
        const CClipboard clipboard;
        if (command == res::ID_PASTE) {
            // The buffer starts zeroed and one byte less than its size is offered, so a terminator
            // remains even when 1023 bytes are filled.
            char buffer[kPasteBufferBytes] = {};
            if (clipboard.GetText(buffer, sizeof buffer - 1)) {
                addressBar->ReplaceSelection(wxString::FromUTF8(buffer));
            }
            return;
        }
        // The selection is copied before a cut removes it; the other way round there would be
        // nothing left to copy.
        clipboard.SetText(addressBar->GetSelectedText());
        if (command == res::ID_CUT) {
            addressBar->ReplaceSelection(wxEmptyString);
        }
        return;
    }
    CIEView* const page = GetActivePage();
    if (page == nullptr) {
        return;
    }
    BrowserControl* const control = page->GetControl();
    if (command == res::ID_CUT) {
        control->Cut();
    } else if (command == res::ID_COPY) {
        control->Copy();
    } else {
        control->Paste();
    }
}

void CMainFrame::OnFind(wxCommandEvent& event) {
    if (GetActivePage() == nullptr) {
        return;
    }
    // The dialog does not block the frame, so the command can come again while it is open. The
    // existing dialog is then raised instead of a second one being made.
    if (findDialog != nullptr) {
        findDialog->Raise();
        return;
    }
    // The search data belongs to the frame and is made once. It must outlive the dialog, which
    // writes into it, and it keeps the last words and flags for the next dialog and for
    // OnFindAgain.
    if (findData == nullptr) {
        findData = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    }
    findDialog =
        new wxFindReplaceDialog(this, findData.get(), wxString::FromUTF8("查找"), wxFR_NOWHOLEWORD);
    // Its buttons take the toolkit's stock labels, which follow the locale, not the program.
    for (const auto& [id, label] :
         {std::pair{wxID_FIND, "查找下一个(&F)"}, std::pair{wxID_CANCEL, "取消"}}) {
        if (wxWindow* const button = findDialog->FindWindow(id)) {
            button->SetLabel(wxString::FromUTF8(label));
        }
    }
    findDialog->Bind(wxEVT_FIND, &CMainFrame::OnFindDialogEvent, this);
    findDialog->Bind(wxEVT_FIND_NEXT, &CMainFrame::OnFindDialogEvent, this);
    findDialog->Bind(wxEVT_FIND_CLOSE, &CMainFrame::OnFindDialogEvent, this);
    findDialog->Show();
}

// Find and find-next are handled alike; only the close event is treated apart.
void CMainFrame::OnFindDialogEvent(wxFindDialogEvent& event) {
    CIEView* const page = GetActivePage();
    if (event.GetEventType() == wxEVT_FIND_CLOSE) {
        if (page != nullptr) {
            page->GetControl()->FindFinish();
        }
        // The event comes from the dialog itself, so it is destroyed through the toolkit rather
        // than deleted on the spot. Clearing the pointer lets OnFind create a new one.
        findDialog->Destroy();
        findDialog = nullptr;
        return;
    }
    FindInActivePage(event.GetFindString(), event.GetFlags());
}

void CMainFrame::OnFindAgain(wxCommandEvent& event) {
    // With no earlier search words there is nothing to repeat, so the command opens the find
    // dialog instead.
    if (findData == nullptr || findData->GetFindString().empty()) {
        OnFind(event);
        return;
    }
    // Up instead of down, or down instead of up, as the dialog was set.
    const bool reverse = event.GetId() == res::ID_FIND_PREVIOUS;
    // The exclusive or flips only the direction bit and keeps the rest. Down with match-case
    // becomes up with match-case, while a zero mask leaves the flags as they are. The stored flags
    // do not change, so the next repeat starts from the dialog's direction again.
    FindInActivePage(findData->GetFindString(), findData->GetFlags() ^ (reverse ? wxFR_DOWN : 0));
}

void CMainFrame::FindInActivePage(const wxString& words, int flags) {
    CIEView* const page = GetActivePage();
    if (page == nullptr || words.empty()) {
        return;
    }
    browser::FindOptions options;
    options.forward = (flags & wxFR_DOWN) != 0;
    options.matchCase = (flags & wxFR_MATCHCASE) != 0;
    // The words are captured by value because the result may arrive after the caller's string has
    // gone. A hit passes an empty message, so an earlier "not found" text does not linger.
    page->GetControl()->FindText(words.utf8_string(), options, [this, words](bool found) {
        SetPageMessage(found ? std::string() : "找不到“" + words.utf8_string() + "”");
    });
}

void CMainFrame::OnViewToolbar(wxCommandEvent& event) {
    toolBar->Show(!toolBar->IsShown());
    // The rebar is laid out first, since its height decides how much room the frame's own layout
    // can give the page.
    reBar->Layout();
    Layout();
}

void CMainFrame::OnViewStatusBar(wxCommandEvent& event) {
    // The tab strip lives in the status bar and goes with it; the tab keys still work.
    statusBar->Show(!statusBar->IsShown());
    // A size event is sent instead of a plain Layout because it goes through OnSize, which also
    // sets the tab pane's width and fits the strip again.
    SendSizeEvent();
}

void CMainFrame::OnViewAddressBar(wxCommandEvent& event) {
    // The band and its text stay in place.
    addressBar->Show(!addressBar->IsShown());
    reBar->Layout();
    Layout();
    platform::DiagLog::Write("address-bar", {}, {{"shown", addressBar->IsShown() ? 1 : 0}});
}

// Only the flag changes here; the menu mark follows when OnUpdateCommand next reads it.
void CMainFrame::OnViewPageTitle(wxCommandEvent& event) {
    showTitle = !showTitle;
}

void CMainFrame::OnActivateNewWindow(wxCommandEvent& event) {
    activeNewWindow = !activeNewWindow;
}

void CMainFrame::OnViewSource(wxCommandEvent& event) {
    CIEView* const page = GetActivePage();
    // Open is called even without an active page and then receives a null control.
    CPageSourceDlg::Open(this, page != nullptr ? page->GetControl() : nullptr);
}

// An action is filled in only when what it works on exists, so with no history or no installed
// engine the matching entries keep their default value. The two engine actions share one call: the
// first flag selects cookies, the second temporary files.
void CMainFrame::OnInternetOptions(wxCommandEvent& event) {
    InternetOptionsActions actions;
    if (history != nullptr) {
        actions.clearHistory = [this] { history->Clear(); };
    }
    if (browser::ControlFactory* const engine = browser::InstalledControlFactory()) {
        actions.deleteCookies = [engine] { engine->ClearWebsiteData(true, false); };
        actions.deleteTemporaryFiles = [engine] { engine->ClearWebsiteData(false, true); };
    }
    actions.permissions = permissions.get();
    const CIEView* const page = GetActivePage();
    ShowInternetOptions(this, page != nullptr ? page->GetControl()->GetLocationURL() : "",
                        std::move(actions));
}

// The command works as a toggle: a shown window is hidden, a hidden one comes back through
// ShowRestored.
void CMainFrame::OnShowMainWindow(wxCommandEvent& event) {
    if (IsShown()) {
        Hide();
        return;
    }
    ShowRestored(*this);
}

// The address box, its list and the open-address dialog all end here. Empty text is ignored, and
// without an active page the text is dropped rather than opening a new page.
void CMainFrame::LoadInActivePage(const wxString& text) {
    if (text.empty()) {
        return;
    }
    // Where it leads is kept as typed, ahead of pages only visited, for the next suggestions.
    if (CIEView* const page = GetActivePage()) {
        page->NavigateToTyped(text.utf8_string());
    }
}

void CMainFrame::OnAddressEnter(wxCommandEvent& event) {
    // The value is read after AcceptTyped, so the page gets whatever the box holds once that call
    // is done.
    addressBar->AcceptTyped();
    LoadInActivePage(addressBar->GetValue());
}

void CMainFrame::OnAddressSelect(wxCommandEvent& event) {
    const int selection = addressBar->GetSelection();
    // wxNOT_FOUND is -1 and would turn into a huge index in the unsigned cast below, so it has to
    // be ruled out first. The address comes from the chosen list entry, not from the box's text.
    if (selection != wxNOT_FOUND) {
        addressBar->AcceptTyped();
        LoadInActivePage(addressBar->GetString(static_cast<unsigned>(selection)));
    }
}
