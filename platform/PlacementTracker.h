#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <optional>

#include "platform/WindowPlacement.h"

class wxEvent;
class wxIconizeEvent;
class wxIdleEvent;
class wxShowEvent;
class wxTopLevelWindow;

// Gives a top-level window the placement record the toolkit does not keep: the rectangle the
// window has when it is neither maximised nor minimised, remembered while it is either, and
// whether a window hidden after minimising is still minimised.
class PlacementTracker {
  public:
    explicit PlacementTracker(wxTopLevelWindow* window);
    ~PlacementTracker();
    PlacementTracker(const PlacementTracker&) = delete;
    PlacementTracker& operator=(const PlacementTracker&) = delete;

    // Show state 3 maximised, 2 minimised, else 1; flags 0; the stored minimised and maximised
    // positions.
    platform::WindowPlacement GetWindowPlacement() const;
    // Sets the restored rectangle (moved on screen when it shows on none) and shows the window
    // in the stored state: 3 maximised, 2, 6, 7 or 11 minimised, 0 left hidden, else normal.
    void SetWindowPlacement(const platform::WindowPlacement& placement);
    bool IsIconic() const;

  private:
    // Under X11 the window manager places a window only once it is mapped, and one mapped
    // maximised or minimised remembers where it was mapped, not where it was asked to be. So
    // a normal window is put in place again when it is first shown, and a maximised or
    // minimised one once it is first restored and the events of restoring have been handled.
    enum class Restore { Done, AwaitingShow, AwaitingState, AwaitingRestore, Restoring };

    void OnGeometry(wxEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnShow(wxShowEvent& event);
    void OnIdle(wxIdleEvent& event);

    void Observe(bool resized);
    void Settle();
    void ApplyNormalPosition();
    // The stored state, until the window has shown it.
    bool StateIsPending() const;
    // Shown, and neither maximised nor minimised.
    bool IsRestored() const;
    wxSize Decoration() const;

    wxTopLevelWindow* window_;
    platform::Rect normalPosition_;
    platform::Point minPosition_;
    platform::Point maxPosition_;
    std::uint32_t showCmd_ = platform::SW_SHOWNORMAL;
    Restore restore_ = Restore::Done;
    bool iconic_ = false;
    // A restored rectangle is kept only if the window is still restored at the next idle time
    // and its frame did not change on the way: a window manager that maximises or minimises a
    // window reports new geometry and frame extents before the new state.
    std::optional<platform::Rect> seenPosition_;
    std::optional<wxSize> seenDecoration_;
    // The frame extents of a window just put in place at its first showing or after restoring.
    // The toolkit sizes a window by its frame, and the window manager may report the frame of
    // a new window, or give a restored one its frame back, only after that; until then the
    // toolkit takes the stored outer size for the inside, and keeps that inside when the frame
    // is known, so the window would come back larger at every start. The window is put in
    // place again when the frame changes.
    std::optional<wxSize> placedDecoration_;
    // The frame extents of the window at its widest while maximised, since the placement was
    // set.
    std::optional<wxSize> maximizedDecoration_;
    int largestMaximizedWidth_ = 0;
};
