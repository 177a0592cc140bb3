/*
 * Keeps the rectangle a top-level window has when neither maximised nor minimised, so that its
 * placement can be read in any state and applied again. SetWindowPlacement puts a placement on the
 * window and chooses where the restore state starts; show, geometry and idle events then move it
 * on towards Done. A rectangle seen in a geometry event is at first only a candidate in
 * seenPosition, which OnIdle takes over as normalPosition. GetWindowPlacement uses the same state
 * to decide whether to believe the window or the requested placement.
 */
#include "frame/PlacementTracker.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <vector>

namespace {

// Right and bottom lie just past the rectangle: x 10 with width 100 gives left 10 and right 110.
// ToWx relies on this to get the same width back.
platform::Rect FromWx(const wxRect& rect) {
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

wxRect ToWx(const platform::Rect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<platform::Rect> WorkAreas() {
    std::vector<platform::Rect> areas;
    for (unsigned index = 0; index < wxDisplay::GetCount(); ++index) {
        areas.push_back(FromWx(wxDisplay(index).GetClientArea()));
    }
    return areas;
}

}  // namespace

// The window has to outlive the tracker, whose destructor unbinds its handlers from it.
PlacementTracker::PlacementTracker(wxTopLevelWindow* window)
    : window(window), normalPosition(FromWx(window->GetRect())) {
    const platform::WindowPlacement defaults;
    minPosition = defaults.minPosition;
    maxPosition = defaults.maxPosition;
    window->Bind(wxEVT_MOVE, &PlacementTracker::OnGeometry, this);
    window->Bind(wxEVT_SIZE, &PlacementTracker::OnGeometry, this);
    window->Bind(wxEVT_MAXIMIZE, &PlacementTracker::OnGeometry, this);
    window->Bind(wxEVT_ICONIZE, &PlacementTracker::OnIconize, this);
    window->Bind(wxEVT_SHOW, &PlacementTracker::OnShow, this);
    window->Bind(wxEVT_IDLE, &PlacementTracker::OnIdle, this);
}

PlacementTracker::~PlacementTracker() {
    window->Unbind(wxEVT_MOVE, &PlacementTracker::OnGeometry, this);
    window->Unbind(wxEVT_SIZE, &PlacementTracker::OnGeometry, this);
    window->Unbind(wxEVT_MAXIMIZE, &PlacementTracker::OnGeometry, this);
    window->Unbind(wxEVT_ICONIZE, &PlacementTracker::OnIconize, this);
    window->Unbind(wxEVT_SHOW, &PlacementTracker::OnShow, this);
    window->Unbind(wxEVT_IDLE, &PlacementTracker::OnIdle, this);
}

platform::WindowPlacement PlacementTracker::GetWindowPlacement() const {
    // Until a requested state has been reached, the window may still report the old one, so
    // showCmd answers for it.
    const bool settled = restore != Restore::AwaitingShow && restore != Restore::AwaitingState;
    const bool maximized = settled ? window->IsMaximized() : showCmd == platform::SW_SHOWMAXIMIZED;
    platform::WindowPlacement placement;
    placement.showCmd = IsIconic()  ? platform::SW_SHOWMINIMIZED
                        : maximized ? platform::SW_SHOWMAXIMIZED
                                    : platform::SW_SHOWNORMAL;
    placement.minPosition = minPosition;
    placement.maxPosition = maxPosition;
    // The live rectangle counts only once restoring is done and the window is in its normal state;
    // otherwise it could be the maximised size or a passing position.
    placement.normalPosition =
        restore == Restore::Done && IsRestored() ? FromWx(window->GetRect()) : normalPosition;
    return placement;
}

void PlacementTracker::SetWindowPlacement(const platform::WindowPlacement& placement) {
    normalPosition = platform::UsableNormalPosition(placement.normalPosition, WorkAreas());
    minPosition = placement.minPosition;
    maxPosition = placement.maxPosition;
    showCmd = placement.showCmd;
    seenPosition.reset();
    placedDecoration.reset();
    // Read before the calls below, since Show at the end changes the answer.
    const bool wasShown = window->IsShown();
    // The rectangle is the restored one, so it is set on a restored window.
    window->Maximize(false);
    window->Iconize(false);
    // Without wxSIZE_ALLOW_MINUS_ONE a coordinate of -1 would mean "leave unchanged", though it is
    // a real position on a display left of or above the main one.
    window->SetSize(ToWx(normalPosition), wxSIZE_ALLOW_MINUS_ONE);
    const bool maximize = showCmd == platform::SW_SHOWMAXIMIZED;
    const bool minimize = platform::IsMinimizeCommand(showCmd);
    if (maximize) {
        window->Maximize();
    } else if (minimize) {
        window->Iconize();
    }
    // A hidden window waits for its show event, and until then Observe ignores geometry. A visible
    // one waits only if it must still become maximised or minimised.
    if (!wasShown) {
        restore = Restore::AwaitingShow;
    } else {
        restore = maximize || minimize ? Restore::AwaitingState : Restore::Done;
    }
    window->Show(showCmd != platform::SW_HIDE);
}

bool PlacementTracker::IsIconic() const {
    if (restore == Restore::AwaitingShow || restore == Restore::AwaitingState) {
        return platform::IsMinimizeCommand(showCmd);
    }
    return iconic || window->IsIconized();
}

void PlacementTracker::OnGeometry(wxEvent& event) {
    event.Skip();
    Observe();
}

void PlacementTracker::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    // Hiding a minimised window reports it restored; it stays minimised until it is shown.
    if (event.IsIconized()) {
        iconic = true;
    } else if (window->IsShown()) {
        iconic = false;
    }
    Observe();
}

// Only the first showing after a placement matters. A normal window gets its rectangle again here,
// as the window manager may have put it elsewhere; a maximised or minimised one keeps it for when
// it is restored.
void PlacementTracker::OnShow(wxShowEvent& event) {
    event.Skip();
    if (restore != Restore::AwaitingShow || !event.IsShown()) {
        return;
    }
    if (showCmd == platform::SW_SHOWMAXIMIZED || platform::IsMinimizeCommand(showCmd)) {
        restore = Restore::AwaitingState;
    } else {
        ApplyNormalPosition();
        restore = Restore::Done;
    }
}

void PlacementTracker::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Leaving the maximised or minimised state can take several events, so the rectangle is
    // compared at idle, and set again if it differs. The decoration is recorded first, so that
    // Observe can tell if the frame changes afterwards.
    if (restore == Restore::Restoring && IsRestored()) {
        restore = Restore::Done;
        placedDecoration = Decoration();
        seenDecoration = placedDecoration;
        if (FromWx(window->GetRect()) != normalPosition) {
            ApplyNormalPosition();
        }
    } else if (seenPosition && restore == Restore::Done && IsRestored()) {
        // Waiting for idle keeps out the moves that precede maximising: Observe drops the
        // candidate as soon as the window is no longer restored.
        normalPosition = *seenPosition;
    }
    seenPosition.reset();
}

