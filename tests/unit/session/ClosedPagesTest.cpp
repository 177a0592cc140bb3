/*
 * Checks that the list of closed pages works as a bounded stack: the newest page comes out first,
 * the oldest is dropped past the limit, and an empty list yields no page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ClosedPages.h"

namespace {

using platform::ClosedPages;
using platform::SessionPage;

SessionPage Numbered(int n) {
    return {"http://127.0.0.1/" + std::to_string(n), "页 " + std::to_string(n),
            "h" + std::to_string(n)};
}

TEST(ClosedPagesTest, ReopensNewestFirstAndKeepsOnlyTheLastTwenty) {
    ClosedPages closed;
    EXPECT_TRUE(closed.Empty());
    EXPECT_FALSE(closed.Pop().has_value());
    for (int n = 1; n <= 25; ++n) {
        closed.Push(Numbered(n));
    }
    EXPECT_EQ(closed.Size(), platform::kMaxClosedPages);
    // Of 25 pushes the last 20, pages 25 down to 6, must remain, which ties kMaxClosedPages to 20.
    for (int n = 25; n >= 6; --n) {
        const auto page = closed.Pop();
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(*page, Numbered(n));
    }
    EXPECT_TRUE(closed.Empty());
    EXPECT_FALSE(closed.Pop().has_value());
}

TEST(ClosedPagesTest, RoundTripsThroughASessionsOldestFirstList) {
    std::vector<SessionPage> stored;
    for (int n = 1; n <= 23; ++n) {
        stored.push_back(Numbered(n));
    }
    ClosedPages closed(stored);
    const std::vector<SessionPage> kept(stored.begin() + 3, stored.end());
    EXPECT_EQ(closed.Pages(), kept);
    EXPECT_EQ(closed.Pop(), Numbered(23));
    // Loading dropped pages 1 to 3 of 23. Popping 23 leaves 19, so adding 99 drops nothing and 4
    // stays first.
    closed.Push(Numbered(99));
    EXPECT_EQ(closed.Pages().back(), Numbered(99));
    EXPECT_EQ(closed.Pages().front(), Numbered(4));
}

}  // namespace
