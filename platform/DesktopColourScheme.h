#pragma once

#include <memory>

namespace platform {

// Follows the desktop's choice between light and dark, as the settings portal tells it
// (org.freedesktop.appearance color-scheme), by asking the toolkit for its theme's dark
// variant or not; the window and the pages follow the toolkit. Without a portal the toolkit's
// own settings stand. Asks without waiting: the answer and every later change arrive as
// messages.
class DesktopColourScheme {
  public:
    DesktopColourScheme();
    ~DesktopColourScheme();
    DesktopColourScheme(const DesktopColourScheme&) = delete;
    DesktopColourScheme& operator=(const DesktopColourScheme&) = delete;

    struct State;

  private:
    std::shared_ptr<State> state;
};

}  // namespace platform
