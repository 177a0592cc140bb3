/*
 * Exercises a tab strip through its own calls and through synthetic mouse events, and checks the
 * selection, the tab order, the geometry and the notifications it sends. The fixture binds
 * handlers on the frame that write a line to the log for a notification, so a test compares the
 * log with the exact sequence it expects, or expects it empty. Tabs carry the address of an
 * element of one shared array as their data, which lets a test recognise a tab after its index has
 * changed. The parameterised suites run one test body over a table of cases.
 */
#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJStatusBar.h"

namespace {

constexpr int kStripId = 101;
constexpr int kStripHeight = 24;

// The strip sits in the status bar, as in the main window; its notifications are logged at
// the frame together with the selection they see.
class FlatTabCtrlTest : public KitFixture {
  protected:
    // The base class makes the frame, so it must run first. A failed ASSERT here ends the setup,
    // and googletest then skips the test body, so tests can rely on a created strip.
    void SetUp() override {
        KitFixture::SetUp();
        auto* status = new CCJStatusBar;
        ASSERT_TRUE(status->Create(frame));
        ASSERT_TRUE(status->SetIndicators({0, 0, 0xE701}));
        frame->SetStatusBar(status);
        tabs = new CCJFlatTabCtrl;
        ASSERT_TRUE(tabs->Create(status, kStripId, TCS_TOOLTIPS | TCS_SCROLLBUTTONS));
        tabs->SetSize(0, 0, 800, kStripHeight);
        frame->Bind(EVT_TCN_SELCHANGING, [this](wxNotifyEvent& event) {
            Note("changing", event);
            if (veto) {
                event.Veto();
            }
        });
        frame->Bind(EVT_TCN_SELCHANGE, [this](wxNotifyEvent& event) { Note("change", event); });
    }

    // The selection is read while the handler runs, so the number shows when the strip changed it:
    // a click from tab 0 to tab 2 logs "changing 0" and then "change 2".
    void Note(const std::string& what, const wxNotifyEvent& event) {
        EXPECT_EQ(event.GetId(), kStripId);
        EXPECT_EQ(event.GetEventObject(), tabs);
        Record(what + " " + std::to_string(tabs->GetCurSel()));
    }

    // Numbering starts at 0 in each call, so a second call repeats texts and data already in use.
    // The count may be at most 8, the size of the array the data points into.
    void AddTabs(int count) {
        for (int index = 0; index < count; ++index) {
            tabs->InsertItem(tabs->GetItemCount(), wxString::Format("page %d", index),
                             &pages[index]);
        }
    }

