/*
 * Checks how the window title is put together and how wide the tab pane is.
 */
#include <gtest/gtest.h>

#include "frame/TitleRule.h"

namespace {

TEST(TitleRuleTest, ShowsThePageTitleBeforeTheMainTitle) {
    EXPECT_EQ(ComposeWindowTitle(true, "新闻", "Tabrino"), "新闻 - Tabrino");
    // An empty page title still counts as one when the flag is true, so the separator stays.
    EXPECT_EQ(ComposeWindowTitle(true, "", "Tabrino"), " - Tabrino");
    EXPECT_EQ(ComposeWindowTitle(true, "x", "我的浏览器"), "x - 我的浏览器");
}

TEST(TitleRuleTest, WithoutPageTitleShowsOnlyTheMainTitleBetweenDashes) {
    EXPECT_EQ(ComposeWindowTitle(false, "新闻", "Tabrino"), " -- Tabrino -- ");
    EXPECT_EQ(ComposeWindowTitle(false, "", "我的浏览器"), " -- 我的浏览器 -- ");
}

// 999 * 3 / 5 is 599.4, which gives 599, and 4 gives 2.4, hence 2.
TEST(TitleRuleTest, TabPaneIsThreeFifthsOfTheFrameRoundedDown) {
    EXPECT_EQ(TabPaneWidth(1000), 600);
    EXPECT_EQ(TabPaneWidth(999), 599);
    EXPECT_EQ(TabPaneWidth(4), 2);
    EXPECT_EQ(TabPaneWidth(0), 0);
}

}  // namespace
