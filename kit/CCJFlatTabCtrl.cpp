/*
 * Draws a strip of slanted, overlapping tabs and reports what the user does with them to its event
 * handler. Create has to succeed before tabs are added, since changes are passed to the
 * accessibility object it makes. Positions are not stored but added up from text widths, client
 * height and the first visible tab, so adding, removing or renaming a tab and resizing clamp the
 * scrolling before repainting. Choices by click, wheel or keyboard go through SelectByUser, which
 * asks the handler first, while SetCurSel selects without any notification. The selected tab and
 * the keyboard's tab are separate indices.
 */
#include "kit/CCJFlatTabCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>

#include <algorithm>

#include "kit/KitWindowId.h"
#include "kit/TabStripAccessible.h"
#include "kit/ThemeColours.h"

namespace {

constexpr int kMaxTextWidth = 150;
constexpr int kMargin = 2;
constexpr int kScrollButtonWidth = 16;
constexpr int kScrollGap = 2;

}  // namespace

CCJFlatTabCtrl::CCJFlatTabCtrl() = default;

CCJFlatTabCtrl::~CCJFlatTabCtrl() = default;

bool CCJFlatTabCtrl::Create(wxWindow* parent, wxWindowID id, long tabStyle) {
    // The wxAutoBufferedPaintDC in OnPaint requires this style; it also keeps the toolkit from
    // erasing the background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, CreationId(id), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    // The window is made under CreationId(id) and takes the caller's id only here; notifications
    // carry this one.
    SetId(id);
    m_tabStyle = tabStyle;
    Bind(wxEVT_PAINT, &CCJFlatTabCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCJFlatTabCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CCJFlatTabCtrl::OnLeftDoubleClick, this);
    Bind(wxEVT_MIDDLE_UP, &CCJFlatTabCtrl::OnMiddleUp, this);
    Bind(wxEVT_MOTION, &CCJFlatTabCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CCJFlatTabCtrl::OnLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &CCJFlatTabCtrl::OnWheel, this);
    Bind(wxEVT_SIZE, &CCJFlatTabCtrl::OnSize, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        ForgetTextWidths();
    });
    Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
        event.Skip();
        ForgetTextWidths();
    });
    // The frame's pane keys give it the keyboard; Tab passes it by.
    SetCanFocus(true);
    Bind(wxEVT_KEY_DOWN, &CCJFlatTabCtrl::OnKey, this);
    Bind(wxEVT_SET_FOCUS, &CCJFlatTabCtrl::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CCJFlatTabCtrl::OnFocus, this);
    m_accessible = std::make_unique<CTabStripAccessible>(*this);
    return true;
}

bool CCJFlatTabCtrl::SetFont(const wxFont& font) {
    ForgetTextWidths();
    return wxControl::SetFont(font);
}

int CCJFlatTabCtrl::InsertItem(int index, const wxString& text, void* data) {
    if (index < 0 || index > GetItemCount()) {
        return -1;
    }
    // The tab's id comes from a counter, not from its position, so it still names the same tab
    // after others are removed.
    m_items.push_back({text, text, data, ++m_lastId});
    // With nothing selected, the first tab becomes the selected one, without a notification.
    if (m_selected < 0) {
        m_selected = 0;
    }
    ClampScroll();
    Changed();
    return GetItemCount() - 1;
}

