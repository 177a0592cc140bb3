#include "platform/PlacementTracker.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <vector>

namespace {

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

bool IsMaximizeCommand(std::uint32_t showCmd) {
    return showCmd == platform::SW_SHOWMAXIMIZED;
}

}  // namespace

PlacementTracker::PlacementTracker(wxTopLevelWindow* window)
    : window_(window), normalPosition_(FromWx(window->GetRect())) {
    const platform::WindowPlacement defaults;
    minPosition_ = defaults.minPosition;
    maxPosition_ = defaults.maxPosition;
    window_->Bind(wxEVT_MOVE, &PlacementTracker::OnGeometry, this);
    window_->Bind(wxEVT_SIZE, &PlacementTracker::OnGeometry, this);
    window_->Bind(wxEVT_MAXIMIZE, &PlacementTracker::OnGeometry, this);
    window_->Bind(wxEVT_ICONIZE, &PlacementTracker::OnIconize, this);
    window_->Bind(wxEVT_SHOW, &PlacementTracker::OnShow, this);
    window_->Bind(wxEVT_IDLE, &PlacementTracker::OnIdle, this);
}

PlacementTracker::~PlacementTracker() {
    window_->Unbind(wxEVT_MOVE, &PlacementTracker::OnGeometry, this);
    window_->Unbind(wxEVT_SIZE, &PlacementTracker::OnGeometry, this);
    window_->Unbind(wxEVT_MAXIMIZE, &PlacementTracker::OnGeometry, this);
    window_->Unbind(wxEVT_ICONIZE, &PlacementTracker::OnIconize, this);
    window_->Unbind(wxEVT_SHOW, &PlacementTracker::OnShow, this);
    window_->Unbind(wxEVT_IDLE, &PlacementTracker::OnIdle, this);
}

platform::WindowPlacement PlacementTracker::GetWindowPlacement() const {
    const bool maximized = StateIsPending() ? IsMaximizeCommand(showCmd_) : window_->IsMaximized();
    platform::WindowPlacement placement;
    placement.showCmd = IsIconic()  ? platform::SW_SHOWMINIMIZED
                        : maximized ? platform::SW_SHOWMAXIMIZED
                                    : platform::SW_SHOWNORMAL;
    placement.minPosition = minPosition_;
    placement.maxPosition = maxPosition_;
    placement.normalPosition =
        restore_ == Restore::Done && IsRestored() ? FromWx(window_->GetRect()) : normalPosition_;
    return placement;
}

void PlacementTracker::SetWindowPlacement(const platform::WindowPlacement& placement) {
    normalPosition_ = platform::UsableNormalPosition(placement.normalPosition, WorkAreas());
    minPosition_ = placement.minPosition;
    maxPosition_ = placement.maxPosition;
    showCmd_ = placement.showCmd;
    seenPosition_.reset();
    placedDecoration_.reset();
    maximizedDecoration_.reset();
    largestMaximizedWidth_ = 0;
    const bool wasShown = window_->IsShown();
    // The rectangle is the restored one, so it is set on a restored window.
    window_->Maximize(false);
    window_->Iconize(false);
    window_->SetSize(ToWx(normalPosition_), wxSIZE_ALLOW_MINUS_ONE);
    const bool keepsState = IsMaximizeCommand(showCmd_) || platform::IsMinimizeCommand(showCmd_);
    if (IsMaximizeCommand(showCmd_)) {
        window_->Maximize();
    } else if (platform::IsMinimizeCommand(showCmd_)) {
        window_->Iconize();
    }
    if (!wasShown) {
        restore_ = Restore::AwaitingShow;
    } else {
        restore_ = keepsState ? Restore::AwaitingState : Restore::Done;
    }
    window_->Show(showCmd_ != platform::SW_HIDE);
}

bool PlacementTracker::IsIconic() const {
    if (StateIsPending()) {
        return platform::IsMinimizeCommand(showCmd_);
    }
    return iconic_ || window_->IsIconized();
}

void PlacementTracker::OnGeometry(wxEvent& event) {
    event.Skip();
    Observe(event.GetEventType() == wxEVT_SIZE);
}

void PlacementTracker::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    // Hiding a minimised window reports it restored; it stays minimised until it is shown.
    if (event.IsIconized()) {
        iconic_ = true;
    } else if (window_->IsShown()) {
        iconic_ = false;
    }
    Observe(false);
}

