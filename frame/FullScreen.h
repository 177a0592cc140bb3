#pragma once

#include <wx/event.h>

#include <optional>

class wxChildFocusEvent;
class wxFrame;
class wxMouseEvent;
class wxWindow;

// The window over the whole screen, without its bands and status bar (and so without the tab
// strip), as the user asks with F11 or the view menu, or as a page asks (a video's own full-screen
// button: the engine puts the window in that state, and the window follows it). The pointer at
// the top edge of the screen, or the keyboard in a band, brings the bands back until they are
// left. F11 or Esc ends it; the window then has its bars as they were before.
class FullScreen {
  public:
    FullScreen(wxFrame& frame, wxWindow& bands);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    bool IsOn() const { return on; }
    // Whether a page asked for it, and is the one to end it: Esc then goes to the page.
    bool IsPages() const { return on && byPage; }
    // The window's geometry is not its own: over the whole screen, or on its way there or back.
    bool HoldsPlacement() const { return on || asked.has_value(); }
    void Toggle();
    void Leave();
    // The window manager's word that the window went over the whole screen or came back.
    void StateChanged(bool fullScreen);

  private:
    void Enter();
    void HideBars();
    void ShowBars();
    void Ask(bool fullScreen);
    // The bands over the page while the window is in full screen.
    void Reveal(bool shown);
    void HideUnlessUsed();
    void FitSensor();
    void WatchLeaving(wxWindow& window);
    void OnBandsLeft(wxMouseEvent& event);
    void OnSensorEnter(wxMouseEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnSize(wxSizeEvent& event);
    void Log() const;

    wxFrame& frame;
    wxWindow& bands;
    // A line along the top edge, over the page, that the pointer enters to bring the bands.
    wxWindow* sensor = nullptr;
    bool on = false;
    bool byPage = false;
    bool bandsWereShown = true;
    bool statusWasShown = true;
    bool revealed = false;
    // The state last asked of the window manager, until it says the window has it: what it
    // says meanwhile is about an earlier request.
    std::optional<bool> asked;
};
