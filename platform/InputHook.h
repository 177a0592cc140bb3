#pragma once

#include <functional>

class wxTopLevelWindow;

namespace platform {

// A key as the frame's key table names it: wx modifier flags and a wx key code ('A'..'Z',
// WXK_F1...).
struct KeyStroke {
    int modifiers = 0;
    int keyCode = 0;
};

// Sees every key press and button press and release meant for a top-level window before any
// of its children does, native children such as the web view included: the place where a
// frame translates its keys first.
class InputHook {
  public:
    // Returns true when the key was used and must not reach the focused window.
    using KeyFilter = std::function<bool(const KeyStroke&)>;
    using ReleaseObserver = std::function<void(int button, int screenX, int screenY)>;
    // Returns true when the press of the button (X numbering: 1 left, 2 middle, 3 right, 8 and 9
    // the side buttons) was used; then neither it nor its release reaches the window under
    // the pointer.
    using PressFilter = std::function<bool(int button)>;

    static void Attach(wxTopLevelWindow* window, KeyFilter keys, ReleaseObserver releases,
                       PressFilter presses = {});
    static void Detach(wxTopLevelWindow* window);
};

// Names the window's X class, which tools and window managers use to tell it apart.
void SetWindowClassName(wxTopLevelWindow* window, const char* className);

// The foreground request a window manager honours for a window brought up on behalf of
// another process's start: the start-up token of that start, or a plain raise.
void PresentWindow(wxTopLevelWindow* window, const char* startupToken);

}  // namespace platform
