/*
 * Covers the screen with the frame, hides its bands and status bar, and later restores them. The
 * menu command goes through Toggle to Enter or Leave, which change the bars first and then ask the
 * toolkit. A change that GTK reports goes to StateChanged, which makes the bars follow unless
 * `asked` shows that a request is still pending. Meanwhile the one-pixel sensor and child focus
 * events call Reveal, and HideUnlessUsed takes the bands away again.
 */
#include "frame/FullScreen.h"

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "platform/DiagLog.h"
#include "platform/DrawnAccessible.h"
#include "res/ResourceIds.h"

namespace {

// The window counts as within itself; a null window, as FindFocus gives when no window here has
// the focus, is within nothing.
bool IsWithin(const wxWindow* window, const wxWindow& ancestor) {
    for (; window != nullptr; window = window->GetParent()) {
        if (window == &ancestor) {
            return true;
        }
    }
    return false;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, FullScreen* self) {
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
        self->StateChanged((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    }
    // FALSE lets the other handlers of this signal run as well.
    return FALSE;
}

}  // namespace

FullScreen::FullScreen(wxFrame& frame, wxWindow& bands) : frame(frame), bands(bands) {
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Toggle(); }, res::ID_FULL_SCREEN);
    frame.Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(IsOn()); },
        res::ID_FULL_SCREEN);
    frame.Bind(wxEVT_CHILD_FOCUS, &FullScreen::OnChildFocus, this);
    frame.Bind(wxEVT_SIZE, &FullScreen::OnSize, this);
    // Not in the frame's sizer: it lies over whatever is at the top.
    sensor = new wxWindow(&frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxBORDER_NONE);
    sensor->Hide();
    platform::SetAccessibleName(*sensor, wxString::FromUTF8("屏幕顶边"));
    sensor->Bind(wxEVT_ENTER_WINDOW, &FullScreen::OnSensorEnter, this);
    // The walk covers the children the bands have now, so the bands must be filled before this
    // object is made.
    WatchLeaving(bands);
    g_signal_connect(frame.GetHandle(), "window-state-event", G_CALLBACK(OnWindowState), this);
}

FullScreen::~FullScreen() {
    // The frame's child windows, the bands and the sensor among them, have gone already.
    g_signal_handlers_disconnect_by_data(frame.GetHandle(), this);
    frame.Unbind(wxEVT_CHILD_FOCUS, &FullScreen::OnChildFocus, this);
    frame.Unbind(wxEVT_SIZE, &FullScreen::OnSize, this);
}

void FullScreen::Toggle() {
    if (IsOn()) {
        Leave();
    } else {
        Enter();
    }
}

void FullScreen::Enter() {
    if (on) {
        return;
    }
    byPage = false;
    // `on` is set before the request goes out, so HoldsPlacement is true from the first step.
    HideBars();
    Ask(true);
}

void FullScreen::HideBars() {
    on = true;
    revealed = false;
    // Remembered for ShowBars: bands that were already hidden stay hidden after full screen.
    bandsWereShown = bands.IsShown();
    bands.Hide();
    // The status bar holds the tab strip: it goes too.
    wxWindow* const status = frame.GetStatusBar();
    statusWasShown = status != nullptr && status->IsShown();
    if (status != nullptr) {
        status->Hide();
    }
    frame.Layout();
    FitSensor();
    Log();
}

void FullScreen::Leave() {
    if (on) {
        // With `on` cleared first, the size events that follow the request find full screen over
        // and keep the sensor hidden.
        ShowBars();
        Ask(false);
    }
}

void FullScreen::ShowBars() {
    on = false;
    byPage = false;
    revealed = false;
    sensor->Hide();
    bands.Show(bandsWereShown);
    if (wxWindow* const status = frame.GetStatusBar()) {
        status->Show(statusWasShown);
    }
    frame.Layout();
    Log();
}

void FullScreen::Ask(bool fullScreen) {
    // Set before the call, so that a state event caused by it already finds the request. The style
    // 0 leaves hiding the bars to this class.
    asked = fullScreen;
    frame.ShowFullScreen(fullScreen, 0);
}

void FullScreen::StateChanged(bool fullScreen) {
    if (asked.has_value()) {
        // After a quick Enter and Leave, `asked` is false: the late report of true differs and is
        // ignored, then the report of false matches and clears it.
        if (*asked == fullScreen) {
            asked.reset();
        }
        return;
    }
    // Nobody here asked: the engine did, for a page, or the window manager ended it. The
    // toolkit is told of the state the window is in already.
    if (fullScreen && !on) {
        // Set before HideBars, which logs it.
        byPage = true;
        HideBars();
        // Not through Ask: the window is in this state already, so `asked` could wait for a report
        // that never comes.
        frame.ShowFullScreen(true, 0);
    } else if (!fullScreen && on) {
        ShowBars();
        frame.ShowFullScreen(false, 0);
    }
}

void FullScreen::Reveal(bool shown) {
    if (!IsOn() || shown == revealed) {
        return;
    }
    revealed = shown;
    bands.Show(shown);
    frame.Layout();
    FitSensor();
    Log();
}

void FullScreen::HideUnlessUsed() {
    // The bands stay while the pointer is over them or the keyboard is in one of them.
    if (revealed && !bands.GetScreenRect().Contains(wxGetMousePosition()) &&
        !IsWithin(wxWindow::FindFocus(), bands)) {
        Reveal(false);
    }
}

void FullScreen::FitSensor() {
    const bool wanted = IsOn() && !revealed;
    // The sensor is needed only while the bands are away, and must lie above its siblings to get
    // the pointer.
    if (wanted) {
        sensor->SetSize(0, 0, frame.GetClientSize().x, 1);
        sensor->Raise();
    }
    sensor->Show(wanted);
}

void FullScreen::WatchLeaving(wxWindow& window) {
    // Leaving the bands is leaving the last of their windows the pointer was in.
    window.Bind(wxEVT_LEAVE_WINDOW, &FullScreen::OnBandsLeft, this);
    for (wxWindow* const child : window.GetChildren()) {
        WatchLeaving(*child);
    }
}

void FullScreen::OnBandsLeft(wxMouseEvent& event) {
    event.Skip();
    // Moving between two windows of the bands also sends a leave event, but the pointer is then
    // still inside their rectangle and they stay.
    HideUnlessUsed();
}

void FullScreen::OnSensorEnter(wxMouseEvent& event) {
    event.Skip();
    Reveal(true);
}

void FullScreen::OnChildFocus(wxChildFocusEvent& event) {
    event.Skip();
    if (!IsOn()) {
        return;
    }
    if (IsWithin(event.GetWindow(), bands)) {
        Reveal(true);
    } else {
        HideUnlessUsed();
    }
}

void FullScreen::OnSize(wxSizeEvent& event) {
    event.Skip();
    // No sizer holds the sensor, so its width has to follow the frame here.
    FitSensor();
}

void FullScreen::Log() const {
    if (platform::DiagLog::Enabled()) {
        const wxWindow* const status = frame.GetStatusBar();
        platform::DiagLog::Write("full-screen", {},
                                 {{"on", on ? 1 : 0},
                                  {"page", byPage ? 1 : 0},
                                  {"bands", bands.IsShown() ? 1 : 0},
                                  {"status", status != nullptr && status->IsShown() ? 1 : 0}});
    }
}
