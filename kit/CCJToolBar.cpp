/*
 * Draws a toolbar by hand and turns mouse and keyboard input into events for the frame. Buttons
 * and separators share one list of slots, where command 0 means a separator; painting, hit testing
 * and the rectangle getters all compute their geometry from that list, so they agree. Input ends
 * in one of two places: a menu event for a command or a drop-down event for an arrow. Enabled and
 * checked states are not set by callers but asked for through UI update events. Changes to slots
 * or sizes pass through one method that resizes, repaints and notifies the accessible object made
 * in CreateEx.
 */
#include "kit/CCJToolBar.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/renderer.h>
#include <wx/weakref.h>

#include <algorithm>

#include "kit/KitWindowId.h"
#include "kit/ThemeColours.h"
#include "kit/ToolBarAccessible.h"

namespace {

constexpr int kArrowWidth = 14;
constexpr int kSeparatorWidth = 8;
// A 16 x 16 image makes a 23 x 23 button.
const wxSize kButtonPadding{7, 7};

int FlagIf(bool on, int flag) {
    return on ? flag : 0;
}

wxPoint CentreOf(const wxRect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace

CCJToolBar::CCJToolBar() = default;

CCJToolBar::~CCJToolBar() = default;

bool CCJToolBar::CreateEx(wxWindow* parent, wxWindowID id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, CreationId(id), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    SetId(id);
    Bind(wxEVT_PAINT, &CCJToolBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCJToolBar::OnLeftDown, this);
    // The second press of a double click arrives as this event instead of wxEVT_LEFT_DOWN; without
    // it the second of two quick clicks would be lost.
    Bind(wxEVT_LEFT_DCLICK, &CCJToolBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CCJToolBar::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CCJToolBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CCJToolBar::OnLeave, this);
    // The frame's pane keys give it the keyboard; Tab passes it by.
    SetCanFocus(true);
    Bind(wxEVT_KEY_DOWN, &CCJToolBar::OnKey, this);
    Bind(wxEVT_SET_FOCUS, &CCJToolBar::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CCJToolBar::OnFocus, this);
    m_accessible = std::make_unique<CToolBarAccessible>(*this);
    ContentChanged();
    return true;
}

bool CCJToolBar::LoadToolBar(const std::vector<Button>& buttons) {
    m_slots.clear();
    for (const Button& button : buttons) {
        m_slots.push_back({button.command, button.command == 0 ? -1 : button.image});
    }
    // Both hold slot indexes of the old buttons. m_keyboardButton may stay, since KeyboardButton
    // checks it before use.
    m_hot = -1;
    m_pressed = {};
    ContentChanged();
    return true;
}

void CCJToolBar::SetImageList(const wxImageList& images) {
    m_images.clear();
    m_disabledImages.clear();
    for (int index = 0; index < images.GetImageCount(); ++index) {
        m_images.push_back(images.GetBitmap(index));
        // Grows in step with m_images, so ImageFor can index both after one range check.
        m_disabledImages.push_back(m_images.back().ConvertToDisabled());
    }
    // Sizes follow the image list until SetSizes has fixed them.
    if (!m_sizesSet && images.GetImageCount() > 0) {
        m_imageSize = images.GetSize();
        m_buttonSize = m_imageSize + kButtonPadding;
    }
    ContentChanged();
}

void CCJToolBar::SetHotImageList(const wxImageList& images) {
    m_hotImages.clear();
    for (int index = 0; index < images.GetImageCount(); ++index) {
        m_hotImages.push_back(images.GetBitmap(index));
    }
    // Hot images do not affect the layout, so a repaint is enough.
    Refresh();
}

void CCJToolBar::SetSizes(wxSize button, wxSize image) {
    if (button.x <= 0 || button.y <= 0 || image.x <= 0 || image.y <= 0) {
        return;
    }
    m_buttonSize = button;
    m_imageSize = image;
    m_sizesSet = true;
    ContentChanged();
}

bool CCJToolBar::SetButtonInfo(int index, int command, long style, int image) {
    if (index < 0 || index >= GetButtonCount()) {
        return false;
    }
    Slot& slot = m_slots[index];
    slot.command = command;
    slot.style = style;
    slot.image = command == 0 ? -1 : image;
    // A new style can add the arrow and a command of 0 turns the slot into a separator, so the
    // width may change.
    ContentChanged();
    return true;
}

bool CCJToolBar::GetItemRect(int index, wxRect& rect) const {
    if (index < 0 || index >= GetButtonCount()) {
        return false;
    }
    rect = SlotRects()[index];
    return true;
}

bool CCJToolBar::GetArrowRect(int index, wxRect& rect) const {
    if (!IsButton(index) || !HasArrow(m_slots[index])) {
        return false;
    }
    const wxRect button = SlotRects()[index];
    // The last 14 pixels: a 37 pixel button at x 0 has its arrow from 23 to 36, the same border
    // that Locate uses.
    rect = wxRect(button.GetRight() + 1 - kArrowWidth, button.y, kArrowWidth, button.height);
    return true;
}

void CCJToolBar::SetExtendedStyle(long style) {
    m_extendedStyle = style;
    ContentChanged();
}

long CCJToolBar::GetExtendedStyle() const {
    return m_extendedStyle;
}

void CCJToolBar::SetTextProvider(TextProvider promptAndTooltip) {
    m_texts = std::move(promptAndTooltip);
}

void CCJToolBar::SetBandBackground(const wxBitmap& bitmap) {
    m_band = bitmap;
    Refresh();
}

int CCJToolBar::GetButtonCount() const {
    return static_cast<int>(m_slots.size());
}

int CCJToolBar::GetCommandId(int index) const {
    return IsButton(index) ? m_slots[index].command : 0;
}

int CCJToolBar::CommandToIndex(int command) const {
    // 0 marks separators, so it is not a command to look for. Of several slots with one command,
    // the first is found.
    if (command == 0) {
        return -1;
    }
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [command](const Slot& slot) {
        return slot.command == command;
    });
    return found == m_slots.end() ? -1 : static_cast<int>(found - m_slots.begin());
}

bool CCJToolBar::IsButtonEnabled(int index) const {
    return IsButton(index) && m_slots[index].enabled;
}

bool CCJToolBar::IsButtonChecked(int index) const {
    return IsButton(index) && m_slots[index].checked;
}

bool CCJToolBar::HasCheckedState(int index) const {
    return IsButton(index) && m_slots[index].checkable;
}

bool CCJToolBar::HasDropDown(int index) const {
    // The style alone decides here. HasArrow also needs TBSTYLE_EX_DRAWDDARROWS; without that bit
    // a press anywhere on the button raises the drop-down event.
    return IsButton(index) && (m_slots[index].style & TBSTYLE_DROPDOWN) != 0;
}

wxString CCJToolBar::GetButtonTooltip(int index) const {
    return IsButton(index) && m_texts ? m_texts(m_slots[index].command).second : wxString();
}

int CCJToolBar::GetFocusedButton() const {
    return HasFocus() ? KeyboardButton() : -1;
}

bool CCJToolBar::Click(int index) {
    if (!IsButtonEnabled(index)) {
        return false;
    }
    SendCommand(index);
    return true;
}

bool CCJToolBar::DropDown(int index) {
    if (!IsButtonEnabled(index) || !HasDropDown(index)) {
        return false;
    }
    PressArrow(index);
    return true;
}

bool CCJToolBar::AcceptsFocusFromKeyboard() const {
    return false;
}

void CCJToolBar::UpdateWindowUI(long flags) {
    wxControl::UpdateWindowUI(flags);
    bool changed = false;
    for (Slot& slot : m_slots) {
        if (slot.command == 0) {
            continue;
        }
        wxUpdateUIEvent event(slot.command);
        event.SetEventObject(this);
        if (!GetEventHandler()->ProcessEvent(event)) {
            continue;
        }
        if (event.GetSetEnabled() && event.GetEnabled() != slot.enabled) {
            slot.enabled = event.GetEnabled();
            changed = true;
        }
        // The first handler that calls Check makes the button checkable, even with the value it
        // already has, and later updates do not take that back.
        if (event.GetSetChecked() && (event.GetChecked() != slot.checked || !slot.checkable)) {
            slot.checked = event.GetChecked();
            slot.checkable = true;
            changed = true;
        }
    }
    if (changed) {
        Refresh();
        m_accessible->Changed();
    }
}

wxSize CCJToolBar::DoGetBestSize() const {
    int width = 0;
    for (const Slot& slot : m_slots) {
        width += SlotWidth(slot);
    }
    return {width, m_buttonSize.y};
}

bool CCJToolBar::IsButton(int index) const {
    return index >= 0 && index < GetButtonCount() && m_slots[index].command != 0;
}

bool CCJToolBar::HasArrow(const Slot& slot) const {
    return (slot.style & TBSTYLE_DROPDOWN) && (m_extendedStyle & TBSTYLE_EX_DRAWDDARROWS);
}

int CCJToolBar::SlotWidth(const Slot& slot) const {
    if (slot.command == 0) {
        return kSeparatorWidth;
    }
    return m_buttonSize.x + (HasArrow(slot) ? kArrowWidth : 0);
}

std::vector<wxRect> CCJToolBar::SlotRects() const {
    std::vector<wxRect> rects;
    // Centred vertically; a toolbar lower than its buttons starts them at 0 so that their top
    // stays visible.
    const int top = std::max((GetClientSize().y - m_buttonSize.y) / 2, 0);
    int left = 0;
    for (const Slot& slot : m_slots) {
        rects.emplace_back(left, top, SlotWidth(slot), m_buttonSize.y);
        left += rects.back().width;
    }
    return rects;
}

CCJToolBar::Hit CCJToolBar::Locate(const wxPoint& point) const {
    const std::vector<wxRect> rects = SlotRects();
    for (int index = 0; index < GetButtonCount(); ++index) {
        const wxRect& rect = rects[index];
        if (!rect.Contains(point) || !IsButton(index)) {
            continue;
        }
        const bool onArrow = HasArrow(m_slots[index]) && point.x > rect.GetRight() - kArrowWidth;
        return {index, onArrow ? Part::Arrow : Part::Body};
    }
    return {};
}

wxBitmap CCJToolBar::ImageFor(const Slot& slot, bool hot) const {
    const auto image = static_cast<size_t>(slot.image);
    // A separator's -1 or an index past the list gives no bitmap, and PaintButton then leaves the
    // image out.
    if (slot.image < 0 || image >= m_images.size()) {
        return wxNullBitmap;
    }
    if (!slot.enabled) {
        return m_disabledImages[image];
    }
    if (hot && image < m_hotImages.size()) {
        return m_hotImages[image];
    }
    return m_images[image];
}

void CCJToolBar::ContentChanged() {
    // GetBestSize returns a cached value until it is invalidated, hence the order.
    InvalidateBestSize();
    SetSize(GetBestSize());
    Refresh();
    // CreateEx makes the accessible object; content set earlier is reported by the call at its
    // end.
    if (m_accessible != nullptr) {
        m_accessible->Changed();
    }
}

int CCJToolBar::NextEnabled(int from, int step) const {
    // Starts beside `from`, so -1 with step 1 finds the first enabled button and the count with
    // step -1 the last. Separators and disabled buttons are passed over. With none left `from`
    // comes back, so the arrow keys stop at the ends instead of wrapping.
    for (int index = from + step; index >= 0 && index < GetButtonCount(); index += step) {
        if (IsButtonEnabled(index)) {
            return index;
        }
    }
    return from;
}

int CCJToolBar::KeyboardButton() const {
    // The keyboard stays on the button it was on, while that one works.
    return IsButtonEnabled(m_keyboardButton) ? m_keyboardButton : NextEnabled(-1, 1);
}

void CCJToolBar::SetKeyboardButton(int index) {
    if (index == m_keyboardButton) {
        return;
    }
    m_keyboardButton = index;
    Refresh();
    m_accessible->Changed();
}

void CCJToolBar::SetHot(int index) {
    // Motion events come for each small move; help text and tip change only with the button.
    if (index == m_hot) {
        return;
    }
    m_hot = index;
    Refresh();
    const auto [prompt, tooltip] = IsButton(index) && m_texts ? m_texts(m_slots[index].command)
                                                              : std::pair<wxString, wxString>();
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        // For no button the false flag lets the frame restore its earlier status text.
        frame->DoGiveHelp(prompt, IsButton(index));
    }
    if (tooltip.empty()) {
        UnsetToolTip();
    } else {
        SetToolTip(tooltip);
    }
}

