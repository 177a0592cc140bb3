#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class ProfileStore;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Edges in screen coordinates; right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

// The show states a placement record can carry, by their platform numbers.
inline constexpr std::uint32_t SW_HIDE = 0;
inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint32_t SW_SHOWNOACTIVATE = 4;
inline constexpr std::uint32_t SW_SHOW = 5;
inline constexpr std::uint32_t SW_MINIMIZE = 6;
inline constexpr std::uint32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr std::uint32_t SW_SHOWNA = 8;
inline constexpr std::uint32_t SW_RESTORE = 9;
inline constexpr std::uint32_t SW_SHOWDEFAULT = 10;
inline constexpr std::uint32_t SW_FORCEMINIMIZE = 11;

bool IsMinimizeCommand(std::uint32_t showCmd);

// The main window's placement: its show state and the rectangle it has when neither maximised
// nor minimised. The minimised and maximised positions are kept as stored, never applied.
struct WindowPlacement {
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWMAXIMIZED;
    Point minPosition{30, 30};
    Point maxPosition{600, 600};
    Rect normalPosition{30, 30, 640, 500};
};

inline constexpr const char* kPlacementSection = "Placement";

// Reads or writes MaxX, MaxY, MinX, MinY, Left, Top, Right, Bottom, ShowCmd, Flags of the
// "Placement" section, in that order; a value that is missing gives its default.
WindowPlacement LoadPlacementRecord(const ProfileStore& store);
void SavePlacementRecord(ProfileStore& store, const WindowPlacement& placement);

// No window can be wider or taller than this on the display system.
inline constexpr int kMaxWindowExtent = 32767;

// A rectangle that shows on none of the screens is moved onto the nearest one, keeping its
// size unless it is larger than that screen; any other rectangle is returned as it is.
Rect KeepOnScreen(const Rect& rect, const std::vector<Rect>& screens);

// The restored rectangle a stored one is applied as: an edge pair with no extent between them
// gets the default extent, one beyond what a window can have is cut to it, and the result is
// kept on screen.
Rect UsableNormalPosition(const Rect& stored, const std::vector<Rect>& screens);

}  // namespace platform
