/*
 * Checks the toolbar through what its owner can see: the commands and drop-down notices that reach
 * the frame, the button rectangles, the idle-time state of buttons and the hover texts. The
 * fixture loads four items and binds handlers on the frame that write each event into a shared
 * log. Tests send mouse events at points worked out from the item rectangles and compare the log,
 * so an extra event fails as surely as a missing one. Extended styles and sizes move the
 * rectangles, so they are set before a point is computed.
 */
#include <wx/imaglist.h>
#include <wx/statusbr.h>

#include <ostream>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/CCJToolBar.h"

namespace {

constexpr int kToolBarId = 0xE800;
constexpr int kPlain = 100;
constexpr int kDropDown = 102;

class ToolBarTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        bar = new CCJToolBar;
        ASSERT_TRUE(bar->CreateEx(frame));
        // The separator takes up an index of its own: command 100 is at 0, the separator at 1,
        // command 101 at 2 and kDropDown at 3.
        ASSERT_TRUE(bar->LoadToolBar({{kPlain, 0}, {0, -1}, {101, 1}, {kDropDown, 2}}));
        ASSERT_TRUE(bar->SetButtonInfo(3, kDropDown, TBSTYLE_DROPDOWN, 2));
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            Record("menu " + std::to_string(event.GetId()));
        });
        // The event's id is that of the toolbar, and the command of the button travels in GetInt;
        // a menu event carries the command as its id.
        frame->Bind(EVT_TBN_DROPDOWN, [this](wxCommandEvent& event) {
            Record("dropdown " + std::to_string(event.GetId()) + " " +
                   std::to_string(event.GetInt()));
        });
    }

    wxRect Rect(int index) const {
        wxRect rect;
        EXPECT_TRUE(bar->GetItemRect(index, rect));
        return rect;
    }

    CCJToolBar* bar = nullptr;
};

TEST_F(ToolBarTest, KeepsItsIdAndButtons) {
    EXPECT_EQ(bar->GetId(), kToolBarId);
    EXPECT_EQ(bar->GetButtonCount(), 4);
    EXPECT_EQ(bar->CommandToIndex(kDropDown), 3);
    wxRect rect;
    EXPECT_FALSE(bar->GetItemRect(4, rect));
    EXPECT_FALSE(bar->SetButtonInfo(4, 1, 0, 0));
}

enum class Spot { Body, Arrow };

struct ClickCase {
    const char* name;
    long extendedStyle;
    int index;
    Spot spot;
    // The log expected after one click; an empty list means that the click must send nothing.
    std::vector<std::string> events;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolBarClickTest : public ToolBarTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ToolBarClickTest, SendsCommandOrDropDown) {
    const ClickCase& c = GetParam();
    bar->SetExtendedStyle(c.extendedStyle);
    const wxRect rect = Rect(c.index);
    // Both points lie in the same button: the arrow is hit 2 pixels in from the right edge, the
    // body 4 pixels in from the left.
    const wxPoint at = c.spot == Spot::Arrow ? wxPoint(rect.GetRight() - 2, Centre(rect).y)
                                             : wxPoint(rect.x + 4, Centre(rect).y);
    Click(*bar, at);
    EXPECT_EQ(log, c.events);
}

// Comes to "dropdown 59392 102", as 0xE800 is 59392.
const std::string kDropDownEvent =
    "dropdown " + std::to_string(kToolBarId) + " " + std::to_string(kDropDown);