void PlacementTracker::OnShow(wxShowEvent& event) {
    event.Skip();
    // A window brought back from hiding while minimised shows restored.
    if (event.IsShown() && !window_->IsIconized()) {
        iconic_ = false;
    }
    if (restore_ != Restore::AwaitingShow || !event.IsShown()) {
        return;
    }
    if (IsMaximizeCommand(showCmd_) || platform::IsMinimizeCommand(showCmd_)) {
        restore_ = Restore::AwaitingState;
    } else {
        ApplyNormalPosition();
        placedDecoration_ = seenDecoration_ = Decoration();
        restore_ = Restore::Done;
    }
}

void PlacementTracker::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (IsRestored()) {
        // The toolkit tells of a restore only by the new state, without an event: when the
        // window manager's new geometry and frame came in before it, nothing else reports the
        // restore. Before they came, the window still has the frame it had when maximised.
        if (restore_ == Restore::AwaitingRestore && maximizedDecoration_ &&
            Decoration() != *maximizedDecoration_) {
            restore_ = Restore::Restoring;
        }
        Settle();
    }
    seenPosition_.reset();
}

void PlacementTracker::Observe(bool resized) {
    if (restore_ == Restore::AwaitingShow) {
        return;
    }
    if (!IsRestored()) {
        if (restore_ == Restore::AwaitingState) {
            restore_ = Restore::AwaitingRestore;
        }
        if (window_->IsMaximized() && window_->GetSize().GetWidth() > largestMaximizedWidth_) {
            largestMaximizedWidth_ = window_->GetSize().GetWidth();
            maximizedDecoration_ = Decoration();
        }
        placedDecoration_.reset();
        seenPosition_.reset();
        return;
    }
    if (restore_ == Restore::AwaitingRestore) {
        restore_ = Restore::Restoring;
    }
    if (restore_ != Restore::Done) {
        return;
    }
    if (!resized) {
        seenPosition_ = FromWx(window_->GetRect());
        return;
    }
    // Frame extents are compared only when the size is new: a move is reported before the
    // toolkit has worked out the client size that goes with a new size.
    const wxSize decoration = Decoration();
    if (seenDecoration_ && decoration != *seenDecoration_) {
        seenPosition_.reset();
    } else {
        seenPosition_ = FromWx(window_->GetRect());
    }
    seenDecoration_ = decoration;
}

void PlacementTracker::Settle() {
    if (restore_ == Restore::Restoring) {
        restore_ = Restore::Done;
        placedDecoration_ = seenDecoration_ = Decoration();
        if (FromWx(window_->GetRect()) != normalPosition_) {
            ApplyNormalPosition();
        }
    } else if (restore_ != Restore::Done) {
        return;
    } else if (placedDecoration_ && Decoration() != *placedDecoration_) {
        // The toolkit keeps the inside when the frame changes; a size it did not come to that
        // way was asked for by someone else, and stays.
        const wxSize placed = ToWx(normalPosition_).GetSize();
        const wxSize grown = placed + Decoration() - *placedDecoration_;
        placedDecoration_.reset();
        if (window_->GetSize() == placed || window_->GetSize() == grown) {
            ApplyNormalPosition();
        } else if (seenPosition_) {
            normalPosition_ = *seenPosition_;
        }
    } else if (seenPosition_ && *seenPosition_ != normalPosition_) {
        // Moved or resized away from where it was put: from now on it is where the user put it.
        placedDecoration_.reset();
        normalPosition_ = *seenPosition_;
    }
}

void PlacementTracker::ApplyNormalPosition() {
    // The toolkit sends no move to where it believes the window already is, and on a first
    // showing that belief is what was asked, not where the window manager put the window:
    // stepping aside first makes the request go out.
    const wxRect rect = ToWx(normalPosition_);
    window_->Move(rect.x + 1, rect.y, wxSIZE_ALLOW_MINUS_ONE);
    window_->SetSize(rect, wxSIZE_ALLOW_MINUS_ONE);
}

bool PlacementTracker::StateIsPending() const {
    return restore_ == Restore::AwaitingShow || restore_ == Restore::AwaitingState;
}

bool PlacementTracker::IsRestored() const {
    return window_->IsShown() && !iconic_ && !window_->IsIconized() && !window_->IsMaximized();
}

wxSize PlacementTracker::Decoration() const {
    return window_->GetSize() - window_->GetClientSize();
}