// Removes a tab and settles the selection. The tab is already gone when the handler is asked. If
// it was the selected one, its index now means the right-hand neighbour, or the new last tab when
// there is none: with three tabs and the last selected, deleting it moves m_selected from 2 to 1.
// Emptying the strip gives -1. A refusal keeps the index if it is still a tab's, else nothing is
// selected.
bool CCJFlatTabCtrl::DeleteItem(int index) {
    if (!IsItem(index)) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    if (index < m_selected) {
        --m_selected;  // the same tab stays selected
    }
    // Keeps the keyboard on its tab, or moves it to the new last one if the last was removed; -1
    // stays -1.
    if (index < m_keyboardItem || m_keyboardItem >= GetItemCount()) {
        --m_keyboardItem;
    }
    // The indices have shifted, so the hover mark and its tooltip could belong to another tab.
    SetHover(-1);
    const bool allowed = Notify(EVT_TCN_SELCHANGING);
    if (allowed) {
        m_selected = std::min(m_selected, GetItemCount() - 1);
    } else if (!IsItem(m_selected)) {
        m_selected = -1;
    }
    ClampScroll();
    EnsureVisible(m_selected);
    Changed();
    // Sent last, so the handler sees the final selection and scroll position. It is sent even when
    // the deleted tab was not the selected one.
    if (allowed) {
        Notify(EVT_TCN_SELCHANGE);
    }
    return true;
}

int CCJFlatTabCtrl::GetItemCount() const {
    return static_cast<int>(m_items.size());
}

int CCJFlatTabCtrl::GetCurSel() const {
    return m_selected;
}

int CCJFlatTabCtrl::SetCurSel(int index) {
    if (!IsItem(index)) {
        return -1;
    }
    const int previous = m_selected;
    m_selected = index;
    EnsureVisible(index);
    Changed();
    return previous;
}

bool CCJFlatTabCtrl::SetItemTextByData(void* data, const wxString& text) {
    const int index = FindData(data);
    if (index < 0) {
        return false;
    }
    m_items[index].text = text;
    m_items[index].tip = text;
    // With -1, TextWidth measures the new text at its next call.
    m_items[index].textWidth = -1;
    if (index == m_hover && (m_tabStyle & TCS_TOOLTIPS)) {
        SetToolTip(text);
    }
    ClampScroll();
    Changed();
    return true;
}

bool CCJFlatTabCtrl::SelectItemByData(void* data) {
    const int index = FindData(data);
    if (index < 0) {
        return false;
    }
    SetCurSel(index);
    return true;
}

wxString CCJFlatTabCtrl::GetItemText(int index) const {
    return IsItem(index) ? m_items[index].text : wxString();
}

wxString CCJFlatTabCtrl::GetItemTip(int index) const {
    return IsItem(index) ? m_items[index].tip : wxString();
}

void* CCJFlatTabCtrl::GetItemData(int index) const {
    return IsItem(index) ? m_items[index].data : nullptr;
}

std::uintptr_t CCJFlatTabCtrl::GetItemId(int index) const {
    return IsItem(index) ? m_items[index].id : 0;
}

int CCJFlatTabCtrl::GetFocusedItem() const {
    return HasFocus() ? KeyboardItem() : -1;
}

// True says only that index is a tab; the handler may still have refused the selection.
bool CCJFlatTabCtrl::Click(int index) {
    if (!IsItem(index)) {
        return false;
    }
    if (index != m_selected) {
        SelectByUser(index);
    }
    return true;
}

// Sends the same notification as a middle click, with the tab's index as its int. This method
// removes nothing itself; that is left to the handler.
bool CCJFlatTabCtrl::AskToClose(int index) {
    if (!IsItem(index)) {
        return false;
    }
    wxNotifyEvent notify(EVT_TCN_MIDDLECLICK, GetId());
    notify.SetEventObject(this);
    notify.SetInt(index);
    GetEventHandler()->ProcessEvent(notify);
    return true;
}

int CCJFlatTabCtrl::ItemWidth(int index) const {
    if (!IsItem(index)) {
        return 0;
    }
    // The text plus room for the slants: at a height of 20, a text of 60 makes a tab of 60 + 30 =
    // 90.
    return TextWidth(m_items[index]) + 3 * GetClientSize().y / 2;
}

int CCJFlatTabCtrl::TextWidth(const Item& item) const {
    // Measured once: the tabs' places add up every width before them, for hundreds of tabs.
    if (item.textWidth < 0) {
        item.textWidth = std::min(GetTextExtent(item.text).x, kMaxTextWidth);
    }
    return item.textWidth;
}

