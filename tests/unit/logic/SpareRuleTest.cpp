#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/SpareRule.h"

namespace {

enum class Step { Open, Drop };

struct SpareCase {
    const char* name;
    std::vector<Step> steps;
    bool wanted;
};

class SpareRuleTest : public testing::TestWithParam<SpareCase> {};

TEST_P(SpareRuleTest, WantsASpareOnlyOnceASecondPageWasOpenedSinceTheLastDrop) {
    browser::SpareRule rule;
    for (const Step step : GetParam().steps) {
        if (step == Step::Open) {
            rule.PageOpened();
        } else {
            rule.Dropped();
        }
    }
    EXPECT_EQ(rule.Wanted(), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SpareRuleTest,
    testing::Values(
        SpareCase{"NothingOpened", {}, false}, SpareCase{"OnlyTheFirstPage", {Step::Open}, false},
        SpareCase{"ASecondPage", {Step::Open, Step::Open}, true},
        SpareCase{"ManyPages", {Step::Open, Step::Open, Step::Open, Step::Open}, true},
        SpareCase{"DroppedAfterTheSecond", {Step::Open, Step::Open, Step::Drop}, false},
        SpareCase{"APageAfterTheDrop", {Step::Open, Step::Open, Step::Drop, Step::Open}, true},
        SpareCase{"DroppedBeforeAnySecondPage", {Step::Open, Step::Drop, Step::Open}, true},
        SpareCase{"DroppedWithOnePage", {Step::Drop, Step::Open}, false}),
    [](const testing::TestParamInfo<SpareCase>& info) { return std::string(info.param.name); });

}  // namespace
