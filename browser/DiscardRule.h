#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace browser {

// How hard the desktop asks for memory back, from the level its low-memory warning carries.
enum class MemoryPressure { Low, Medium, Critical };

// 50 and up is low, 100 and up medium, 255 critical; below 50 asks for nothing.
std::optional<MemoryPressure> PressureForLevel(int level);

// One page as the rule sees it.
struct DiscardCandidate {
    long long page = 0;
    // Pages of one group may share a web process: they give their memory back together or
    // not at all.
    std::uint64_t group = 0;
    // When the page was last on screen, as a count that only grows; 0 for never.
    unsigned long long lastShown = 0;
    bool active = false;
    // The page allows it: nothing loading, playing or typed into, a document to bring back.
    bool discardable = false;
};

// The pages whose web processes end, least recently shown first. A group goes only when none
// of its pages is active or refuses, and counts once; its age is that of its most recently
// shown page. Critical pressure takes every such group, medium pressure the older half, low
// pressure the oldest quarter (at least one, rounded up).
std::vector<long long> PagesToDiscard(const std::vector<DiscardCandidate>& pages,
                                      MemoryPressure pressure);

}  // namespace browser