void PlacementTracker::Observe() {
    if (restore == Restore::AwaitingShow) {
        return;
    }
    if (!IsRestored()) {
        // The requested maximised or minimised state has arrived; the next return to normal is the
        // one that must bring back normalPosition.
        if (restore == Restore::AwaitingState) {
            restore = Restore::AwaitingRestore;
        }
        placedDecoration.reset();
        seenPosition.reset();
        return;
    }
    if (restore == Restore::AwaitingRestore) {
        restore = Restore::Restoring;
    }
    if (restore != Restore::Done) {
        return;
    }
    const wxSize decoration = Decoration();
    // The frame changed after the rectangle was set, which shifts the result, so it is set once
    // more. Clearing placedDecoration first keeps this to a single correction.
    if (placedDecoration && decoration != *placedDecoration) {
        placedDecoration.reset();
        ApplyNormalPosition();
    } else if (seenDecoration && decoration != *seenDecoration) {
        // A change of frame alone is not the user moving or resizing the window, so it must not
        // become the normal position.
        seenPosition.reset();
    } else {
        seenPosition = FromWx(window->GetRect());
    }
    seenDecoration = decoration;
}

void PlacementTracker::ApplyNormalPosition() {
    // The toolkit sends no move to where it believes the window already is, and on a first
    // showing that belief is what was asked, not where the window manager put the window:
    // stepping aside first makes the request go out.
    const wxRect rect = ToWx(normalPosition);
    window->Move(rect.x + 1, rect.y, wxSIZE_ALLOW_MINUS_ONE);
    window->SetSize(rect, wxSIZE_ALLOW_MINUS_ONE);
}

bool PlacementTracker::IsRestored() const {
    return window->IsShown() && !iconic && !window->IsIconized() && !window->IsMaximized();
}

// Outer size minus client size: 800x600 around a client area of 790x560 gives 10x40.
wxSize PlacementTracker::Decoration() const {
    return window->GetSize() - window->GetClientSize();
}
