/*
 * Checks which hidden pages are given up when memory runs short. PagesToDiscard works on groups: a
 * group goes or stays as a whole, and the pressure decides what share of the groups goes, oldest
 * first. PressureForLevel turns a numeric warning level into that pressure. The small builders
 * below start from a page that may be discarded and change one property each, so a case shows just
 * what matters to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/DiscardRule.h"

namespace {

using browser::DiscardCandidate;
using browser::MemoryPressure;

// page, group, last shown, active, discardable
DiscardCandidate Hidden(long long page, unsigned long long lastShown) {
    // The page's number doubles as its group, so each page is a group by itself until InGroup says
    // otherwise.
    return {.page = page,
            .group = static_cast<std::uint64_t>(page),
            .lastShown = lastShown,
            .active = false,
            .discardable = true};
}

// Stays discardable, so being active is the only thing that can keep it.
DiscardCandidate Active(long long page, unsigned long long lastShown) {
    DiscardCandidate candidate = Hidden(page, lastShown);
    candidate.active = true;
    return candidate;
}

DiscardCandidate Refusing(long long page, unsigned long long lastShown) {
    DiscardCandidate candidate = Hidden(page, lastShown);
    candidate.discardable = false;
    return candidate;
}

// Works on its own copy, so it can wrap any of the builders above.
DiscardCandidate InGroup(DiscardCandidate candidate, std::uint64_t group) {
    candidate.group = group;
    return candidate;
}

// The order in discarded counts, as the lists are compared element by element.
struct RuleCase {
    const char* name;
    std::vector<DiscardCandidate> pages;
    MemoryPressure pressure;
    std::vector<long long> discarded;
};

class DiscardRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(DiscardRuleTest, ChoosesTheLeastRecentlyShownHiddenPagesThatAllowIt) {
    const RuleCase& test = GetParam();
    EXPECT_EQ(browser::PagesToDiscard(test.pages, test.pressure), test.discarded);
}

// By last showing, the hidden pages run 4, 2, 5, 3, 1. Medium takes half of five, 2.5 rounded up
// to 3, and Low a quarter, 1.25 rounded up to 2.
const std::vector<DiscardCandidate> kFiveHidden = {Hidden(1, 9), Hidden(2, 3), Hidden(3, 7),
                                                   Hidden(4, 1), Hidden(5, 5), Active(6, 12)};

// In AGroupGoesWholeAndCountsOnce, group 7 was last shown at 6, its newer page's time, so the
// order is 2, 4, then the group. Half of three groups rounds up to two, which leaves the group
// alone. In the refusing case, only pages 2 and 4 count, so half is one. A single active or
// refusing page keeps its whole group.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscardRuleTest,
    testing::Values(
        RuleCase{"NoPages", {}, MemoryPressure::Critical, {}},
        RuleCase{"OnlyTheActivePage", {Active(1, 4)}, MemoryPressure::Critical, {}},
        RuleCase{"CriticalTakesEveryHiddenPageOldestFirst",
                 kFiveHidden,
                 MemoryPressure::Critical,
                 {4, 2, 5, 3, 1}},
        RuleCase{
            "MediumTakesTheOlderHalfRoundedUp", kFiveHidden, MemoryPressure::Medium, {4, 2, 5}},
        RuleCase{"LowTakesTheOldestQuarterRoundedUp", kFiveHidden, MemoryPressure::Low, {4, 2}},
        RuleCase{"LowTakesOneOfOne", {Hidden(1, 2), Active(2, 3)}, MemoryPressure::Low, {1}},
        RuleCase{"NeverShownPagesAreOldest",
                 {Hidden(1, 5), Hidden(2, 0), Active(3, 6)},
                 MemoryPressure::Low,
                 {2}},
        RuleCase{"RefusingPagesAreNeitherTakenNorCounted",
                 {Refusing(1, 1), Hidden(2, 2), Refusing(3, 3), Hidden(4, 4), Active(5, 5)},
                 MemoryPressure::Medium,
                 {2}},
        RuleCase{"EqualAgesGoInGroupOrder",
                 {Hidden(3, 0), Hidden(1, 0), Hidden(2, 0)},
                 MemoryPressure::Critical,
                 {1, 2, 3}},
        RuleCase{"AGroupGoesWholeAndCountsOnce",
                 {InGroup(Hidden(1, 1), 7), Hidden(2, 2), InGroup(Hidden(3, 6), 7), Hidden(4, 4),
                  Active(5, 9)},
                 MemoryPressure::Medium,
                 {2, 4}},
        RuleCase{"AGroupIsAsOldAsItsNewestPage",
                 {InGroup(Hidden(1, 1), 7), InGroup(Hidden(3, 2), 7), Hidden(2, 5), Active(4, 9)},
                 MemoryPressure::Critical,
                 {1, 3, 2}},
        RuleCase{"AGroupWithTheActivePageStays",
                 {InGroup(Hidden(1, 1), 7), InGroup(Active(2, 9), 7), Hidden(3, 3)},
                 MemoryPressure::Critical,
                 {3}},
        RuleCase{"AGroupWithARefusingPageStays",
                 {InGroup(Hidden(1, 1), 7), InGroup(Refusing(2, 2), 7), Hidden(3, 3), Active(4, 9)},
                 MemoryPressure::Critical,
                 {3}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Each threshold belongs to the higher pressure, so the values on both sides of 50, 100 and 255
// are tested. Below 50 there is no pressure at all.
TEST(DiscardPressureTest, WarningLevelsMapToPressure) {
    EXPECT_EQ(browser::PressureForLevel(0), std::nullopt);
    EXPECT_EQ(browser::PressureForLevel(49), std::nullopt);
    EXPECT_EQ(browser::PressureForLevel(50), MemoryPressure::Low);
    EXPECT_EQ(browser::PressureForLevel(99), MemoryPressure::Low);
    EXPECT_EQ(browser::PressureForLevel(100), MemoryPressure::Medium);
    EXPECT_EQ(browser::PressureForLevel(254), MemoryPressure::Medium);
    EXPECT_EQ(browser::PressureForLevel(255), MemoryPressure::Critical);
}

}  // namespace
