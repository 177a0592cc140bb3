/*
 * Draws a row of flat menu buttons and runs the popup menus behind them. Clicks, access keys, bar
 * keys and OpenPopup lead to RunPopups, which loops from one popup to the next while PopupMenu
 * blocks. Handlers that run during that call do not open popups themselves: they leave their
 * wishes in m_switchTo, m_commandChosen or the popup watch, and the loop reads these once the menu
 * has closed. A separate keyboard mode, with m_keyboard set, holds the focus on the bar and
 * remembers in m_previousFocus where to return it. LoadMenu is refused while a popup is open,
 * because the loop is using the entries.
 */
#include "kit/CCJMenuBar.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/renderer.h>

#include <algorithm>

#include "kit/KitWindowId.h"
#include "kit/MenuBarAccessible.h"
#include "kit/MenuItemImage.h"
#include "kit/PopupMenuWatch.h"
#include "kit/ThemeColours.h"

namespace {

// Space on both sides of a label: a label 40 pixels wide makes a button of 40 + 2 * 8 = 56.
constexpr int kPadX = 8;
constexpr int kPadY = 4;

}  // namespace

CCJMenuBar::CCJMenuBar() = default;

// Defined here, not in the header, because unique_ptr needs the complete CMenuBarAccessible to
// delete it and the header only declares that class.
CCJMenuBar::~CCJMenuBar() = default;

