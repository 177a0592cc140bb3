/*
 * Carries a window placement between a ProfileStore and memory, and turns a stored rectangle into
 * one that can be shown. The record functions copy the numbers unchecked, so a loaded rectangle
 * may be empty, reversed or far off screen. UsableNormalPosition repairs it: first the extents,
 * then the ends of the spans, then the position relative to the given screens.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

#include "platform/ProfileStore.h"

namespace platform {
namespace {

// Extents are worked out in 64 bits: stored edges may be anywhere in the 32-bit range.
using Wide = std::int64_t;

// Widening one operand makes the whole subtraction 64-bit. A reversed rectangle gives a negative
// width, which HasArea and UsableExtent treat like zero.
Wide Width(const Rect& rect) {
    return Wide{rect.right} - rect.left;
}
Wide Height(const Rect& rect) {
    return Wide{rect.bottom} - rect.top;
}

bool HasArea(const Rect& rect) {
    return Width(rect) > 0 && Height(rect) > 0;
}

// The comparisons are strict because right and bottom lie outside: rectangles that merely share an
// edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Distance between two rectangles along one axis; zero when their spans meet or overlap.
double Gap(Wide lowA, Wide highA, Wide lowB, Wide highB) {
    // For spans that run from low to high at most one difference is positive: 0 to 10 and 25 to 30
    // give 15 and -30, so the gap is 15.
    return static_cast<double>(std::max<Wide>({0, lowB - highA, lowA - highB}));
}

// Comparing distances needs no square root. The gaps can approach 2^32, whose square would
// overflow a 64-bit integer, hence double.
double SquaredDistance(const Rect& a, const Rect& b) {
    const double dx = Gap(a.left, a.right, b.left, b.right);
    const double dy = Gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

// The span of the given extent that starts at low, pushed back so its end fits in an int.
std::pair<int, int> Span(Wide low, Wide extent) {
    // Needs an extent from 1 to kMaxWindowExtent, as UsableExtent gives, so that start fits in an
    // int as well. For low 2147483600 and extent 640 the span becomes 2147483007 to 2147483647.
    const Wide start = std::min<Wide>(low, Wide{INT_MAX} - extent);
    return {static_cast<int>(start), static_cast<int>(start + extent)};
}

Wide UsableExtent(Wide extent, Wide fallback) {
    return extent <= 0 ? fallback : std::min<Wide>(extent, kMaxWindowExtent);
}

}  // namespace

bool IsMinimizeCommand(std::uint32_t showCmd) {
    return showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE || showCmd == SW_SHOWMINNOACTIVE ||
           showCmd == SW_FORCEMINIMIZE;
}

WindowPlacement LoadPlacementRecord(const ProfileStore& store) {
    const WindowPlacement defaults;
    const auto read = [&store](const char* value, int fallback) {
        return store.GetProfileInt(kPlacementSection, value, fallback);
    };
    WindowPlacement placement;
    // The value names have to match those in SavePlacementRecord, or a saved number comes back as
    // its default. The length member is not stored and keeps its initial value.
    placement.maxPosition.x = read("MaxX", defaults.maxPosition.x);
    placement.maxPosition.y = read("MaxY", defaults.maxPosition.y);
    placement.minPosition.x = read("MinX", defaults.minPosition.x);
    placement.minPosition.y = read("MinY", defaults.minPosition.y);
    placement.normalPosition.left = read("Left", defaults.normalPosition.left);
    placement.normalPosition.top = read("Top", defaults.normalPosition.top);
    placement.normalPosition.right = read("Right", defaults.normalPosition.right);
    placement.normalPosition.bottom = read("Bottom", defaults.normalPosition.bottom);
    // The record's members are unsigned; the stored numbers are their 32-bit patterns.
    placement.showCmd =
        static_cast<std::uint32_t>(read("ShowCmd", static_cast<int>(defaults.showCmd)));
    placement.flags = static_cast<std::uint32_t>(read("Flags", static_cast<int>(defaults.flags)));
    return placement;
}

void SavePlacementRecord(ProfileStore& store, const WindowPlacement& placement) {
    const auto write = [&store](const char* value, int number) {
        store.WriteProfileInt(kPlacementSection, value, number);
    };
    write("MaxX", placement.maxPosition.x);
    write("MaxY", placement.maxPosition.y);
    write("MinX", placement.minPosition.x);
    write("MinY", placement.minPosition.y);
    write("Left", placement.normalPosition.left);
    write("Top", placement.normalPosition.top);
    write("Right", placement.normalPosition.right);
    write("Bottom", placement.normalPosition.bottom);
    write("ShowCmd", static_cast<int>(placement.showCmd));
    write("Flags", static_cast<int>(placement.flags));
}

Rect KeepOnScreen(const Rect& rect, const std::vector<Rect>& screens) {
    const Rect* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Rect& screen : screens) {
        // A screen without area could show nothing, so it must not be chosen as the nearest.
        if (!HasArea(screen)) {
            continue;
        }
        // Any overlap ends the search, even a single pixel and even after another screen was noted
        // as nearest.
        if (Overlaps(rect, screen)) {
            return rect;
        }
        // Of equally distant screens the first in the list wins.
        if (const double distance = SquaredDistance(rect, screen); distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    // With no usable screen there is nothing to move towards, so the rectangle stays as it is.
    if (nearest == nullptr) {
        return rect;
    }
    // Capping the size at the screen's keeps the upper bounds below from falling under the lower
    // ones, which std::clamp requires. On a screen from 0 to 1920, a rectangle from 3000 to 3610
    // has width 610, so left is clamped to 1310 and right becomes 1920.
    const Wide width = std::min(Width(rect), Width(*nearest));
    const Wide height = std::min(Height(rect), Height(*nearest));
    const Wide left = std::clamp<Wide>(rect.left, nearest->left, nearest->right - width);
    const Wide top = std::clamp<Wide>(rect.top, nearest->top, nearest->bottom - height);
    return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
                static_cast<int>(top + height)};
}

Rect UsableNormalPosition(const Rect& stored, const std::vector<Rect>& screens) {
    const Rect fallback = WindowPlacement{}.normalPosition;
    // A stored left and right of 500 have no extent between them, so the default width of 610 (640
    // - 30) applies and the span is 500 to 1110.
    const auto [left, right] = Span(stored.left, UsableExtent(Width(stored), Width(fallback)));
    const auto [top, bottom] = Span(stored.top, UsableExtent(Height(stored), Height(fallback)));
    return KeepOnScreen(Rect{left, top, right, bottom}, screens);
}

}  // namespace platform
