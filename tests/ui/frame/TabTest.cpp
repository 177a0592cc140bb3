// The tab protocol: tab i carries page i, the selected tab is the active page's.
#include <wx/app.h>
#include <wx/textctrl.h>

#include <utility>
#include <vector>

#include "FrameFixture.h"
#include "frame/AddressBox.h"
#include "kit/CCJFlatTabCtrl.h"
#include "pages/IEView.h"
#include "pages/PageSourceDlg.h"
#include "pages/ViewManView.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

// Checks that the tab strip and the page container agree on order and selection while pages are
// opened, selected, moved and closed. Most tests change something through the frame, a fake
// control or an event sent to the strip, then call ExpectTabsMirrorPages to compare the two sides.
// Loads finish later, so titles and addresses are read after SettleLoads. Pages that may have been
// closed are followed by serial number; pointers serve where the pages stay alive.
class TabTest : public FrameTest {
  protected:
    void ExpectTabsMirrorPages() {
        // The loop below reads the strip by page index, so the counts must match first. A failure
        // here leaves this helper only; the calling test goes on.
        ASSERT_EQ(frame->GetTabStrip()->GetItemCount(), Pages().GetPageCount());
        for (int index = 0; index < Pages().GetPageCount(); ++index) {
            // Each tab carries the pointer of its page as item data, which is what ties the two
            // orders together.
            EXPECT_EQ(frame->GetTabStrip()->GetItemData(index), Page(index)) << index;
        }
        EXPECT_EQ(frame->GetTabStrip()->GetItemData(frame->GetTabStrip()->GetCurSel()),
                  Pages().GetActivePage());
    }

    // Gives 0 when no page is active or the active one is not a CIEView.
    long long GetActiveSerial() const {
        const auto* const page = dynamic_cast<const CIEView*>(Pages().GetActivePage());
        return page != nullptr ? page->GetSerial() : 0;
    }

    // Sets the selection first and then sends the change event by hand, since the handler looks at
    // a strip that has already changed. ProcessEvent is synchronous, so the frame has reacted when
    // this returns.
    void SelectTab(int index) {
        frame->GetTabStrip()->SetCurSel(index);
        wxNotifyEvent change(EVT_TCN_SELCHANGE, frame->GetTabStrip()->GetId());
        change.SetEventObject(frame->GetTabStrip());
        frame->GetTabStrip()->GetEventHandler()->ProcessEvent(change);
    }
};

// One closing: how many tabs there are, which is selected, and what must remain. Indexes refer to
// the order before the close.
struct CloseCase {
    const char* name;
    int tabs;
    int selected;
    bool closed;         // CloseCurrentPage's result
    int survivorsLeft;   // pages that were there before and still are
    int activeSurvivor;  // index, among the original pages, of the page active afterwards; -1: a
                         // new one
};

class CloseTest : public TabTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosesTheSelectedPageAndActivatesTheOneUnderTheSelection) {
    const CloseCase& test = GetParam();
    MakeFrame();
    OpenPagesUntil(test.tabs);
    // Serial numbers, as a new page may reuse a closed page's address.
    std::vector<long long> before;
    for (int index = 0; index < test.tabs; ++index) {
        before.push_back(Page(index)->GetSerial());
    }
    SelectTab(test.selected);
    // Makes sure the selection took effect, or the close below would hit another page.
    ASSERT_EQ(Pages().GetActivePage(), Page(test.selected));

    EXPECT_EQ(frame->CloseCurrentPage(), test.closed);
    ExpectTabsMirrorPages();
    // Looked at before the loads settle, while the replacement page still has its pending title;
    // the same tab reads "about:blank" further down.
    if (test.activeSurvivor < 0) {
        EXPECT_EQ(TabText(0), CIEView::kPendingTitle);
    }
    ASSERT_TRUE(SettleLoads());