bool CCJMenuBar::CreateEx(wxWindow* parent, wxWindowID id) {
    // The buffered DC in OnPaint needs this style: the paint handler draws the whole background
    // and no separate erase comes before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS lets arrows and Enter reach OnKey instead of being used up for dialog
    // navigation.
    if (!wxControl::Create(parent, CreationId(id), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    // Creation ran under the id from CreationId; the caller's id takes its place once the window
    // exists.
    SetId(id);
    Bind(wxEVT_PAINT, &CCJMenuBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCJMenuBar::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, so it must open a popup as a
    // plain press does.
    Bind(wxEVT_LEFT_DCLICK, &CCJMenuBar::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CCJMenuBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CCJMenuBar::OnLeave, this);
    Bind(wxEVT_KEY_DOWN, &CCJMenuBar::OnKey, this);
    Bind(wxEVT_KEY_UP, &CCJMenuBar::OnKey, this);
    Bind(wxEVT_KILL_FOCUS, &CCJMenuBar::OnKillFocus, this);
    // PopupMenu is called on this window, so the menu events of the popups arrive here first.
    Bind(wxEVT_MENU_HIGHLIGHT, &CCJMenuBar::OnMenuHighlight, this);
    Bind(wxEVT_MENU, &CCJMenuBar::OnMenuCommand, this);
    m_accessible = std::make_unique<CMenuBarAccessible>(*this);
    ContentChanged();
    return true;
}

// All or nothing: one null menu, or a popup now open, leaves the present entries as they were. An
// empty list is accepted and empties the bar.
bool CCJMenuBar::LoadMenu(Popups popups) {
    const bool complete = std::all_of(popups.begin(), popups.end(),
                                      [](const auto& popup) { return popup.second != nullptr; });
    if (!complete || m_open >= 0) {
        return false;
    }
    m_entries.clear();
    for (auto& [title, menu] : popups) {
        Entry entry;
        entry.title = title;
        entry.menu = std::move(menu);
        // Strips the "&" and gives the position of the access key in the stripped label: "F&ormat"
        // becomes "Format" with index 1 and mnemonic 'O'. The mnemonic is kept in upper case
        // because FindMnemonic compares it that way.
        entry.accelIndex = wxControl::FindAccelIndex(title, &entry.label);
        if (entry.accelIndex >= 0) {
            entry.mnemonic = wxToupper(entry.label[entry.accelIndex]);
        }
        m_entries.push_back(std::move(entry));
    }
    // The old index may lie past the end of the new entries.
    m_hot = -1;
    ContentChanged();
    return true;
}

// The images are not kept, so menus loaded later need another call.
void CCJMenuBar::SetMenuImages(const std::map<int, wxBitmap>& images) {
    for (Entry& entry : m_entries) {
        ApplyImages(*entry.menu, images);
    }
}

void CCJMenuBar::SetBandBackground(const wxBitmap& bitmap) {
    m_band = bitmap;
    Refresh();
}

// The bar keeps ownership; the pointer is good until the next successful LoadMenu.
wxMenu* CCJMenuBar::GetPopup(size_t index) {
    return index < m_entries.size() ? m_entries[index].menu.get() : nullptr;
}

size_t CCJMenuBar::GetPopupCount() const {
    return m_entries.size();
}

wxString CCJMenuBar::GetPopupTitle(size_t index) const {
    return index < m_entries.size() ? m_entries[index].title : wxString();
}

wxString CCJMenuBar::GetPopupLabel(size_t index) const {
    return index < m_entries.size() ? m_entries[index].label : wxString();
}

wxChar CCJMenuBar::GetPopupMnemonic(size_t index) const {
    return index < m_entries.size() ? m_entries[index].mnemonic : 0;
}

wxRect CCJMenuBar::GetButtonRect(size_t index) const {
    const std::vector<wxRect> rects = ButtonRects();
    return index < rects.size() ? rects[index] : wxRect();
}

// With a popup already open, this call is nested inside RunPopups, so it just records the wanted
// index and cancels the menu. The outer loop then shows the new popup after this call has
// returned.
bool CCJMenuBar::OpenPopup(size_t index) {
    if (index >= m_entries.size()) {
        return false;
    }
    if (m_open >= 0) {
        m_switchTo = static_cast<int>(index);
        ClosePopup();
        return true;
    }
    RunPopups(static_cast<int>(index), false);
    return true;
}

// m_watch is set just while PopupMenu runs, so without an open popup this does nothing.
void CCJMenuBar::ClosePopup() {
    if (m_watch != nullptr) {
        m_watch->Cancel();
    }
}

// Pressing Alt arms m_altArmed, and another key pressed before its release disarms it. Alt down, X
// down, Alt up therefore leaves the keyboard where it is, while Alt down, Alt up moves it. The Alt
// press itself is reported as unused, so the caller can pass it on.
bool CCJMenuBar::HandleKey(const wxKeyEvent& key) {
    const wxEventType type = key.GetEventType();
    const int code = key.GetKeyCode();
    if (type == wxEVT_KEY_UP) {
        if (code != WXK_ALT) {
            return false;
        }
        // With Alt up, the underlines stay only if the keyboard is in the bar.
        SetShowMnemonics(m_keyboard);
        if (!m_altArmed) {
            return false;
        }
        // Alt pressed and released alone toggles the keyboard into and out of the bar.
        m_altArmed = false;
        if (m_keyboard) {
            LeaveKeyboard(true);
        } else {
            EnterKeyboard();
        }
        return true;
    }
    if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR_HOOK) {
        return false;
    }
    if (code == WXK_ALT) {
        m_altArmed = !key.ControlDown() && !key.ShiftDown();
        SetShowMnemonics(true);
        return false;
    }
    m_altArmed = false;
    if (code == WXK_F10 && key.GetModifiers() == wxMOD_NONE) {
        if (m_keyboard) {
            LeaveKeyboard(true);
        } else {
            EnterKeyboard();
        }
        return true;
    }
    // The match is exact: Ctrl+Alt, which is how AltGr arrives on Windows, does not open a popup.
    if (key.GetModifiers() == wxMOD_ALT) {
        const int index = FindMnemonic(code);
        if (index < 0) {
            return false;
        }
        RunPopups(index, true);
        return true;
    }
    // Plain keys belong to the bar only in keyboard mode; otherwise they must go on to the page.
    return m_keyboard && key.GetModifiers() == wxMOD_NONE && HandleBarKey(code);
}

int CCJMenuBar::GetHotButton() const {
    return m_hot;
}

int CCJMenuBar::GetOpenPopup() const {
    return m_open;
}

bool CCJMenuBar::IsKeyboardActive() const {
    return m_keyboard;
}

bool CCJMenuBar::AcceptsFocusFromKeyboard() const {
    return false;
}

// GetRight is the last pixel inside the button, hence the + 1: buttons of 56 and 46 pixels end at
// 101 and need a width of 102. A character height of 16 gives 16 + 8 + 4 = 28.
wxSize CCJMenuBar::DoGetBestSize() const {
    const std::vector<wxRect> rects = ButtonRects();
    const int width = rects.empty() ? 0 : rects.back().GetRight() + 1;
    return {width, GetCharHeight() + 2 * kPadY + 4};
}

// The single source of button geometry for painting, hit testing and sizing. The rectangles follow
// the order of m_entries and touch without gaps, starting at 0. They are measured anew on each
// call, so nothing has to be invalidated when the labels change.
std::vector<wxRect> CCJMenuBar::ButtonRects() const {
    std::vector<wxRect> rects;
    const int height = GetClientSize().y;
    int left = 0;
    for (const Entry& entry : m_entries) {
        const int width = GetTextExtent(entry.label).x + 2 * kPadX;
        rects.emplace_back(left, 0, width, height);
        left += width;
    }
    return rects;
}

int CCJMenuBar::ButtonAt(const wxPoint& point) const {
    const std::vector<wxRect> rects = ButtonRects();
    const auto found = std::find_if(rects.begin(), rects.end(),
                                    [&point](const wxRect& rect) { return rect.Contains(point); });
    return found == rects.end() ? -1 : static_cast<int>(found - rects.begin());
}

// Codes from WXK_START up are special keys, not characters, and must not be compared with letters.
// If two titles share an access key, the first one wins.
int CCJMenuBar::FindMnemonic(int keyCode) const {
    if (keyCode <= 0 || keyCode >= WXK_START) {
        return -1;
    }
    const wxChar wanted = wxToupper(static_cast<wxChar>(keyCode));
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [wanted](const Entry& e) {
        return e.mnemonic != 0 && e.mnemonic == wanted;
    });
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

int CCJMenuBar::Neighbour(int index, int step) const {
    const int count = static_cast<int>(m_entries.size());
    if (count == 0) {
        return -1;
    }
    // Adding count before the second % keeps a negative remainder in range: of 3 entries, step -1
    // from 0 gives (-1 + 3) % 3 = 2, and step 1 from 2 gives 0. An index of -1 counts as 0.
    return ((std::max(index, 0) + step) % count + count) % count;
}

// Shows popup `first`, then whichever one is asked for next, and returns when there is none.
// fromKeyboard preselects the first item and makes this a keyboard session, which decides where
// the focus ends up.
void CCJMenuBar::RunPopups(int first, bool fromKeyboard) {
    // A command handler may destroy the bar during PopupMenu, so `self` is tested before a member
    // is touched again.
    const wxWeakRef<CCJMenuBar> self(this);
    if (fromKeyboard && !m_keyboard) {
        wxWindow* focus = FindFocus();
        // The bar must not be remembered as the place to return to. If keyboard mode is already
        // on, EnterKeyboard or an earlier run has stored the right window.
        m_previousFocus = focus == this ? nullptr : focus;
    }
    const bool keyboardSession = m_keyboard || fromKeyboard;
    bool selectFirstItem = fromKeyboard;
    int next = first;
    int last = first;
    m_commandChosen = false;
    while (next >= 0) {
        last = next;
        m_open = next;
        m_hot = next;
        // Cleared for each popup, so that an old request cannot reopen one.
        m_switchTo = -1;
        Refresh();
        // Paints the button as open now, before PopupMenu blocks.
        Update();
        m_accessible->Changed();
        if (m_opening) {
            m_opening(static_cast<size_t>(next), *m_entries[next].menu);
        }
        CPopupMenuWatch::Request request;
        {
            CPopupMenuWatch watch(
                *m_entries[next].menu, next,
                [this](const wxPoint& screen) { return ButtonAt(ScreenToClient(screen)); },
                selectFirstItem);
            // `watch` lives on the stack, so the pointer is reset before the block ends.
            m_watch = &watch;
            const wxRect button = ButtonRects()[next];
            PopupMenu(m_entries[next].menu.get(), button.GetBottomLeft() + wxPoint(0, 1));
            if (!self) {
                return;  // a command closed the window
            }
            m_watch = nullptr;
            request = watch.GetRequest();
        }
        m_open = -1;
        // A popup reached by stepping sideways gets its first item selected, as one opened from
        // the keyboard does.
        selectFirstItem = request.step != 0;
        // A chosen command ends the loop whatever else was asked. Next come the watch's target
        // button, its step to a neighbour, and last m_switchTo, whose -1 also ends the loop.
        if (m_commandChosen) {
            next = -1;
        } else if (request.target >= 0) {
            next = request.target;
        } else if (request.step != 0) {
            next = Neighbour(last, request.step);
        } else {
            next = m_switchTo;
        }
    }
    GiveHelp(wxString(), false);
    if (keyboardSession && !m_commandChosen) {
        // Escape from a popup goes back to the bar, as it came.
        m_keyboard = true;
        m_hot = last;
        SetShowMnemonics(true);
        SetFocus();
    } else {
        LeaveKeyboard(keyboardSession);
        // LeaveKeyboard has cleared the hot button, and the pointer may now rest on another one
        // without a motion event to say so.
        m_hot = ButtonAt(ScreenToClient(wxGetMousePosition()));
    }
    Refresh();
    m_accessible->Changed();
}

// FindItem also looks into submenus. If several popups hold the command, the first one's help is
// used.
wxString CCJMenuBar::HelpFor(int command) const {
    for (const Entry& entry : m_entries) {
        if (const wxMenuItem* item = entry.menu->FindItem(command)) {
            return item->GetHelp();
        }
    }
    return {};
}

// With show false the frame puts back the status text that the help had covered. Under a top-level
// window that is not a wxFrame, nothing happens.
void CCJMenuBar::GiveHelp(const wxString& text, bool show) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        frame->DoGiveHelp(text, show);
    }
}

