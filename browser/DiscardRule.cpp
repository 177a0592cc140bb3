/*
 * Picks the pages to give up under memory pressure, by whole groups. Candidates are gathered by
 * group id, groups with an active or refusing page drop out, the rest are sorted by age, and the
 * pressure decides how many are taken from the front.
 */
#include "browser/DiscardRule.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace browser {
namespace {

struct Group {
    std::uint64_t id = 0;
    unsigned long long lastShown = 0;
    bool eligible = true;
    std::vector<long long> pages;
};

std::vector<Group> GroupsOf(const std::vector<DiscardCandidate>& pages) {
    std::map<std::uint64_t, Group> groups;
    for (const DiscardCandidate& page : pages) {
        Group& group = groups[page.group];
        group.id = page.group;
        group.lastShown = std::max(group.lastShown, page.lastShown);
        // One active or refusing page bars its group for good; pages that follow cannot make it
        // eligible again.
        group.eligible = group.eligible && !page.active && page.discardable;
        group.pages.push_back(page.page);
    }
    std::vector<Group> eligible;
    for (auto& [id, group] : groups) {
        if (group.eligible) {
            eligible.push_back(std::move(group));
        }
    }
    // Groups never shown have age 0 and come first. The id breaks ties, so the order does not
    // depend on how the pages were listed.
    std::ranges::sort(eligible, [](const Group& a, const Group& b) {
        return std::tie(a.lastShown, a.id) < std::tie(b.lastShown, b.id);
    });
    return eligible;
}

// Shares round up: five eligible groups give 5, 3 or 2 for critical, medium and low, and a single
// group is taken at every level. With none the result is 0, so the caller's loop stays within the
// groups.
std::size_t HowMany(std::size_t eligible, MemoryPressure pressure) {
    switch (pressure) {
        case MemoryPressure::Critical:
            return eligible;
        case MemoryPressure::Medium:
            return (eligible + 1) / 2;
        case MemoryPressure::Low:
            break;
    }
    return (eligible + 3) / 4;
}

}  // namespace

std::optional<MemoryPressure> PressureForLevel(int level) {
    if (level >= 255) {
        return MemoryPressure::Critical;
    }
    if (level >= 100) {
        return MemoryPressure::Medium;
    }
    if (level >= 50) {
        return MemoryPressure::Low;
    }
    return std::nullopt;
}

std::vector<long long> PagesToDiscard(const std::vector<DiscardCandidate>& pages,
                                      MemoryPressure pressure) {
    const std::vector<Group> groups = GroupsOf(pages);
    const std::size_t count = HowMany(groups.size(), pressure);
    std::vector<long long> chosen;
    for (std::size_t i = 0; i < count; ++i) {
        chosen.insert(chosen.end(), groups[i].pages.begin(), groups[i].pages.end());
    }
    return chosen;
}

}  // namespace browser
