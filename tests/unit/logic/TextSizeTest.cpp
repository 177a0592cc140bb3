/*
 * Checks the mapping between text size levels, zoom factors and state codes. Levels count from
 * zero, and a factor made from a level must lead back to that level.
 */
#include <gtest/gtest.h>

#include <set>

#include "browser/TextSize.h"

namespace {

TEST(TextSizeTest, EveryLevelHasItsOwnFactorAndReadsBack) {
    // The set drops equal factors, so its size falls short of the level count if two levels share
    // one.
    std::set<double> factors;
    for (int level = 0; level < browser::kTextSizeLevels; ++level) {
        const double factor = browser::ZoomFactorForLevel(level);
        factors.insert(factor);
        EXPECT_EQ(browser::LevelForZoomFactor(factor), level);
    }
    EXPECT_EQ(factors.size(), static_cast<std::size_t>(browser::kTextSizeLevels));
    EXPECT_DOUBLE_EQ(browser::ZoomFactorForLevel(browser::kDefaultTextSizeLevel), 1.0);
}

// Factors beyond either end read as the end levels, 0 and 4.
TEST(TextSizeTest, OddFactorsReadAsTheNearestLevelAndLevelsOutOfRangeClamp) {
    EXPECT_EQ(browser::LevelForZoomFactor(0.1), 0);
    EXPECT_EQ(browser::LevelForZoomFactor(1.05), 2);
    EXPECT_EQ(browser::LevelForZoomFactor(9.0), 4);
    EXPECT_DOUBLE_EQ(browser::ZoomFactorForLevel(-3), browser::ZoomFactorForLevel(0));
    EXPECT_DOUBLE_EQ(browser::ZoomFactorForLevel(7), browser::ZoomFactorForLevel(4));
}

// Level 2 gives 2 * 10 + 1 = 21.
TEST(TextSizeTest, StateCodeIsTenTimesLevelPlusOne) {
    EXPECT_EQ(browser::ZoomCodeForLevel(0), 1);
    EXPECT_EQ(browser::ZoomCodeForLevel(2), 21);
    EXPECT_EQ(browser::ZoomCodeForLevel(4), 41);
}

}  // namespace