void CCJMenuBar::SetHot(int index) {
    if (index == m_hot) {
        return;
    }
    m_hot = index;
    Refresh();
    m_accessible->Changed();
}

void CCJMenuBar::EnterKeyboard() {
    if (m_entries.empty()) {
        return;
    }
    // Asked before SetFocus below, after which the answer would be the bar itself.
    wxWindow* focus = FindFocus();
    m_previousFocus = focus == this ? nullptr : focus;
    m_keyboard = true;
    SetHot(0);
    SetShowMnemonics(true);
    SetFocus();
}

void CCJMenuBar::LeaveKeyboard(bool restoreFocus) {
    // Cleared before the focus moves: SetFocus below makes the bar lose it, and OnKillFocus would
    // otherwise come back into this method.
    m_keyboard = false;
    SetHot(-1);
    // SetHot reports nothing when no button was hot, yet the end of keyboard mode must still be
    // announced.
    m_accessible->Changed();
    SetShowMnemonics(false);
    // The weak reference is null if that window has been destroyed meanwhile; the focus then stays
    // where it is.
    if (restoreFocus && m_previousFocus) {
        m_previousFocus->SetFocus();
    }
    m_previousFocus = nullptr;
}

void CCJMenuBar::SetShowMnemonics(bool show) {
    if (show != m_showMnemonics) {
        m_showMnemonics = show;
        Refresh();
    }
}