    CCJFlatTabCtrl* tabs = nullptr;
    // Only the addresses matter; the values are not read.
    std::array<int, 8> pages{};
    // Read when the notification arrives, so a test can set it after its tabs are in place.
    bool veto = false;
};

struct InsertCase {
    int existing;
    int index;
    // The index the new tab gets, or -1 when the insertion is refused.
    int expected;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.existing << " items, index " << c.index;
}

class FlatTabInsertTest : public FlatTabCtrlTest, public testing::WithParamInterface<InsertCase> {};

// The index is only checked against the range 0 to count; the tab goes to the end whatever it
// says. With two tabs, index 0 is accepted and gives 2, while index 3 gives -1 and leaves the
// count at 2.
TEST_P(FlatTabInsertTest, AcceptsIndexUpToCountAndAppends) {
    const InsertCase c = GetParam();
    AddTabs(c.existing);
    // The last page is used because the existing tabs, two at most, take theirs from the front of
    // the array.
    EXPECT_EQ(tabs->InsertItem(c.index, "new", &pages[7]), c.expected);
    if (c.expected >= 0) {
        EXPECT_EQ(tabs->GetItemCount(), c.existing + 1);
        EXPECT_EQ(tabs->GetItemText(c.expected), "new");
        EXPECT_EQ(tabs->GetItemData(c.expected), &pages[7]);
    } else {
        EXPECT_EQ(tabs->GetItemCount(), c.existing);
    }
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Indexes, FlatTabInsertTest,
                         testing::Values(InsertCase{0, 0, 0}, InsertCase{0, 1, -1},
                                         InsertCase{0, -1, -1}, InsertCase{2, 0, 2},
                                         InsertCase{2, 2, 2}, InsertCase{2, 3, -1}));

// An empty strip reports -1. The first insertion selects tab 0 without a notification, and later
// insertions leave that selection alone.
TEST_F(FlatTabCtrlTest, FirstItemOfAnEmptyStripBecomesSelected) {
    EXPECT_EQ(tabs->GetCurSel(), -1);
    AddTabs(1);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    AddTabs(2);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(log.empty());
}

struct DeleteCase {
    const char* name;
    int count;
    int selected;
    int deleted;
    int selectedAfter;
    int selectedPage;  // the page of the tab selected afterwards, -1 for none
    // The lines expected in the log, in order, each ending in the selection seen at that moment.
    std::vector<std::string> events;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class FlatTabDeleteTest : public FlatTabCtrlTest, public testing::WithParamInterface<DeleteCase> {};

// Both notifications are sent even when an unselected tab goes. In BeforeSelected, tab 2 of three
// is selected and tab 0 is deleted: page 2 now sits at index 1, and "changing 1" shows that the
// index was already shifted when the first notification went out. In SelectedLast the first line
// still has the old index 2.
TEST_P(FlatTabDeleteTest, MovesSelectionAndNotifies) {
    const DeleteCase& c = GetParam();
    AddTabs(c.count);
    // Selecting by call sends nothing, so the log holds only what the deletion sends.
    tabs->SetCurSel(c.selected);
    ASSERT_TRUE(tabs->DeleteItem(c.deleted));
    EXPECT_EQ(tabs->GetItemCount(), c.count - 1);
    EXPECT_EQ(tabs->GetCurSel(), c.selectedAfter);
    // When no tab is left this asks for the data of index -1, which must give null.
    EXPECT_EQ(tabs->GetItemData(tabs->GetCurSel()),
              c.selectedPage < 0 ? nullptr : &pages[c.selectedPage]);
    EXPECT_EQ(log, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatTabDeleteTest,
    testing::Values(DeleteCase{"SelectedMiddle", 3, 1, 1, 1, 2, {"changing 1", "change 1"}},
                    DeleteCase{"SelectedLast", 3, 2, 2, 1, 1, {"changing 2", "change 1"}},
                    DeleteCase{"OnlyTab", 1, 0, 0, -1, -1, {"changing 0", "change -1"}},
                    DeleteCase{"BeforeSelected", 3, 2, 0, 1, 2, {"changing 1", "change 1"}},
                    DeleteCase{"AfterSelected", 3, 0, 2, 0, 0, {"changing 0", "change 0"}}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

// With three tabs, 3 is the first index out of range; a refused deletion sends no notification
// either.
TEST_F(FlatTabCtrlTest, DeleteOfNoItemChangesNothing) {
    AddTabs(3);
    EXPECT_FALSE(tabs->DeleteItem(3));
    EXPECT_FALSE(tabs->DeleteItem(-1));
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_TRUE(log.empty());
}

// A veto does not make the deletion fail: DeleteItem still returns true. It holds back the
// "change" notification and leaves the index at 1, which is still in range with one tab fewer.
TEST_F(FlatTabCtrlTest, VetoedDeleteLeavesSelectionIndex) {
    AddTabs(3);
    tabs->SetCurSel(1);
    veto = true;
    ASSERT_TRUE(tabs->DeleteItem(1));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 1"}));
}

// Here the old index 2 would lie past the end of the two remaining tabs, so the selection becomes
// -1 instead of staying.
TEST_F(FlatTabCtrlTest, VetoedDeleteOfLastSelectedLeavesNoSelection) {
    AddTabs(3);
    tabs->SetCurSel(2);
    veto = true;
    ASSERT_TRUE(tabs->DeleteItem(2));
    EXPECT_EQ(tabs->GetCurSel(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 2"}));
}

// The first line has the old index and the second the new one, so the selection moves between the
// two notifications and a veto can still stop it.
TEST_F(FlatTabCtrlTest, ClickOnAnotherTabSelectsItBetweenTheNotifications) {
    AddTabs(3);
    Click(*tabs, Centre(tabs->GetItemRect(2)));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0", "change 2"}));
}

TEST_F(FlatTabCtrlTest, ClickOnTheSelectedTabSendsNothing) {
    AddTabs(3);
    Click(*tabs, Centre(tabs->GetItemRect(0)));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(FlatTabCtrlTest, VetoedClickKeepsTheSelection) {
    AddTabs(3);
    veto = true;
    Click(*tabs, Centre(tabs->GetItemRect(1)));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0"}));
}

TEST_F(FlatTabCtrlTest, SelectedTabLiesOverItsNeighbours) {
    AddTabs(3);
    tabs->SetCurSel(1);
    const wxRect left = tabs->GetItemRect(0);
    const wxRect middle = tabs->GetItemRect(1);
    // Without an overlap the point below would not lie in both tabs and the test would prove
    // nothing. As middle.x is less than the last pixel of the left tab, middle.x + 1 is still
    // inside that tab.
    ASSERT_LT(middle.x, left.GetRight()) << "neighbouring tabs overlap";
    // Near the top edge, where both tabs are drawn, the selected one takes the click.
    const wxPoint shared(middle.x + 1, 1);
    EXPECT_EQ(tabs->ItemAt(shared), 1);
    Click(*tabs, shared);
    // Tab 1 is already selected, so its click is silent; had tab 0 taken it, "changing 1" would be
    // logged.
    EXPECT_TRUE(log.empty());
}

TEST_F(FlatTabCtrlTest, ClickBesideTheTabsSendsNothing) {
    AddTabs(2);
    const wxRect last = tabs->GetItemRect(1);
    Click(*tabs, wxPoint(last.GetRight() + 20, kStripHeight / 2));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(log.empty());
}

struct WidthCase {
    const char* name;
    int textWidth;  // roughly, in pixels
    int height;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class FlatTabWidthTest : public FlatTabCtrlTest, public testing::WithParamInterface<WidthCase> {};

// The width is the text, capped at 150 pixels, plus one and a half strip heights. A height of 24
// adds 36 and a height of 30 adds 45, so the long texts give 186 and 195.
TEST_P(FlatTabWidthTest, TextUpTo150PixelsPlusOneAndAHalfHeights) {
    const WidthCase& c = GetParam();
    tabs->SetSize(800, c.height);
    wxString text;
    // The text grows a whole letter at a time and may overshoot the wanted width, so the
    // expectation below measures the text again instead of using the number from the case.
    while (tabs->GetTextExtent(text).x < c.textWidth) {
        text += "W";
    }
    tabs->InsertItem(0, text, &pages[0]);
    const int shown = std::min(tabs->GetTextExtent(text).x, 150);
    EXPECT_EQ(tabs->ItemWidth(0), shown + 3 * c.height / 2);
    EXPECT_EQ(tabs->GetItemRect(0).width, tabs->ItemWidth(0));
}

INSTANTIATE_TEST_SUITE_P(Texts, FlatTabWidthTest,
                         testing::Values(WidthCase{"Short", 20, 24}, WidthCase{"Long", 300, 24},
                                         WidthCase{"ShortTaller", 20, 30},
                                         WidthCase{"LongTaller", 300, 30}),
                         [](const testing::TestParamInfo<WidthCase>& info) {
                             return info.param.name;
                         });

// Both texts are wider than the 150 pixel cap, so their different lengths no longer show: each tab
// is 150 + 36 = 186 pixels wide.
TEST_F(FlatTabCtrlTest, LongTextsAreCutToTheSameWidth) {
    tabs->InsertItem(0, wxString('W', 60), &pages[0]);
    tabs->InsertItem(1, wxString('W', 90), &pages[1]);
    EXPECT_EQ(tabs->ItemWidth(0), tabs->ItemWidth(1));
    EXPECT_EQ(tabs->ItemWidth(0), 150 + 3 * kStripHeight / 2);
}

TEST_F(FlatTabCtrlTest, TextAndTipChangeTogetherByData) {
    AddTabs(3);
    EXPECT_TRUE(tabs->SetItemTextByData(&pages[1], wxString::FromUTF8("新标题")));
    EXPECT_EQ(tabs->GetItemText(1), wxString::FromUTF8("新标题"));
    EXPECT_EQ(tabs->GetItemTip(1), wxString::FromUTF8("新标题"));
    EXPECT_EQ(tabs->GetItemText(0), "page 0");
    EXPECT_EQ(tabs->GetItemText(2), "page 2");
    // No tab carries this page, so the call reports failure and no text changes.
    EXPECT_FALSE(tabs->SetItemTextByData(&pages[5], "x"));
    EXPECT_TRUE(log.empty());
}

TEST_F(FlatTabCtrlTest, SelectByDataSendsNothing) {
    AddTabs(3);
    EXPECT_TRUE(tabs->SelectItemByData(&pages[2]));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    // A page without a tab must not clear the selection made just before.
    EXPECT_FALSE(tabs->SelectItemByData(&pages[6]));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_TRUE(log.empty());
}

// The first call returns 0 because the first inserted tab was selected by itself. Index 3 is out
// of range for three tabs: the result is -1 and the selection stays at 1.
TEST_F(FlatTabCtrlTest, SetCurSelReturnsThePreviousSelection) {
    AddTabs(3);
    EXPECT_EQ(tabs->SetCurSel(2), 0);
    EXPECT_EQ(tabs->SetCurSel(1), 2);
    EXPECT_EQ(tabs->SetCurSel(3), -1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(FlatTabCtrlTest, HoveredTabShowsItsTextAsTooltip) {
    AddTabs(3);
    SendMouse(*tabs, wxEVT_MOTION, Centre(tabs->GetItemRect(1)));
    EXPECT_EQ(tabs->GetToolTipText(), "page 1");
    // The pointer has not moved, so the rename itself must refresh the tooltip of the hovered tab.
    tabs->SetItemTextByData(&pages[1], "renamed");
    EXPECT_EQ(tabs->GetToolTipText(), "renamed");
    SendMouse(*tabs, wxEVT_MOTION, Centre(tabs->GetItemRect(2)));
    EXPECT_EQ(tabs->GetToolTipText(), "page 2");
    SendMouse(*tabs, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_EQ(tabs->GetToolTipText(), "");
}

TEST_F(FlatTabCtrlTest, SelectedTabIsScrolledIntoViewWhenTabsDoNotFit) {
    // The strip is narrowed before the tabs go in, so that eight of them cannot fit.
    tabs->SetSize(250, kStripHeight);
    AddTabs(8);
    ASSERT_TRUE(tabs->HasScrollButtons());
    tabs->SetCurSel(7);
    // Rectangles follow the scroll position, so this one must be fetched after the selection has
    // scrolled the strip. The first tab then has a negative x, off the left edge.
    const wxRect last = tabs->GetItemRect(7);
    EXPECT_GE(last.x, 0);
    EXPECT_LT(last.GetRight(), 250);
    EXPECT_LT(tabs->GetItemRect(0).x, 0);
    // A click still reaches the tab where it is drawn now.
    Click(*tabs, Centre(tabs->GetItemRect(6)));
    EXPECT_EQ(tabs->GetCurSel(), 6);
}

TEST_F(FlatTabCtrlTest, NoScrollButtonsWhenTabsFit) {
    AddTabs(3);
    EXPECT_FALSE(tabs->HasScrollButtons());
    // Kept to compare with the rectangle after selecting the last tab: if the strip had scrolled,
    // the first tab would have moved.
    const wxRect first = tabs->GetItemRect(0);
    tabs->SetCurSel(2);
    EXPECT_EQ(tabs->GetItemRect(0), first);
    EXPECT_GE(first.x, 0);
}

struct MoveCase {
    const char* name;
    int selected;
    int from;
    // The index the tab has after the move, not a gap between tabs.
    int to;
    bool done;
    std::vector<int> order;  // the pages of the tabs afterwards, from the left
    int selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class FlatTabMoveTest : public FlatTabCtrlTest, public testing::WithParamInterface<MoveCase> {};

// The selection follows the page, not the index. In OtherAcrossTheSelected, page 2 is selected and
// tab 0 goes to index 3: the order becomes 1, 2, 3, 0 and page 2 is found at index 1. Moving a tab
// onto itself succeeds, while index 4 of four tabs is refused.
TEST_P(FlatTabMoveTest, TheOthersCloseUpAndTheSelectedTabStaysSelected) {
    const MoveCase& c = GetParam();
    AddTabs(4);
    tabs->SetCurSel(c.selected);
    EXPECT_EQ(tabs->MoveItem(c.from, c.to), c.done);
    // The data pointer minus the start of the array gives the page number, so this lists the pages
    // as they now stand from left to right.
    std::vector<int> order;
    for (int index = 0; index < tabs->GetItemCount(); ++index) {
        order.push_back(
            static_cast<int>(static_cast<int*>(tabs->GetItemData(index)) - pages.data()));
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(tabs->GetCurSel(), c.selectedAfter);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatTabMoveTest,
    testing::Values(MoveCase{"SelectedToTheEnd", 0, 0, 3, true, {1, 2, 3, 0}, 3},
                    MoveCase{"LastToTheStartPastTheSelected", 1, 3, 0, true, {3, 0, 1, 2}, 2},
                    MoveCase{"OtherAcrossTheSelected", 2, 0, 3, true, {1, 2, 3, 0}, 1},
                    MoveCase{"OtherBesideTheSelected", 0, 2, 1, true, {0, 2, 1, 3}, 0},
                    MoveCase{"InPlace", 1, 2, 2, true, {0, 1, 2, 3}, 1},
                    MoveCase{"PastTheEnd", 1, 3, 4, false, {0, 1, 2, 3}, 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// A drag as the toolkit reports it: the button goes down, the pointer moves with it held.
void DragMotion(wxWindow& window, const wxPoint& at) {
    wxMouseEvent event(wxEVT_MOTION);
    event.SetPosition(at);
    event.SetEventObject(&window);
    // SendMouse does not set the button state for a motion, so the strip would see that as
    // hovering rather than dragging.
    event.m_leftDown = true;
    window.GetEventHandler()->ProcessEvent(event);
}

// The strip does not reorder tabs itself during a drag: it sends the present index and the wanted
// one, and the handler here carries the move out.
TEST_F(FlatTabCtrlTest, ADraggedTabAsksToMovePastHalfOfEachNeighbour) {
    AddTabs(3);
    frame->Bind(EVT_TCN_MOVEITEM, [this](wxNotifyEvent& event) {
        Record("move " + std::to_string(event.GetInt()) + " " +
               std::to_string(event.GetExtraLong()));
        tabs->MoveItem(event.GetInt(), static_cast<int>(event.GetExtraLong()));
    });
    const wxRect third = tabs->GetItemRect(2);
    // Measured between left edges because neighbours overlap, which makes one place less than a
    // tab's width.
    const int step = tabs->GetItemRect(1).x - tabs->GetItemRect(0).x;  // one place along
    const wxPoint grab(third.x + third.width / 2, kStripHeight / 2);
    // Pressing the button already selects the third tab, which accounts for the first two log
    // lines.
    SendMouse(*tabs, wxEVT_LEFT_DOWN, grab);
    // A shake of the hand, then not quite half a neighbour: the tab stays.
    DragMotion(*tabs, grab + wxPoint(-2, 0));
    DragMotion(*tabs, grab + wxPoint(-step / 2 + 1, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0", "change 2"}));
    // Past half of one, then past two at once.
    DragMotion(*tabs, grab + wxPoint(-step / 2 - 1, 0));
    // The distance counts from where the tab was grabbed. One of the two places has been covered,
    // so the strip now asks for 1 to 0, not 2 to 0.
    DragMotion(*tabs, grab + wxPoint(-2 * step, 0));
    SendMouse(*tabs, wxEVT_LEFT_UP, grab + wxPoint(-2 * step, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0", "change 2", "move 2 1", "move 1 0"}));
    EXPECT_EQ(tabs->GetItemData(0), &pages[2]);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // Once the button is up the pointer moves no tab.
    DragMotion(*tabs, grab);
    // The motion still claims a held button, so it is the release that ended the drag in the
    // strip.
    EXPECT_EQ(log.size(), 4u);
}

// A handler that does not call MoveItem counts as a refusal, and AskToMove then returns false. Two
// requests leave one log line: index 3 is past the end of three tabs, so that request never
// reaches the frame.
TEST_F(FlatTabCtrlTest, AMoveTheOwnerRefusesLeavesTheTabWhereItWas) {
    AddTabs(3);
    frame->Bind(EVT_TCN_MOVEITEM, [this](wxNotifyEvent&) { Record("refused"); });
    EXPECT_FALSE(tabs->AskToMove(0, 1));
    EXPECT_FALSE(tabs->AskToMove(0, 3));
    EXPECT_EQ(tabs->GetItemData(0), &pages[0]);
    EXPECT_EQ(log, (std::vector<std::string>{"refused"}));
}

}  // namespace