void CCJFlatTabCtrl::ForgetTextWidths() {
    for (const Item& item : m_items) {
        item.textWidth = -1;
    }
}

wxRect CCJFlatTabCtrl::GetItemRect(int index) const {
    if (!IsItem(index)) {
        return {};
    }
    return {UnscrolledLeft(index) - ScrollOffset(), 0, ItemWidth(index), GetClientSize().y};
}

wxRect CCJFlatTabCtrl::GetItemTextRect(int index) const {
    if (!IsItem(index)) {
        return {};
    }
    const wxRect rect = GetItemRect(index);
    const wxSize extent = GetTextExtent(m_items[index].text);
    const int width = std::min(extent.x, kMaxTextWidth);
    return {rect.x + (rect.width - width) / 2, (rect.height - extent.y) / 2, width, extent.y};
}

int CCJFlatTabCtrl::ItemAt(const wxPoint& point) const {
    // Points over the scroll buttons and the gap before them hit no tab.
    if (point.x < 0 || point.x >= TabAreaWidth()) {
        return -1;
    }
    // The selected tab lies on top, then each tab over its right-hand neighbour.
    if (TabContains(m_selected, point)) {
        return m_selected;
    }
    for (int index = 0; index < GetItemCount(); ++index) {
        if (TabContains(index, point)) {
            return index;
        }
    }
    return -1;
}

// Compares with the full client width, not TabAreaWidth, which itself calls this method.
bool CCJFlatTabCtrl::HasScrollButtons() const {
    return (m_tabStyle & TCS_SCROLLBUTTONS) && StripExtent() > GetClientSize().x;
}

bool CCJFlatTabCtrl::AcceptsFocusFromKeyboard() const {
    return false;
}

wxSize CCJFlatTabCtrl::DoGetBestSize() const {
    const int height = GetCharHeight() + 8;
    return {std::max(StripExtent(), 4 * height), height};
}

bool CCJFlatTabCtrl::IsItem(int index) const {
    return index >= 0 && index < GetItemCount();
}