void CCJToolBar::PressArrow(int index) {
    m_pressed = {index, HasArrow(m_slots[index]) ? Part::Arrow : Part::Body};
    Refresh();
    // Paints the pressed look now, since a popup menu in the handler would hold up a normal
    // repaint.
    Update();
    wxCommandEvent event(EVT_TBN_DROPDOWN, GetId());
    event.SetInt(m_slots[index].command);
    event.SetEventObject(this);
    // The button's tip would stand over the menu that opens below it.
    UnsetToolTip();
    // Set directly, so the next motion over this button counts as a change in SetHot and brings
    // its tip back.
    m_hot = -1;
    // The handler usually runs a popup menu; the toolbar may be gone when it returns.
    const wxWeakRef<CCJToolBar> self(this);
    ProcessWindowEvent(event);
    if (self) {
        m_pressed = {};
        Refresh();
    }
}

void CCJToolBar::SendCommand(int index) {
    // The command serves as the event id, so a handler for the menu item with that id also serves
    // the button.
    wxCommandEvent event(wxEVT_MENU, m_slots[index].command);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CCJToolBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintBandBackground(dc, *this, m_band, GetClientRect());
    const std::vector<wxRect> rects = SlotRects();
    for (int index = 0; index < GetButtonCount(); ++index) {
        if (IsButton(index)) {
            PaintButton(dc, index, rects[index]);
        } else {
            PaintSeparator(dc, rects[index]);
        }
    }
}

