/*
 * Replays short histories of opened pages and drops against a rule that decides whether a spare is
 * wanted. Each case starts with a fresh rule, feeds it the steps in order and looks at the answer
 * once, after the last step. The order matters, because a drop cancels what earlier pages asked
 * for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/SpareRule.h"

namespace {

// Open: a page of a site no open page holds; Join: a page of a site already open.
enum class Step { Open, Join, Drop };

struct SpareCase {
    const char* name;
    std::vector<Step> steps;
    bool wanted;
};

class SpareRuleTest : public testing::TestWithParam<SpareCase> {};

TEST_P(SpareRuleTest, WantsASpareOnlyOnceALaterPageOfANewSiteWasOpenedSinceTheLastDrop) {
    browser::SpareRule rule;
    for (const Step step : GetParam().steps) {
        // Both kinds of opening go through the same call, and its flag says whether the site is
        // new.
        if (step == Step::Open || step == Step::Join) {
            rule.PageOpened(step == Step::Open);
        } else {
            rule.Dropped();
        }
    }
    EXPECT_EQ(rule.Wanted(), GetParam().wanted);
}

// Open, Drop, Open wants a spare because the drop doesn't forget that a first page was opened.
// Drop, Open doesn't, since that page is still the first.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpareRuleTest,
    testing::Values(
        SpareCase{"NothingOpened", {}, false}, SpareCase{"OnlyTheFirstPage", {Step::Open}, false},
        SpareCase{"ASecondPage", {Step::Open, Step::Open}, true},
        SpareCase{"ManyPages", {Step::Open, Step::Open, Step::Open, Step::Open}, true},
        SpareCase{"DroppedAfterTheSecond", {Step::Open, Step::Open, Step::Drop}, false},
        SpareCase{"APageAfterTheDrop", {Step::Open, Step::Open, Step::Drop, Step::Open}, true},
        SpareCase{"DroppedBeforeAnySecondPage", {Step::Open, Step::Drop, Step::Open}, true},
        SpareCase{"DroppedWithOnePage", {Step::Drop, Step::Open}, false},
        SpareCase{"PagesThatJoinedOpenSites", {Step::Open, Step::Join, Step::Join}, false},
        SpareCase{"ANewSiteAfterJoins", {Step::Open, Step::Join, Step::Open}, true},
        SpareCase{"AJoinAfterTheDrop", {Step::Open, Step::Open, Step::Drop, Step::Join}, false}),
    [](const testing::TestParamInfo<SpareCase>& info) { return std::string(info.param.name); });

}  // namespace