int CCJFlatTabCtrl::FindData(const void* data) const {
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [data](const Item& item) { return item.data == data; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

int CCJFlatTabCtrl::Slant() const {
    return GetClientSize().y / 2;
}

// Each tab starts one slant before the end of the previous one. At a height of 20 the slant is 10,
// so after a first tab of 90 the second starts at 2 + 90 - 10 = 82.
int CCJFlatTabCtrl::UnscrolledLeft(int index) const {
    int left = kMargin;
    for (int before = 0; before < index; ++before) {
        left += ItemWidth(before) - Slant();
    }
    return left;
}

int CCJFlatTabCtrl::StripExtent() const {
    if (m_items.empty()) {
        return 0;
    }
    const int last = GetItemCount() - 1;
    return UnscrolledLeft(last) + ItemWidth(last) + kMargin;
}

// With scroll buttons, a client width of 300 leaves 300 - 32 - 2 = 266 for tabs.
int CCJFlatTabCtrl::TabAreaWidth() const {
    const int width = GetClientSize().x;
    return HasScrollButtons() ? std::max(width - 2 * kScrollButtonWidth - kScrollGap, 0) : width;
}

// Subtracting this puts the first visible tab at kMargin, where tab 0 lies when nothing is
// scrolled.
int CCJFlatTabCtrl::ScrollOffset() const {
    return UnscrolledLeft(m_firstVisible) - kMargin;
}

wxRect CCJFlatTabCtrl::ScrollButtonRect(Arrow arrow) const {
    const wxSize size = GetClientSize();
    const int right = arrow == Arrow::Left ? size.x - kScrollButtonWidth : size.x;
    return {right - kScrollButtonWidth, 1, kScrollButtonWidth, std::max(size.y - 2, 0)};
}

bool CCJFlatTabCtrl::CanScroll(Arrow arrow) const {
    if (!HasScrollButtons()) {
        return false;
    }
    if (arrow == Arrow::Left) {
        return m_firstVisible > 0;
    }
    // Scrolling right ends when the rest of the strip fits: an extent of 600 scrolled by 400
    // leaves 200, less than an area of 266.
    return m_firstVisible < GetItemCount() - 1 && StripExtent() - ScrollOffset() > TabAreaWidth();
}

void CCJFlatTabCtrl::ScrollBy(Arrow arrow) {
    if (!CanScroll(arrow)) {
        return;
    }
    m_firstVisible += arrow == Arrow::Left ? -1 : 1;
    Changed();
}

// After a change in tabs or size, m_firstVisible may lie past the end or leave a gap on the right;
// this pulls it back. Without scroll buttons it returns to 0, since the user would have no arrows
// to scroll back with.
void CCJFlatTabCtrl::ClampScroll() {
    if (!HasScrollButtons()) {
        m_firstVisible = 0;
        return;
    }
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(GetItemCount() - 1, 0));
    // Do not leave room on the right that the tabs scrolled out on the left could fill.
    while (m_firstVisible > 0 &&
           StripExtent() - (UnscrolledLeft(m_firstVisible - 1) - kMargin) <= TabAreaWidth()) {
        --m_firstVisible;
    }
}

void CCJFlatTabCtrl::EnsureVisible(int index) {
    if (!IsItem(index) || !HasScrollButtons()) {
        return;
    }
    m_firstVisible = std::min(m_firstVisible, index);
    // GetItemRect depends on m_firstVisible, so the tab moves left with each step. Stopping at
    // index ends the loop even for a tab wider than the area.
    while (m_firstVisible < index && GetItemRect(index).GetRight() >= TabAreaWidth()) {
        ++m_firstVisible;
    }
}

bool CCJFlatTabCtrl::TabContains(int index, const wxPoint& point) const {
    if (!IsItem(index)) {
        return false;
    }
    const wxRect rect = GetItemRect(index);
    if (point.y < 0 || point.y >= rect.height) {
        return false;
    }
    // The tab narrows from its top edge down to its bottom edge.
    const int inset = rect.height > 0 ? Slant() * point.y / rect.height : 0;
    // Halfway down a tab 20 high, the inset is 10 * 10 / 20 = 5 on either side.
    return point.x >= rect.x + inset && point.x <= rect.GetRight() - inset;
}

// True unless the handler vetoed the event; an event nobody handles counts as allowed.
bool CCJFlatTabCtrl::Notify(wxEventType type) {
    wxNotifyEvent event(type, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

void CCJFlatTabCtrl::SelectByUser(int index) {
    // The index is checked again after the notification, because the handler may have removed
    // tabs.
    if (!Notify(EVT_TCN_SELCHANGING) || !IsItem(index)) {
        return;
    }
    m_selected = index;
    EnsureVisible(index);
    Changed();
    Notify(EVT_TCN_SELCHANGE);
}

void CCJFlatTabCtrl::SetHover(int index) {
    // Mouse motion calls this for each event; without the check the strip would repaint every
    // time.
    if (index == m_hover) {
        return;
    }
    m_hover = index;
    Refresh();
    if (m_tabStyle & TCS_TOOLTIPS) {
        if (IsItem(index)) {
            SetToolTip(m_items[index].tip);
        } else {
            UnsetToolTip();
        }
    }
}

int CCJFlatTabCtrl::KeyboardItem() const {
    // The keyboard starts on the selected tab.
    return IsItem(m_keyboardItem) ? m_keyboardItem : m_selected;
}

// An index outside the strip is ignored, which is what stops the arrow keys at both ends.
void CCJFlatTabCtrl::SetKeyboardItem(int index) {
    if (!IsItem(index) || index == KeyboardItem()) {
        return;
    }
    m_keyboardItem = index;
    EnsureVisible(index);
    Changed();
}

void CCJFlatTabCtrl::Changed() {
    Refresh();
    m_accessible->Changed();
}

void CCJFlatTabCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const ThemeColours& colours = ThemeColours::Current();
    dc.SetBackground(wxBrush(colours.tabsGround));
    dc.Clear();
    dc.SetFont(GetFont());
    {
        wxDCClipper clip(dc, wxRect(0, 0, TabAreaWidth(), size.y));
        // From right to left, so that each tab covers its right-hand neighbour's edge, matching
        // how ItemAt settles overlaps.
        for (int index = GetItemCount() - 1; index >= 0; --index) {
            if (index != m_selected) {
                PaintTab(dc, index);
            }
        }
        // The edge of the page above; the selected tab opens into it.
        dc.SetPen(wxPen(colours.tabBorder));
        dc.DrawLine(0, 0, size.x, 0);
        // Painted last, so its fill covers the edge line along its top.
        PaintTab(dc, m_selected);
    }
    if (HasScrollButtons()) {
        PaintScrollButton(dc, Arrow::Left);
        PaintScrollButton(dc, Arrow::Right);
    }
}

void CCJFlatTabCtrl::PaintTab(wxDC& dc, int index) const {
    if (!IsItem(index)) {
        return;
    }
    const wxRect rect = GetItemRect(index);
    const int s = Slant();
    const int bottom = rect.GetBottom();
    const wxPoint outline[] = {
        {rect.x, 0}, {rect.x + s, bottom}, {rect.GetRight() - s, bottom}, {rect.GetRight(), 0}};
    const bool selected = index == m_selected;
    const ThemeColours& colours = ThemeColours::Current();
    wxColour fill = index == m_hover ? colours.tabHoverGround : colours.tabsGround;
    if (selected) {
        fill = colours.tabSelectedGround;
    }
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawPolygon(4, outline);
    dc.SetPen(wxPen(colours.tabBorder));
    // Four points joined by three lines leave the top side open; the polygon above only fills.
    dc.DrawLines(4, outline);

    const wxString text =
        wxControl::Ellipsize(m_items[index].text, dc, wxELLIPSIZE_END, kMaxTextWidth);
    const wxSize extent = dc.GetTextExtent(text);
    dc.SetTextForeground(selected ? colours.tabSelectedText : colours.tabText);
    const wxPoint at(rect.x + (rect.width - extent.x) / 2, (rect.height - extent.y) / 2);
    dc.DrawText(text, at);
    if (index == GetFocusedItem()) {
        wxRendererNative::Get().DrawFocusRect(const_cast<CCJFlatTabCtrl*>(this), dc,
                                              wxRect(at, extent).Inflate(2, 1), wxCONTROL_FOCUSED);
    }
}

void CCJFlatTabCtrl::PaintScrollButton(wxDC& dc, Arrow arrow) {
    const wxRect rect = ScrollButtonRect(arrow);
    const bool enabled = CanScroll(arrow);
    wxRendererNative::Get().DrawPushButton(this, dc, rect,
                                           enabled ? 0 : static_cast<int>(wxCONTROL_DISABLED));
    const wxPoint centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    // The sign turns the triangle: for Left the base is at centre.x + 2 and the point at centre.x
    // - 2.
    const int tip = arrow == Arrow::Left ? -2 : 2;
    const wxPoint triangle[] = {
        {centre.x - tip, centre.y - 4}, {centre.x - tip, centre.y + 4}, {centre.x + tip, centre.y}};
    const ThemeColours& colours = ThemeColours::Current();
    const wxColour& ink = enabled ? colours.buttonText : colours.disabledText;
    dc.SetPen(wxPen(ink));
    dc.SetBrush(wxBrush(ink));
    dc.DrawPolygon(3, triangle);
}

void CCJFlatTabCtrl::OnLeftDown(wxMouseEvent& event) {
    const wxPoint point = event.GetPosition();
    for (const Arrow arrow : {Arrow::Left, Arrow::Right}) {
        if (HasScrollButtons() && ScrollButtonRect(arrow).Contains(point)) {
            ScrollBy(arrow);
            return;
        }
    }
    const int index = ItemAt(point);
    if (index >= 0 && index != m_selected) {
        SelectByUser(index);
    }
}

void CCJFlatTabCtrl::OnLeftDoubleClick(wxMouseEvent& event) {
    const wxPoint point = event.GetPosition();
    const bool onArrow = HasScrollButtons() && (ScrollButtonRect(Arrow::Left).Contains(point) ||
                                                ScrollButtonRect(Arrow::Right).Contains(point));
    // The second press of a fast pair arrives as a double-click, so it is handled as a plain
    // press; quick clicks on an arrow thus scroll each time.
    if (onArrow || ItemAt(point) >= 0) {
        OnLeftDown(event);
        return;
    }
    Notify(EVT_TCN_EMPTYDBLCLICK);
}

void CCJFlatTabCtrl::OnMiddleUp(wxMouseEvent& event) {
    const int index = ItemAt(event.GetPosition());
    if (index < 0) {
        return;
    }
    wxNotifyEvent notify(EVT_TCN_MIDDLECLICK, GetId());
    notify.SetEventObject(this);
    notify.SetInt(index);
    GetEventHandler()->ProcessEvent(notify);
}

void CCJFlatTabCtrl::OnMotion(wxMouseEvent& event) {
    SetHover(ItemAt(event.GetPosition()));
}

void CCJFlatTabCtrl::OnLeave(wxMouseEvent&) {
    SetHover(-1);
}

void CCJFlatTabCtrl::OnWheel(wxMouseEvent& event) {
    // Up selects the tab to the left, down the one to the right; the ends stay put.
    const int index = m_selected + (event.GetWheelRotation() > 0 ? -1 : 1);
    // One event moves by one tab however far the wheel turned; a rotation of 0 does nothing.
    if (event.GetWheelRotation() != 0 && IsItem(index)) {
        SelectByUser(index);
    }
}

void CCJFlatTabCtrl::OnSize(wxSizeEvent& event) {
    ClampScroll();
    EnsureVisible(m_selected);
    Refresh();
    event.Skip();
}

void CCJFlatTabCtrl::OnKey(wxKeyEvent& event) {
    // Any modifier turns the key into WXK_NONE and so reaches the default, leaving shortcuts such
    // as Ctrl+Left to others.
    switch (event.GetModifiers() == wxMOD_NONE ? event.GetKeyCode() : WXK_NONE) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            // Arrows move only the keyboard's tab; Space or Enter selects it.
            SetKeyboardItem(KeyboardItem() - 1);
            return;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            SetKeyboardItem(KeyboardItem() + 1);
            return;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            SetKeyboardItem(0);
            return;
        case WXK_END:
        case WXK_NUMPAD_END:
            SetKeyboardItem(GetItemCount() - 1);
            return;
        case WXK_SPACE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Click(KeyboardItem());
            return;
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            AskToClose(KeyboardItem());
            return;
        case WXK_ESCAPE:
            if (m_previousFocus) {
                m_previousFocus->SetFocus();
            }
            return;
        default:
            event.Skip();
    }
}

void CCJFlatTabCtrl::OnFocus(wxFocusEvent& event) {
    event.Skip();
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        // For this event GetWindow is the window that loses the focus, and it may be null. Escape
        // gives the focus back to it.
        m_previousFocus = event.GetWindow();
        EnsureVisible(KeyboardItem());
    } else {
        // With -1, the next visit starts on the selected tab again.
        m_keyboardItem = -1;
    }
    Changed();
}