void CCJToolBar::PaintButton(wxDC& dc, int index, const wxRect& rect) {
    const Slot& slot = m_slots[index];
    const bool focused = index == GetFocusedButton();
    // The focused button looks hot too, which gives keyboard users the same highlight.
    const bool hot = (index == m_hot || focused) && slot.enabled;
    // A checked button looks pressed for as long as it is enabled.
    const bool bodyDown = (m_pressed.index == index && m_pressed.part == Part::Body) ||
                          (slot.checked && slot.enabled);
    const bool arrowDown = m_pressed.index == index && m_pressed.part == Part::Arrow;
    wxRect body = rect;
    wxRect arrow;
    if (HasArrow(slot)) {
        body.width -= kArrowWidth;
        arrow = wxRect(body.GetRight() + 1, rect.y, kArrowWidth, rect.height);
    }
    wxRendererNative& renderer = wxRendererNative::Get();
    const int hotFlag = FlagIf(hot, wxCONTROL_CURRENT);
    // An idle button shows no frame. On a split button both parts light up together but are
    // pressed separately.
    if (hot || bodyDown || arrowDown) {
        renderer.DrawPushButton(this, dc, body, hotFlag | FlagIf(bodyDown, wxCONTROL_PRESSED));
        if (!arrow.IsEmpty()) {
            renderer.DrawPushButton(this, dc, arrow,
                                    hotFlag | FlagIf(arrowDown, wxCONTROL_PRESSED));
        }
    }
    const wxBitmap image = ImageFor(slot, hot);
    if (image.IsOk()) {
        // A 16 pixel image in a 23 pixel body starts at 3; while the body is down it moves by 1 to
        // look pushed in.
        wxPoint at(body.x + (body.width - image.GetWidth()) / 2,
                   body.y + (body.height - image.GetHeight()) / 2);
        if (bodyDown) {
            at += wxPoint(1, 1);
        }
        dc.DrawBitmap(image, at, true);
    }
    if (!arrow.IsEmpty()) {
        PaintArrow(dc, arrow, slot.enabled, arrowDown);
    }
    if (focused) {
        renderer.DrawFocusRect(this, dc, wxRect(rect).Deflate(2), wxCONTROL_FOCUSED);
    }
}