    int survivors = 0;
    for (int index = 0; index < Pages().GetPageCount(); ++index) {
        // The comparison adds 0 or 1, so this counts the pages whose serial number was already
        // there before the close.
        survivors += std::count(before.begin(), before.end(), Page(index)->GetSerial()) > 0;
    }
    EXPECT_EQ(survivors, test.survivorsLeft);
    if (test.activeSurvivor >= 0) {
        EXPECT_EQ(GetActiveSerial(), before[test.activeSurvivor]);
        // Pages to the right of the closed one move down by one. In MiddleOfThree the survivor was
        // at 2 and tab 1 closed, so it is now at 1; in LastOfThree the survivor at 1 keeps its
        // place.
        EXPECT_EQ(frame->GetTabStrip()->GetCurSel(), test.activeSurvivor > test.selected
                                                         ? test.activeSurvivor - 1
                                                         : test.activeSurvivor);
    } else {
        ASSERT_EQ(Pages().GetPageCount(), 1);
        // The blank document has no title: its address names it once it shows.
        EXPECT_EQ(TabText(0), "about:blank");
        EXPECT_EQ(Page(0)->GetControl()->GetLocationURL(), "about:blank");
    }
}

// The right-hand neighbour takes over, or the left-hand one when the last tab closes. Closing the
// only tab returns false, yet its page is still replaced by a new blank one.
INSTANTIATE_TEST_SUITE_P(Cases, CloseTest,
                         testing::Values(CloseCase{"MiddleOfThree", 3, 1, true, 2, 2},
                                         CloseCase{"LastOfThree", 3, 2, true, 2, 1},
                                         CloseCase{"FirstOfTwo", 2, 0, true, 1, 1},
                                         CloseCase{"OnlyTab", 1, 0, false, 0, -1}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return info.param.name;
                         });

TEST_F(TabTest, CloseAllClosesPagesOneByOneAndLeavesOneBlankPage) {
    MakeFrame();
    OpenPagesUntil(4);
    const long long first = Page(0)->GetSerial();
    frame->CloseAllPages();
    ASSERT_EQ(Pages().GetPageCount(), 1);
    ExpectTabsMirrorPages();
    // The four pages hold the serials first to first + 3, so first + 4 shows that the blank page
    // is the very next one made, with no spare pages created along the way.
    EXPECT_EQ(Page(0)->GetSerial(), first + 4);
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(Page(0)->GetControl()->GetLocationURL(), "about:blank");
}

TEST_F(TabTest, AMovedTabTakesItsPageAlongAndTheActivePageStays) {
    MakeFrame();
    OpenPagesUntil(4);
    SelectTab(1);
    std::vector<CView*> before;
    for (int index = 0; index < 4; ++index) {
        before.push_back(Page(index));
    }
    // As the strip asks when a tab is dragged: the fourth tab first, then the active one last.
    for (const auto& [from, to] : {std::pair{3, 0}, std::pair{2, 3}}) {
        // The event carries the old index as its int and the new one as its extra long. It only
        // asks; the frame's handler has to move both the tab and the page.
        wxNotifyEvent move(EVT_TCN_MOVEITEM, frame->GetTabStrip()->GetId());
        move.SetEventObject(frame->GetTabStrip());
        move.SetInt(from);
        move.SetExtraLong(to);
        frame->GetTabStrip()->GetEventHandler()->ProcessEvent(move);
        ExpectTabsMirrorPages();
    }
    // The extra parentheses keep the macro from splitting the braced lists at their commas.
    EXPECT_EQ((std::vector<CView*>{Page(0), Page(1), Page(2), Page(3)}),
              (std::vector<CView*>{before[3], before[0], before[2], before[1]}));
    EXPECT_EQ(Pages().GetActivePage(), before[1]);
    EXPECT_EQ(Pages().GetActiveIndex(), 3);
    EXPECT_TRUE(before[1]->IsShown());
}

