/*
 * Checks how a window's placement is stored in a profile and how its rectangle is fitted to the
 * screens. The record tests go through real files: they save or hand-write a profile, then load it
 * with a fresh ProfileStore, so what is compared has been through the text format. The geometry
 * tests touch no file; they feed tables of ScreenCase rows to KeepOnScreen and
 * UsableNormalPosition and compare whole rectangles. Both halves share the 610 by 470 default
 * size, which follows from the default rectangle (30, 30, 640, 500).
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "platform/ProfileStore.h"
#include "platform/WindowPlacement.h"
#include "tests/unit/settings/SettingsTestSupport.h"

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Rect's own namespace;
// moved into the unnamed namespace below, it would no longer be picked up for failure messages.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << ")";
}

}  // namespace platform

namespace {

using platform::LoadPlacementRecord;
using platform::ProfileStore;
using platform::Rect;
using platform::SavePlacementRecord;
using platform::WindowPlacement;
using settings_testing::ProfileDirTest;

class PlacementRecordTest : public ProfileDirTest {};

TEST_F(PlacementRecordTest, CleanProfileOpensMaximisedWithTheDefaultRectangle) {
    const WindowPlacement placement = LoadPlacementRecord(ProfileStore(path));
    EXPECT_EQ(placement.length, 44u);
    EXPECT_EQ(placement.flags, 0u);
    EXPECT_EQ(placement.showCmd, platform::SW_SHOWMAXIMIZED);
    EXPECT_EQ(placement.minPosition, (platform::Point{30, 30}));
    EXPECT_EQ(placement.maxPosition, (platform::Point{600, 600}));
    EXPECT_EQ(placement.normalPosition, (Rect{30, 30, 640, 500}));
}

// The whole file is compared as text, so key spelling, key order and line endings are all fixed
// here. Max comes before Min, and Flags comes last although it is assigned first. The length
// member has no key.
TEST_F(PlacementRecordTest, SavingWritesEveryMemberInTheRecordsOrder) {
    WindowPlacement placement;
    placement.flags = 2;
    placement.showCmd = platform::SW_SHOWNORMAL;
    // Negative coordinates must keep their sign in the text.
    placement.minPosition = {-32000, -32000};
    placement.maxPosition = {-1, -2};
    placement.normalPosition = {-5, 12, 1100, 800};
    ProfileStore store(path);
    SavePlacementRecord(store, placement);
    ASSERT_TRUE(store.Flush());

    EXPECT_EQ(ReadFile(),
              "[Placement]\nMaxX=-1\nMaxY=-2\nMinX=-32000\nMinY=-32000\nLeft=-5\nTop=12\n"
              "Right=1100\nBottom=800\nShowCmd=1\nFlags=2\n");
}

TEST_F(PlacementRecordTest, AStoredRecordLoadsAsItWasSaved) {
    WindowPlacement saved;
    saved.flags = 1;
    // The largest 32-bit value does not fit a signed int, so this fails if the number is clamped
    // to the signed range on the way through.
    saved.showCmd = 0xFFFFFFFFu;
    saved.minPosition = {7, 8};
    saved.maxPosition = {9, 10};
    saved.normalPosition = {-3000, -2000, -10, -20};
    {
        // The scope ends this store before the next one opens the same path, so the values loaded
        // below come from the flushed file.
        ProfileStore store(path);
        SavePlacementRecord(store, saved);
        ASSERT_TRUE(store.Flush());
    }
    const WindowPlacement loaded = LoadPlacementRecord(ProfileStore(path));
    EXPECT_EQ(loaded.length, 44u);
    EXPECT_EQ(loaded.flags, saved.flags);
    EXPECT_EQ(loaded.showCmd, saved.showCmd);
    EXPECT_EQ(loaded.minPosition, saved.minPosition);
    EXPECT_EQ(loaded.maxPosition, saved.maxPosition);
    EXPECT_EQ(loaded.normalPosition, saved.normalPosition);
}

// Each key falls back by itself, without discarding the rest of the record. Left=100 is kept,
// while the unreadable Right becomes 640 and the missing Top 30. Right is not shifted to preserve
// the default width, so the result is 540 wide. MaxY is too large for 32 bits and becomes 600
// rather than a wrapped or clamped number.
TEST_F(PlacementRecordTest, MissingAndDamagedValuesTakeTheirOwnDefaults) {
    WriteFile("[Placement]\nLeft=100\nRight=oops\nShowCmd=1\nMaxY=99999999999\n");
    const WindowPlacement placement = LoadPlacementRecord(ProfileStore(path));
    EXPECT_EQ(placement.normalPosition, (Rect{100, 30, 640, 500}));
    EXPECT_EQ(placement.showCmd, platform::SW_SHOWNORMAL);
    EXPECT_EQ(placement.maxPosition, (platform::Point{600, 600}));
}

TEST(ShowCommandTest, MinimisingCommandsAreTheFourThatMinimise) {
    for (std::uint32_t command = 0; command <= 12; ++command) {
        const bool minimises = command == 2 || command == 6 || command == 7 || command == 11;
        EXPECT_EQ(platform::IsMinimizeCommand(command), minimises) << "command " << command;
    }
}

// One row for the three parameterised suites. The suites generate no names of their own, so
// GoogleTest numbers the cases, and the text in what tells which row failed.
struct ScreenCase {
    const char* what;
    Rect rect;
    Rect expected;
};

const Rect kScreen{0, 0, 1280, 1024};
const std::vector<Rect> kOneScreen{kScreen};
// A second, wider screen to the right of the first, a little taller.
const std::vector<Rect> kTwoScreens{kScreen, Rect{1280, 0, 3200, 1080}};

class OneScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OneScreenTest, KeepsTheRectangleOnScreen) {
    EXPECT_EQ(platform::KeepOnScreen(GetParam().rect, kOneScreen), GetParam().expected)
        << GetParam().what;
}

// A rectangle that overlaps the screen at all is left alone, even when it is mostly hidden or
// larger than the screen. Right and bottom are exclusive: ending at 1 shows one pixel, ending at 0
// shows none and causes a move. A move goes to the nearest edge and keeps the size, as in 1280 -
// 610 = 670, unless the size exceeds the screen, when it is cut to fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneScreenTest,
    ::testing::Values(
        ScreenCase{"on screen", {30, 30, 640, 500}, {30, 30, 640, 500}},
        ScreenCase{"partly visible", {1200, 900, 1810, 1370}, {1200, 900, 1810, 1370}},
        ScreenCase{"one pixel visible", {-609, -469, 1, 1}, {-609, -469, 1, 1}},
        ScreenCase{"covering the screen", {-100, -100, 2000, 2000}, {-100, -100, 2000, 2000}},
        ScreenCase{"off to the right", {2000, 100, 2610, 570}, {670, 100, 1280, 570}},
        ScreenCase{"off below", {100, 2000, 710, 2470}, {100, 554, 710, 1024}},
        ScreenCase{"off above and left", {-1000, -800, -390, -330}, {0, 0, 610, 470}},
        ScreenCase{"touching the left edge", {-610, 30, 0, 500}, {0, 30, 610, 500}},
        ScreenCase{"larger than the screen", {3000, 0, 5000, 2000}, {0, 0, 1280, 1024}},
        ScreenCase{"at the end of the coordinates",
                   {INT_MAX - 100, INT_MAX - 100, INT_MAX, INT_MAX},
                   {1180, 924, 1280, 1024}}));

class TwoScreensTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TwoScreensTest, MovesOntoTheNearestScreen) {
    EXPECT_EQ(platform::KeepOnScreen(GetParam().rect, kTwoScreens), GetParam().expected)
        << GetParam().what;
}

// Distance counts both axes. The 70 by 50 rectangle at (1200, 1050) lies 26 below the first screen
// but 10 left of the second, so it goes to the second. The one at (100, 1500) is 476 below the
// first; the second is closer vertically, at 420, but 570 away horizontally, so the first wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoScreensTest,
    ::testing::Values(
        ScreenCase{"on the second screen", {2000, 500, 2610, 970}, {2000, 500, 2610, 970}},
        ScreenCase{"across both screens", {1000, 100, 1610, 570}, {1000, 100, 1610, 570}},
        ScreenCase{"below the first, beside the second",
                   {1200, 1050, 1270, 1100},
                   {1280, 1030, 1350, 1080}},
        ScreenCase{"past the second screen", {4000, 100, 4610, 570}, {2590, 100, 3200, 570}},
        ScreenCase{"below the first, nearer it", {100, 1500, 710, 1970}, {100, 554, 710, 1024}},
        ScreenCase{"above the second, nearer it", {1300, -600, 1910, -130}, {1300, 0, 1910, 470}},
        ScreenCase{"taller than the first screen", {-900, -3000, -100, 0}, {0, 0, 800, 1024}}));

// With nowhere to move to, the input comes back unchanged. A screen of zero area counts as no
// screen; otherwise the rectangle would be shrunk to nothing.
TEST(KeepOnScreenTest, WithoutScreensTheRectangleStays) {
    EXPECT_EQ(platform::KeepOnScreen({5000, 5000, 5610, 5470}, {}), (Rect{5000, 5000, 5610, 5470}));
    EXPECT_EQ(platform::KeepOnScreen({5000, 5000, 5610, 5470}, {Rect{0, 0, 0, 0}}),
              (Rect{5000, 5000, 5610, 5470}));
}

class UsableNormalPositionTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(UsableNormalPositionTest, GivesARectangleAWindowCanHave) {
    EXPECT_EQ(platform::UsableNormalPosition(GetParam().rect, kOneScreen), GetParam().expected)
        << GetParam().what;
}

// Sizes are repaired before the position is checked. A width or height that is zero or negative
// takes the default 610 or 470, each axis separately, and sizes are capped at 32767. The full
// coordinate range shows why the order matters: unrepaired it would cover the screen and stay, but
// capped at its top left corner it is far off screen, so it is moved and cut to 1280 by 1024. Its
// width, and INT_MAX + 610 in the last row, overflow a 32-bit int, so the arithmetic needs a wider
// type.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableNormalPositionTest,
    ::testing::Values(
        ScreenCase{"the default", {30, 30, 640, 500}, {30, 30, 640, 500}},
        ScreenCase{"no width", {100, 100, 100, 400}, {100, 100, 710, 400}},
        ScreenCase{"right before left", {500, 100, 200, 400}, {500, 100, 1110, 400}},
        ScreenCase{"no height", {100, 300, 500, 300}, {100, 300, 500, 770}},
        ScreenCase{"nothing usable, off screen", {5000, 5000, 0, 0}, {670, 554, 1280, 1024}},
        ScreenCase{"wider than any window", {0, 0, 100000, 100000}, {0, 0, 32767, 32767}},
        ScreenCase{
            "the whole coordinate range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1280, 1024}},
        ScreenCase{
            "no width at the last coordinate", {INT_MAX, 0, INT_MAX, 470}, {670, 0, 1280, 470}}));

}  // namespace