bool CCJMenuBar::HandleBarKey(int keyCode) {
    switch (keyCode) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            SetHot(Neighbour(m_hot, -1));
            return true;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            SetHot(Neighbour(m_hot, 1));
            return true;
        case WXK_DOWN:
        case WXK_UP:
        case WXK_NUMPAD_DOWN:
        case WXK_NUMPAD_UP:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
        case WXK_SPACE:
            // LoadMenu can clear the hot button while keyboard mode is on. The key still counts as
            // used.
            if (m_hot >= 0) {
                RunPopups(m_hot, true);
            }
            return true;
        case WXK_ESCAPE:
            LeaveKeyboard(true);
            return true;
        default:
            break;
    }
    // Inside the bar an access key works without Alt.
    const int index = FindMnemonic(keyCode);
    if (index < 0) {
        return false;
    }
    RunPopups(index, true);
    return true;
}

void CCJMenuBar::ContentChanged() {
    // The best size is cached, so it must be dropped before GetBestSize is asked for the new one.
    InvalidateBestSize();
    SetSize(GetBestSize());
    Refresh();
    if (m_accessible != nullptr) {
        m_accessible->Changed();
    }
}

// Walks submenus recursively. An item that opens a submenu gets no image itself, and neither do
// check or radio items.
void CCJMenuBar::ApplyImages(wxMenu& menu, const std::map<int, wxBitmap>& images) {
    for (size_t position = 0; position < menu.GetMenuItemCount(); ++position) {
        wxMenuItem* item = menu.FindItemByPosition(position);
        if (wxMenu* submenu = item->GetSubMenu()) {
            ApplyImages(*submenu, images);
            continue;
        }
        const auto image = images.find(item->GetId());
        if (image == images.end() || item->GetKind() != wxITEM_NORMAL) {
            continue;
        }
        // The toolkit makes an item's picture when the item goes into the menu.
        menu.Remove(item);
        item->SetBitmap(image->second);
        // Remove detaches the item without deleting it; putting it back at the same position keeps
        // the menu's order and the loop's index valid.
        menu.Insert(position, item);
        ShowMenuItemImage(*item);
    }
}

void CCJMenuBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintBandBackground(dc, *this, m_band, GetClientRect());
    dc.SetFont(GetFont());
    wxRendererNative& renderer = wxRendererNative::Get();
    const ThemeColours& colours = ThemeColours::Current();
    const std::vector<wxRect> rects = ButtonRects();
    for (size_t index = 0; index < m_entries.size(); ++index) {
        const Entry& entry = m_entries[index];
        // Leaves one pixel of the band visible above and below the button.
        const wxRect rect = rects[index].Deflate(0, 1);
        const bool open = static_cast<int>(index) == m_open;
        const bool hot = static_cast<int>(index) == m_hot;
        wxColour ink = colours.text;
        // The open popup's button is usually hot as well, so the open look is tested first.
        if (open) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(colours.openGround));
            dc.DrawRoundedRectangle(rect, 3);
            ink = colours.openText;
        } else if (hot) {
            renderer.DrawPushButton(this, dc, rect, wxCONTROL_CURRENT);
            ink = colours.buttonText;
        }
        dc.SetTextForeground(ink);
        // An index of -1 draws the label without an underline.
        dc.DrawLabel(entry.label, rect, wxALIGN_CENTER, m_showMnemonics ? entry.accelIndex : -1);
    }
}

void CCJMenuBar::OnLeftDown(wxMouseEvent& event) {
    const int index = ButtonAt(event.GetPosition());
    if (index < 0) {
        return;
    }
    // Ends keyboard mode first; otherwise RunPopups would treat the click as a keyboard session
    // and return to the bar afterwards.
    if (m_keyboard) {
        LeaveKeyboard(true);
    }
    RunPopups(index, false);
}

void CCJMenuBar::OnMotion(wxMouseEvent& event) {
    const int index = ButtonAt(event.GetPosition());
    // In keyboard mode the pointer can move the hot button but not clear it, so the arrow keys
    // keep their starting point.
    if (!m_keyboard || index >= 0) {
        SetHot(index);
    }
}

void CCJMenuBar::OnLeave(wxMouseEvent&) {
    // With a popup open the pointer leaves the bar to reach the menu, and the button must stay
    // hot.
    if (!m_keyboard && m_open < 0) {
        SetHot(-1);
    }
}

void CCJMenuBar::OnKey(wxKeyEvent& event) {
    if (!HandleKey(event)) {
        event.Skip();
    }
}

void CCJMenuBar::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // While a popup is open, RunPopups settles the keyboard mode afterwards. Here the focus has
    // already gone elsewhere, so it is not pulled back.
    if (m_keyboard && m_open < 0) {
        LeaveKeyboard(false);
    }
}

void CCJMenuBar::OnMenuHighlight(wxMenuEvent& event) {
    const int command = event.GetMenuId();
    // A negative id stands for no command, so the help text is blanked.
    GiveHelp(command >= 0 ? HelpFor(command) : wxString(), true);
}

void CCJMenuBar::OnMenuCommand(wxCommandEvent& event) {
    // Tells RunPopups to stop and not return to the bar; Skip lets the command travel on to the
    // frame.
    m_commandChosen = true;
    event.Skip();
}