TEST_F(TabTest, NewWindowBecomesActiveOnlyWhenActiveNewWndIsOn) {
    for (const bool activate : {true, false}) {
        SCOPED_TRACE(activate);
        // Written before the frame is made, and each round builds a new frame, so that the window
        // starts with the setting under test.
        WriteSetting("ActiveNewWnd", activate ? 1 : 0);
        MakeFrame();
        ControlOf(Page(0)).FireNewWindow("http://popup.example/");
        ASSERT_EQ(frame->GetTabStrip()->GetItemCount(), 2);
        EXPECT_EQ(frame->GetTabStrip()->GetCurSel(), activate ? 1 : 0);
        EXPECT_EQ(Pages().GetActivePage(), Page(activate ? 1 : 0));
        EXPECT_EQ(Page(1)->IsShown(), activate);
        ExpectTabsMirrorPages();
        frame->Destroy();
        frame = nullptr;
        // Destroy only schedules a top-level window for deletion. The condition is never true, so
        // this runs the event loop for the full 50 milliseconds and lets the old frame go before
        // the next round.
        testsupport::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
}

TEST_F(TabTest, ALinkOpenedInTheBackgroundLoadsInATabBehindTheActivePage) {
    factory.Site().Add("http://a.example/", {.title = "甲"});
    factory.Site().Add("http://link.example/", {.title = "链接"});
    // Whatever the window's rule for new pages says.
    WriteSetting("ActiveNewWnd", 1);
    MakeFrame();
    Page(0)->NavigateTo("http://a.example/");
    ASSERT_TRUE(SettleLoads());
    // Kept to show that the background page's load, which has a title of its own, does not reach
    // the window title.
    const std::string title = WindowTitle();

    ControlOf(Page(0)).FireOpenInBackground("http://link.example/");
    ASSERT_EQ(frame->GetTabStrip()->GetItemCount(), 2);
    EXPECT_EQ(frame->GetTabStrip()->GetCurSel(), 0);
    EXPECT_EQ(Pages().GetActivePage(), Page(0));
    ExpectTabsMirrorPages();
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(Page(1)->GetControl()->GetLocationURL(), "http://link.example/");
    EXPECT_EQ(TabText(1), "链接");
    EXPECT_FALSE(Page(1)->IsShown());
    EXPECT_EQ(WindowTitle(), title);
    EXPECT_EQ(Page(0)->GetControl()->GetLocationURL(), "http://a.example/");
}

// How the second page came about, what happened to it before its load turned into a download, and
// whether it must survive that.
struct DownloadPageCase {
    const char* name;
    bool newWindow;     // made for the page's new window, else for a link behind it
    bool showedPage;    // its first load showed a document before the download
    bool openerClosed;  // the page that opened it went first, so it is the only one
    bool stays;
    int tabsLeft;
};

class DownloadPageTest : public TabTest, public testing::WithParamInterface<DownloadPageCase> {};

TEST_P(DownloadPageTest, APageMadeOnlyForADownloadCloses) {
    const DownloadPageCase& test = GetParam();
    factory.Site().Add("http://a.example/", {.title = "甲"});
    factory.Site().Add("http://link.example/", {.title = "链接"});
    MakeFrame();
    Page(0)->NavigateTo("http://a.example/");
    ASSERT_TRUE(SettleLoads());
    if (test.newWindow) {
        ControlOf(Page(0)).FireNewWindow("http://link.example/");
    } else {
        ControlOf(Page(0)).FireOpenInBackground("http://link.example/");
    }
    ASSERT_EQ(Pages().GetPageCount(), 2);
    CIEView* const made = Page(1);
    // Without this wait the page's first load is still under way, so the download arrives before
    // the page has shown a document.
    if (test.showedPage) {
        ASSERT_TRUE(SettleLoads());
    }
    if (test.openerClosed) {
        // The page behind must not be active yet, as CloseCurrentPage has to take the opener and
        // leave the made page alone.
        ASSERT_EQ(Pages().GetActivePage(), Page(0));
        frame->CloseCurrentPage();
        ASSERT_EQ(Pages().GetPageCount(), 1);
    }
    // Read now, because the page may be deleted by the events below and its pointer must not be
    // used after them.
    const long long serial = made->GetSerial();
    ControlOf(made).FireLoadBecameDownload();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Pages().GetPageCount(), test.tabsLeft);
    bool kept = false;
    for (int index = 0; index < Pages().GetPageCount(); ++index) {
        kept = kept || Page(index)->GetSerial() == serial;
    }
    EXPECT_EQ(kept, test.stays);
    ExpectTabsMirrorPages();
}