void CCJToolBar::PaintArrow(wxDC& dc, const wxRect& rect, bool enabled, bool down) const {
    // The theme's own arrow is drawn too small to read at toolbar size.
    const wxPoint centre = CentreOf(rect) + (down ? wxPoint(1, 1) : wxPoint(0, 0));
    const wxPoint triangle[] = {
        {centre.x - 3, centre.y - 1}, {centre.x + 3, centre.y - 1}, {centre.x, centre.y + 2}};
    const ThemeColours& colours = ThemeColours::Current();
    const wxColour& ink = enabled ? colours.buttonText : colours.disabledText;
    dc.SetPen(wxPen(ink));
    dc.SetBrush(wxBrush(ink));
    dc.DrawPolygon(3, triangle);
}

void CCJToolBar::PaintSeparator(wxDC& dc, const wxRect& rect) const {
    const int x = rect.x + rect.width / 2;
    dc.SetPen(wxPen(ThemeColours::Current().separator));
    // In a slot 23 pixels high the line runs from 3 to 19, as DrawLine leaves out its end point at
    // 20: 3 pixels stay free above and below.
    dc.DrawLine(x, rect.y + 3, x, rect.GetBottom() - 2);
}

void CCJToolBar::OnLeftDown(wxMouseEvent& event) {
    const Hit hit = Locate(event.GetPosition());
    if (!IsButtonEnabled(hit.index)) {
        return;
    }
    const Slot& slot = m_slots[hit.index];
    // Drop-downs act on the press, plain buttons on the release in OnLeftUp. The body of a split
    // button counts as plain.
    if ((slot.style & TBSTYLE_DROPDOWN) && (hit.part == Part::Arrow || !HasArrow(slot))) {
        PressArrow(hit.index);
        return;
    }
    m_pressed = hit;
    Refresh();
}

