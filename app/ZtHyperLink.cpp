/*
 * Shows a text as a link and opens its target by click or Space through an opener that can be
 * replaced. Create makes a new control and Attach puts one in the place of an existing window;
 * both build the window in CreateLinkWindow and finish it in TakeOverWindow. The mouse and focus
 * handlers keep the hover and focus flags, a successful opening sets the visited one, and
 * CurrentTextColour chooses the colour from them at the next paint. While LINK_FIT_TEXT is set,
 * FitToText sizes the window to its label.
 */
#include "app/ZtHyperLink.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

namespace {

// Both the URL forms ("http:", "mailto:") and plain paths, which it opens as file URLs.
bool OpenWithDesktop(const wxString& target) {
    // A failure only beeps: keep the launcher's own error message from popping up.
    const wxLogNull quiet;
    return wxLaunchDefaultBrowser(target);
}

constexpr long kAlignmentStyles =
    wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;

}  // namespace

wxIMPLEMENT_CLASS(CZtHyperLink, wxControl);

// Shared by the links and empty until one needs it, as a cursor cannot be made before the toolkit
// runs.
wxCursor CZtHyperLink::handCursor;

// There is no window yet: target and style may be set now, and Create or Attach applies them
// later.
CZtHyperLink::CZtHyperLink() : opener(OpenWithDesktop) {
    Bind(wxEVT_PAINT, &CZtHyperLink::OnPaint, this);
    Bind(wxEVT_MOTION, &CZtHyperLink::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &CZtHyperLink::OnLeftUp, this);
    Bind(wxEVT_SET_FOCUS, &CZtHyperLink::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CZtHyperLink::OnKillFocus, this);
    Bind(wxEVT_KEY_DOWN, &CZtHyperLink::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CZtHyperLink::OnLeftDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CZtHyperLink::OnCaptureLost, this);
}

CZtHyperLink::~CZtHyperLink() {
    // The toolkit does not allow a window to be destroyed while it holds the mouse.
    if (HasCapture()) {
        ReleaseMouse();
    }
}

bool CZtHyperLink::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
    if (!CreateLinkWindow(parent, id, label, pos, size, style, name)) {
        return false;
    }
    TakeOverWindow();
    return true;
}

bool CZtHyperLink::Attach(wxWindow* existing) {
    // A control gets a window only once, so a link that has one already refuses.
    if (existing == nullptr || GetHandle() != nullptr) {
        return false;
    }
    // The old window is left alone until the new one exists, so a failure here leaves the parent's
    // controls as they were.
    if (!CreateLinkWindow(existing->GetParent(), existing->GetId(), existing->GetLabel(),
                          existing->GetPosition(), existing->GetSize(),
                          existing->GetWindowStyle() & kAlignmentStyles, existing->GetName())) {
        return false;
    }
    SetFont(existing->GetFont());
    // The tab position is taken from the old window, so this must come before it is destroyed.
    MoveAfterInTabOrder(existing);
    existing->Destroy();
    TakeOverWindow();
    return true;
}

bool CZtHyperLink::CreateLinkWindow(wxWindow* parent, wxWindowID id, const wxString& label,
                                    const wxPoint& pos, const wxSize& size, long style,
                                    const wxString& name) {
    if (parent == nullptr ||
        !wxControl::Create(parent, id, pos, size,
                           (style & kAlignmentStyles) | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                           wxDefaultValidator, name)) {
        return false;
    }
    // Focusable by a click although Tab passes it by.
    SetCanFocus(true);
    SetLabel(label);
    // Not SetInitialSize: that would make the size a minimum and stop FitToText shrinking it.
    wxSize initial = size;
    // Fills in only the sides given as -1: a size of (200, -1) with a best size of (80, 16)
    // becomes (200, 16).
    initial.SetDefaults(GetBestSize());
    SetSize(initial);
    return true;
}

void CZtHyperLink::TakeOverWindow() {
    // A target set before the window was made wins; otherwise the label serves as target. The
    // reverse holds below: an empty label shows the target.
    if (target.empty()) {
        target = GetLabel();
    }
    if (GetLabel().empty()) {
        SetLabel(target);
    }
    // Set before fitting, since the text is measured in this font.
    SetFont(FontForStyle(GetFont()));
    FitToText();
    if ((linkStyle & LINK_NO_HAND_CURSOR) == 0) {
        LoadHandCursor();
        if (handCursor.IsOk()) {
            SetCursor(handCursor);
        }
    }
    SetToolTip(target);
}

wxFont CZtHyperLink::FontForStyle(const wxFont& base) const {
    wxFont font = base;
    font.SetUnderlined((linkStyle & LINK_UNDERLINE) != 0);
    return font;
}

void CZtHyperLink::SetTarget(const wxString& newTarget) {
    target = newTarget;
    if (GetHandle() == nullptr) {
        return;
    }
    // The label, and with it the measured text, does not follow the target.
    FitToText();
    SetToolTip(target);
}

bool CZtHyperLink::ChangeStyle(unsigned long remove, unsigned long add, bool applyNow) {
    // A flag both removed and added is refused before anything changes.
    if ((remove & add) != 0) {
        return false;
    }
    linkStyle = (linkStyle & ~remove) | add;
    // The flags are stored even without a window; TakeOverWindow reads them when there is one.
    if (!applyNow || GetHandle() == nullptr) {
        return true;
    }
    if (((remove | add) & LINK_UNDERLINE) != 0) {
        ApplyFont(FontForStyle(GetFont()));
    }
    if ((add & LINK_FIT_TEXT) != 0) {
        FitToText();
    }
    if ((remove & LINK_HOVER_COLOUR) != 0) {
        Refresh();
    }
    return true;
}

