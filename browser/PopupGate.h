#pragma once

namespace browser {

// One new window per user gesture, as the web's popup rules have it: a click or key press
// grants one, the first request made under a gesture takes it, and every other request is
// refused until the next gesture.
class PopupGate {
  public:
    void UserGesture() { granted = true; }
    // Whether a request for a new window may go ahead; fromGesture says whether the engine
    // counts the request as made by the user.
    bool Allow(bool fromGesture) {
        const bool allowed = fromGesture && granted;
        if (allowed) {
            granted = false;
        }
        return allowed;
    }

  private:
    bool granted = false;
};

}  // namespace browser