void CCJToolBar::OnLeftUp(wxMouseEvent& event) {
    // Copied, because the state is cleared before the command runs.
    const Hit pressed = m_pressed;
    m_pressed = {};
    Refresh();
    const Hit released = Locate(event.GetPosition());
    // Letting go over another button cancels the click. Only the index is compared, so a release
    // over the arrow of the same button still counts. The enabled state is tested again because it
    // may have changed since the press.
    if (pressed.part == Part::Body && released.index == pressed.index &&
        IsButtonEnabled(pressed.index)) {
        SendCommand(pressed.index);
    }
}

void CCJToolBar::OnMotion(wxMouseEvent& event) {
    SetHot(Locate(event.GetPosition()).index);
}

void CCJToolBar::OnLeave(wxMouseEvent&) {
    SetHot(-1);
}

void CCJToolBar::OnKey(wxKeyEvent& event) {
    // -1 when no button is enabled; Click and DropDown refuse that, and the arrow keys leave it as
    // it is.
    const int index = KeyboardButton();
    // Other modifiers map to WXK_NONE and reach the default case, so Ctrl+Left, for example, is
    // passed on.
    switch (event.GetModifiers() == wxMOD_NONE || event.GetModifiers() == wxMOD_ALT
                ? event.GetKeyCode()
                : WXK_NONE) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            SetKeyboardButton(NextEnabled(index, -1));
            return;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            SetKeyboardButton(NextEnabled(index, 1));
            return;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            SetKeyboardButton(NextEnabled(-1, 1));
            return;
        case WXK_END:
        case WXK_NUMPAD_END:
            SetKeyboardButton(NextEnabled(GetButtonCount(), -1));
            return;
        case WXK_SPACE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Click(index);
            return;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            DropDown(index);
            return;
        case WXK_ESCAPE:
            // Unset when no window of the program had the focus before; Escape then does nothing.
            if (m_previousFocus) {
                m_previousFocus->SetFocus();
            }
            return;
        default:
            event.Skip();
    }
}

void CCJToolBar::OnFocus(wxFocusEvent& event) {
    event.Skip();
    // For this event GetWindow is the window that lost the focus. The kill event must not record,
    // or Escape would lead to the window the focus went to.
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        m_previousFocus = event.GetWindow();
    }
    Refresh();
    m_accessible->Changed();
}