// A page closes if it has shown nothing and another page remains. Having shown a document is
// enough to keep it, and so is being the only page left.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadPageTest,
    testing::Values(DownloadPageCase{"BehindClosed", false, false, false, false, 1},
                    DownloadPageCase{"NewWindowClosed", true, false, false, false, 1},
                    DownloadPageCase{"ShownPageStays", false, true, false, true, 2},
                    DownloadPageCase{"OnlyPageStays", false, false, true, true, 1}),
    [](const testing::TestParamInfo<DownloadPageCase>& info) { return info.param.name; });

TEST_F(TabTest, ThePagesOwnMenuOpensTheSourceOfItsDocument) {
    factory.Site().Add("http://a.example/", {.title = "甲", .source = "<p>甲的源文件</p>"});
    MakeFrame();
    Page(0)->NavigateTo("http://a.example/");
    ASSERT_TRUE(SettleLoads());
    ControlOf(Page(0)).FireShowSource();
    CPageSourceDlg* dialog = nullptr;
    // The dialog is found among the frame's children. The wait goes on until it is on screen and
    // also holds the source, since the two need not happen at once.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        for (wxWindow* child : frame->GetChildren()) {
            if (auto* const source = dynamic_cast<CPageSourceDlg*>(child);
                source != nullptr && source->IsShownOnScreen()) {
                dialog = source;
            }
        }
        return dialog != nullptr &&
               dialog->GetEdit()->GetValue() == wxString::FromUTF8("<p>甲的源文件</p>");
    }));
    dialog->Destroy();
}

TEST_F(TabTest, SelectingATabHandsTheFrameItsPageState) {
    factory.Site().Add("http://a.example/", {.title = "甲"});
    MakeFrame();
    // Turns the setting off through its menu command, so the second page opens behind and the
    // later click is a real change of page.
    Command(res::ID_ACTIVATE_NEW_WINDOW);
    ASSERT_FALSE(frame->ActivatesNewPages());
    OpenPagesUntil(2);
    Page(1)->NavigateTo("http://a.example/");
    ASSERT_TRUE(SettleLoads());
    Page(1)->GetControl()->SetTextSizeLevel(4);
    // Sent to the page behind: the frame must not show its Back state until that page is selected,
    // which the next line checks.
    ControlOf(Page(1)).FireCommandState(browser::kCommandBack, true);
    ASSERT_FALSE(frame->IsBackEnabled());
    // Whatever the user was typing gives way to the page's location.
    frame->GetAddressBox()->ChangeValue("half typed");

    ClickTab(1);
    // A loaded machine may take a while to deliver the click.
    testsupport::PumpUntil([this] { return Pages().GetActivePage() == Page(1); },
                           std::chrono::seconds(3));
    EXPECT_EQ(Pages().GetActivePage(), Page(1));
    EXPECT_EQ(WindowTitle(), "甲 - Tabrino");
    EXPECT_EQ(frame->GetAddressBox()->GetValue().utf8_string(), "http://a.example/");
    EXPECT_EQ(frame->GetZoomCode(), 41);
    EXPECT_TRUE(frame->IsBackEnabled());
}

TEST_F(TabTest, ClickingTheSelectedTabDoesNothing) {
    MakeFrame();
    OpenPagesUntil(2);
    // Selecting a page writes its title to the window, so a marker that survives the click shows
    // that no such handover ran.
    frame->SetTitle("marker");
    ClickTab(1);
    EXPECT_EQ(WindowTitle(), "marker");
    EXPECT_EQ(Pages().GetActivePage(), Page(1));
}

}  // namespace