// With TBSTYLE_EX_DRAWDDARROWS a drop-down button has two parts, and its body sends a plain
// command. Without that style there is no separate arrow, and a click on the body opens the
// drop-down.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolBarClickTest,
    testing::Values(ClickCase{"PlainButton", TBSTYLE_EX_DRAWDDARROWS, 0, Spot::Body, {"menu 100"}},
                    ClickCase{"Separator", TBSTYLE_EX_DRAWDDARROWS, 1, Spot::Body, {}},
                    ClickCase{"DropDownBody", TBSTYLE_EX_DRAWDDARROWS, 3, Spot::Body, {"menu 102"}},
                    ClickCase{
                        "DropDownArrow", TBSTYLE_EX_DRAWDDARROWS, 3, Spot::Arrow, {kDropDownEvent}},
                    ClickCase{"DropDownWithoutArrow", 0, 3, Spot::Body, {kDropDownEvent}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(ToolBarTest, ReleaseOverAnotherButtonSendsNothing) {
    // The press and the release fall on different buttons, so neither command 100 nor 101 may be
    // sent.
    SendMouse(*bar, wxEVT_LEFT_DOWN, Centre(Rect(0)));
    SendMouse(*bar, wxEVT_LEFT_UP, Centre(Rect(2)));
    EXPECT_TRUE(log.empty());
}

TEST_F(ToolBarTest, ArrowsWidenOnlyDropDownButtons) {
    const int plain = Rect(3).width;
    EXPECT_EQ(Rect(0).width, plain);
    bar->SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    EXPECT_GT(Rect(3).width, plain);
    EXPECT_EQ(Rect(0).width, plain);
    EXPECT_LT(Rect(1).width, plain);
    // Starts at 1 because each item is compared with the one before it; they must follow each
    // other without gaps even after the arrow has widened the last.
    for (int index = 1; index < bar->GetButtonCount(); ++index) {
        EXPECT_EQ(Rect(index).x, Rect(index - 1).GetRight() + 1);
    }
    EXPECT_EQ(bar->GetBestSize().x, Rect(3).GetRight() + 1);
}

TEST_F(ToolBarTest, SizesSetTheButtonRectangles) {
    bar->SetSizes(wxSize(31, 28), wxSize(22, 20));
    EXPECT_EQ(Rect(0).GetSize(), wxSize(31, 28));
    EXPECT_EQ(bar->GetSize().y, 28);
}

TEST_F(ToolBarTest, ImageListSizesTheButtonsToFitItsImages) {
    wxImageList images(40, 36, true, 1);
    images.Add(wxBitmap(40, 36));
    bar->SetImageList(images);
    // Strictly greater, because the button needs some room around the 40 by 36 image.
    EXPECT_GT(Rect(0).width, 40);
    EXPECT_GT(Rect(0).height, 36);
    bar->SetSizes(wxSize(50, 44), wxSize(40, 36));
    // The same list is set a second time to show that it no longer resizes the buttons once
    // SetSizes has been called.
    bar->SetImageList(images);
    EXPECT_EQ(Rect(0).GetSize(), wxSize(50, 44)) << "sizes set by hand stay";
}

// Adds an update handler for command 100 only. It reads the two flags when the event arrives, so a
// test sets them first and then calls RunIdle to make the button follow.
class ToolBarUpdateTest : public ToolBarTest {
  protected:
    void SetUp() override {
        ToolBarTest::SetUp();
        frame->Bind(
            wxEVT_UPDATE_UI,
            [this](wxUpdateUIEvent& event) {
                event.Enable(enabled);
                event.Check(checked);
            },
            kPlain);
    }

    // Starts false, so the first idle pass disables the button unless the test sets it beforehand.
    bool enabled = false;
    bool checked = false;
};

TEST_F(ToolBarUpdateTest, IdleUpdateDisablesAndEnablesTheButton) {
    RunIdle();
    EXPECT_FALSE(bar->IsButtonEnabled(0));
    EXPECT_TRUE(bar->IsButtonEnabled(2)) << "no handler leaves a button as it was";
    Click(*bar, Centre(Rect(0)));
    EXPECT_TRUE(log.empty());

    enabled = true;
    RunIdle();
    EXPECT_TRUE(bar->IsButtonEnabled(0));
    Click(*bar, Centre(Rect(0)));
    EXPECT_EQ(log, (std::vector<std::string>{"menu 100"}));
}

TEST_F(ToolBarUpdateTest, IdleUpdateChecksTheButton) {
    enabled = true;
    checked = true;
    RunIdle();
    EXPECT_TRUE(bar->IsButtonChecked(0));
    checked = false;
    RunIdle();
    EXPECT_FALSE(bar->IsButtonChecked(0));
}

TEST_F(ToolBarUpdateTest, DisabledDropDownSendsNothing) {
    frame->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, kDropDown);
    bar->SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    RunIdle();
    const wxRect rect = Rect(3);
    // The arrow and the body are both tried, since each sends a different event when the button is
    // enabled.
    Click(*bar, wxPoint(rect.GetRight() - 2, Centre(rect).y));
    Click(*bar, wxPoint(rect.x + 4, Centre(rect).y));
    EXPECT_TRUE(log.empty());
}

TEST_F(ToolBarTest, HoverShowsPromptInStatusBarAndTooltip) {
    frame->CreateStatusBar();
    frame->SetStatusText(wxString::FromUTF8("就绪"));
    // The first string of the pair goes to the status bar and the second to the tooltip.
    bar->SetTextProvider([](int command) {
        return std::make_pair(wxString::Format("prompt %d", command),
                              wxString::Format("tip %d", command));
    });
    SendMouse(*bar, wxEVT_MOTION, Centre(Rect(0)));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "prompt 100");
    EXPECT_EQ(bar->GetToolTipText(), "tip 100");
    SendMouse(*bar, wxEVT_MOTION, Centre(Rect(2)));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "prompt 101");
    EXPECT_EQ(bar->GetToolTipText(), "tip 101");
    SendMouse(*bar, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    // The text from before the first hover has to survive the move from button 0 to button 2;
    // bringing back merely the previous text would show "prompt 100" here.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), wxString::FromUTF8("就绪"));
    EXPECT_EQ(bar->GetToolTipText(), "");
}

}  // namespace
