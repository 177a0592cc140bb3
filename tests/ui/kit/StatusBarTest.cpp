/*
 * Checks how the status bar divides its width among three panes: one that takes the spare room,
 * one that asks for a given width, and a Caps Lock pane sized by its text. Tests first call Place
 * to fix the bar's width and the request of pane 1, then read the result through Pane. Since the
 * panes depend on both numbers, a rectangle kept from before a second Place serves as the
 * yardstick for the one after it.
 */
#include <wx/panel.h>

#include <ostream>

#include "KitFixture.h"
#include "kit/CCJStatusBar.h"

namespace {

constexpr int kCapsLock = 0xE701;

class StatusBarTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        status = new CCJStatusBar;
        ASSERT_TRUE(status->Create(frame));
        ASSERT_TRUE(status->SetIndicators({0, 0, kCapsLock}));
        // Placed by hand here, so the page area keeps the frame from stretching it.
        new wxPanel(frame);
    }

    // Makes the bar `width` wide and pane 1 ask for `pane1` pixels, as the frame does.
    void Place(int width, int pane1) {
        status->SetSize(0, 0, width, status->GetSize().y);
        Pump();
        ASSERT_EQ(status->GetClientSize().x, width);
        // The pane's present id is passed back in, so that only its style and width change.
        status->SetPaneInfo(1, status->GetPaneId(1), SBPS_STRETCH, pane1);
    }

    // Uses EXPECT because a fatal assertion can only stand in a function that returns void.
    wxRect Pane(int index) const {
        wxRect rect;
        EXPECT_TRUE(status->GetItemRect(index, rect));
        return rect;
    }

    CCJStatusBar* status = nullptr;
};

TEST_F(StatusBarTest, IndicatorsGivePanesWithIds) {
    EXPECT_EQ(status->GetId(), 0xE801);
    EXPECT_EQ(status->GetPaneCount(), 3);
    EXPECT_EQ(status->GetPaneId(0), 0);
    EXPECT_EQ(status->GetPaneId(1), 0);
    EXPECT_EQ(status->GetPaneId(2), kCapsLock);
    // Index 3 is past the last pane; -1 tells that apart from the id 0 that panes 0 and 1 really
    // have.
    EXPECT_EQ(status->GetPaneId(3), -1);
    EXPECT_FALSE(status->SetIndicators({}));
    EXPECT_EQ(status->GetPaneCount(), 3);
    wxRect rect;
    EXPECT_FALSE(status->GetItemRect(3, rect));
}

TEST_F(StatusBarTest, CapsLockPaneFitsItsText) {
    Place(1000, 600);
    EXPECT_GE(Pane(2).width, status->GetTextExtent(wxString::FromUTF8("大写")).x);
    EXPECT_LT(Pane(2).width, 100);
}

struct PaneCase {
    const char* name;
    int width;
    int pane1;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PaneCase; failures then show the case's name.
void PrintTo(const PaneCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusBarPaneTest : public StatusBarTest, public testing::WithParamInterface<PaneCase> {};

TEST_P(StatusBarPaneTest, PanesShareTheBarInOrder) {
    const PaneCase& c = GetParam();
    Place(c.width, c.pane1);
    const wxRect message = Pane(0);
    const wxRect tabs = Pane(1);
    const wxRect caps = Pane(2);
    EXPECT_GE(message.x, 0);
    // GetRight is the last pixel inside a pane, so the strict comparison fails if two panes share
    // even one pixel.
    EXPECT_LT(message.GetRight(), tabs.x);
    EXPECT_LT(tabs.GetRight(), caps.x);
    EXPECT_LT(caps.GetRight(), c.width);
    EXPECT_GE(caps.width, status->GetTextExtent(wxString::FromUTF8("大写")).x);
}

// The request of 600 fits in the 1000 pixels of Wide, but is larger than the whole bar in Narrow
// and Tiny, where pane 1 has to give way.
INSTANTIATE_TEST_SUITE_P(Widths, StatusBarPaneTest,
                         testing::Values(PaneCase{"Wide", 1000, 600}, PaneCase{"Narrow", 400, 600},
                                         PaneCase{"Tiny", 120, 600}),
                         [](const testing::TestParamInfo<PaneCase>& info) {
                             return info.param.name;
                         });

TEST_F(StatusBarTest, MessagePaneTakesTheSpareWidth) {
    Place(1000, 600);
    const wxRect tabs = Pane(1);
    const wxRect message = Pane(0);
    const wxRect caps = Pane(2);
    Place(1000, 500);
    // Pane 1 asks for 100 pixels less on a bar of the same width; pane 0 gains exactly those, and
    // pane 2 does not move.
    EXPECT_EQ(Pane(1).width, tabs.width - 100);
    EXPECT_EQ(Pane(0).width, message.width + 100);
    EXPECT_EQ(Pane(2), caps);
}

TEST_F(StatusBarTest, TabPaneShrinksWhenTheBarIsTooNarrow) {
    Place(1000, 600);
    const wxRect caps = Pane(2);
    Place(500, 600);
    EXPECT_LT(Pane(1).width, 500);
    EXPECT_EQ(Pane(2).width, caps.width);
    EXPECT_LE(Pane(0).width, 10);
}

}  // namespace