void CZtHyperLink::ApplyFont(const wxFont& font) {
    SetFont(font);
    FitToText();
    Refresh();
}

void CZtHyperLink::SetOpener(Opener newOpener) {
    // An empty opener brings the desktop's back, so OpenTarget can call it without a check.
    opener = newOpener ? std::move(newOpener) : Opener(OpenWithDesktop);
}

void CZtHyperLink::OpenTarget() {
    // On failure the link keeps its unvisited colour.
    if (!opener(target)) {
        wxBell();
        return;
    }
    visited = true;
    Refresh();
}

void CZtHyperLink::FitToText() {
    if ((linkStyle & LINK_FIT_TEXT) == 0 || GetHandle() == nullptr) {
        return;
    }
    wxRect rect = GetRect();
    // What the borders take up; added back at the end so that the client area, not the outer size,
    // fits the text.
    const wxSize frame = rect.GetSize() - GetClientSize();
    const wxSize text = DoGetBestClientSize();
    const long style = GetWindowStyle();
    if ((style & wxALIGN_CENTRE_VERTICAL) != 0) {
        // Deflate takes the amount off both sides: height 40 with text 16 loses 12 above and
        // below. A text taller than the window gives a negative amount and grows it about its
        // centre.
        rect.Deflate(0, (rect.height - text.y) / 2);
    } else {
        rect.height = text.y;
    }
    if ((style & wxALIGN_CENTRE_HORIZONTAL) != 0) {
        rect.Deflate((rect.width - text.x) / 2, 0);
    } else if ((style & wxALIGN_RIGHT) != 0) {
        // GetRight is the last pixel inside, hence the + 1. With x 10, width 100 and text 60, x
        // becomes 109 + 1 - 60 = 50, and the right edge stays in place.
        rect.x = rect.GetRight() + 1 - text.x;
        rect.width = text.x;
    } else {
        rect.width = text.x;
    }
    rect.SetSize(rect.GetSize() + frame);
    SetSize(rect);
    Refresh();
}

void CZtHyperLink::LoadHandCursor() {
    if (!handCursor.IsOk()) {
        handCursor = wxCursor(wxCURSOR_HAND);
    }
}

wxColour CZtHyperLink::CurrentTextColour() const {
    // Hovering goes before focus, and focus before visited.
    if (hovering && (linkStyle & LINK_HOVER_COLOUR) != 0) {
        return HoverColour();
    }
    if (focused && (linkStyle & LINK_NO_FOCUS_COLOUR) == 0) {
        return FocusColour();
    }
    return visited ? VisitedColour() : LinkColour();
}

wxSize CZtHyperLink::DoGetBestClientSize() const {
    // The same text OnPaint draws, without shortcut marks, so the size matches what is shown.
    const wxSize text = GetTextExtent(GetLabelText());
    // An empty text still takes a line, so the link keeps a place to be clicked.
    return {text.x, std::max(text.y, GetCharHeight())};
}

void CZtHyperLink::OnPaint(wxPaintEvent& event) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(CurrentTextColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Without LINK_FIT_TEXT the window can be larger than its text, so the alignment is applied
    // here as well.
    const long style = GetWindowStyle();
    const int vertical =
        (style & wxALIGN_CENTRE_VERTICAL) != 0 ? wxALIGN_CENTRE_VERTICAL : wxALIGN_TOP;
    const int horizontal = (style & wxALIGN_CENTRE_HORIZONTAL) != 0 ? wxALIGN_CENTRE_HORIZONTAL
                           : (style & wxALIGN_RIGHT) != 0           ? wxALIGN_RIGHT
                                                                    : wxALIGN_LEFT;
    dc.DrawLabel(GetLabelText(), GetClientRect(), vertical | horizontal);
}

void CZtHyperLink::OnMouseMove(wxMouseEvent& event) {
    // The first move over the link captures the mouse, so that moves outside the window still
    // arrive here; the one that falls outside the client area ends the hover.
    if (!hovering) {
        hovering = true;
        Refresh();
        // OnKillFocus clears the hover flag but keeps the capture, so the link may hold the mouse
        // already.
        if (!HasCapture()) {
            CaptureMouse();
        }
        return;
    }
    if (!GetClientRect().Contains(event.GetPosition())) {
        hovering = false;
        if (HasCapture()) {
            ReleaseMouse();
        }
        Refresh();
    }
}

void CZtHyperLink::OnCaptureLost(wxMouseCaptureLostEvent& event) {
    // The capture is already gone, so there is nothing to release.
    hovering = false;
    Refresh();
}

void CZtHyperLink::OnLeftDown(wxMouseEvent& event) {
    if ((linkStyle & LINK_FOCUS_ON_PRESS) != 0) {
        SetFocus();
    }
    if ((linkStyle & LINK_OPEN_ON_PRESS) != 0) {
        OpenTarget();
    }
    // Set even when the keyboard focus stays elsewhere, because OnLeftUp opens only a link marked
    // as focused.
    focused = true;
}

void CZtHyperLink::OnLeftUp(wxMouseEvent& event) {
    // With LINK_OPEN_ON_PRESS the press has opened the target already; opening here too would do
    // it twice.
    if (focused && (linkStyle & LINK_OPEN_ON_PRESS) == 0) {
        OpenTarget();
    }
}

void CZtHyperLink::OnSetFocus(wxFocusEvent& event) {
    focused = true;
    Refresh();
    event.Skip();
}

void CZtHyperLink::OnKillFocus(wxFocusEvent& event) {
    hovering = false;
    focused = false;
    Refresh();
    event.Skip();
}

void CZtHyperLink::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE) {
        OpenTarget();
        return;
    }
    // Other keys go on to the toolkit, which needs them for moving between controls.
    event.Skip();
}
