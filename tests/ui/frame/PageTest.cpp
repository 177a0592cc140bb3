// The page manager and the browser page, on the fake engine.
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "frame/AddressBox.h"
#include "kit/CCJFlatTabCtrl.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

TEST_F(FrameTest, FirstPageStartsAtHomeAndItsTabWaitsForTheTitle) {
    factory.Site().Add("tabrino://start/", {.title = "起始页"});
    MakeFrame();
    ASSERT_EQ(Pages().GetPageCount(), 1);
    EXPECT_EQ(Pages().GetActiveIndex(), 0);
    // The call list is read from its front, so GoHome has to be the very first thing asked of the
    // control; later calls don't matter here.
    EXPECT_EQ(ControlOf(Page(0)).Calls().front(), "GoHome");
    EXPECT_EQ(TabText(0), "起始页");
    EXPECT_EQ(Page(0)->GetTitle(), "起始页");
}

TEST_F(FrameTest, TabReadsPleaseWaitUntilThePageHasATitle) {
    factory.Site().Add("tabrino://start/", {.hangs = true});
    // The load never ends, so settling would fail the fixture's own assertion. Without it the tab
    // can be read while the title is still outstanding.
    MakeFrame(false);
    EXPECT_EQ(TabText(0), CIEView::kPendingTitle);
    EXPECT_EQ(frame->GetTabStrip()->GetItemTip(0).utf8_string(), CIEView::kPendingTitle);
}

TEST_F(FrameTest, ActivatingOutOfRangeChangesNothing) {
    MakeFrame();
    OpenPagesUntil(2);
    // With two pages the valid indexes are 0 and 1, so 2 is the first one past the end. -1 matters
    // because GetActiveIndex returns it when no page is active, and passing it back in must be
    // refused as well.
    for (const int index : {-1, 2, 99}) {
        EXPECT_FALSE(Pages().ActivatePage(index)) << index;
        EXPECT_EQ(Pages().GetActiveIndex(), 1);
        EXPECT_EQ(Pages().GetActivePage(), Page(1));
    }
    EXPECT_FALSE(Pages().RemovePage(-1));
    EXPECT_FALSE(Pages().RemovePage(2));
    EXPECT_EQ(Pages().GetPageCount(), 2);
}

TEST_F(FrameTest, OnlyTheActivePageIsShownAndEnabled) {
    MakeFrame();
    OpenPagesUntil(3);
    // Page 2 is in front after opening, so choosing the middle page leaves one neighbour on either
    // side that must be hidden and disabled.
    Pages().ActivatePage(1);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Page(index)->IsShown(), index == 1) << index;
        EXPECT_EQ(Page(index)->IsEnabled(), index == 1) << index;
    }
    EXPECT_EQ(Page(1)->GetSize(), Pages().GetClientSize());
}

TEST_F(FrameTest, ReactivatingTheActivePageDoesNotRunItsActivationAgain) {
    MakeFrame();
    // Activating a page normally rewrites the window title. A text no page would produce therefore
    // survives only if the second activation is skipped, though the call still returns true.
    frame->SetTitle("marker");
    EXPECT_TRUE(Pages().ActivatePage(0));
    EXPECT_EQ(WindowTitle(), "marker");
    EXPECT_TRUE(Page(0)->IsShown());
    EXPECT_TRUE(Page(0)->IsEnabled());
}

TEST_F(FrameTest, AfterRemovingTheActivePageThereIsNoneUntilTheNextActivation) {
    MakeFrame();
    OpenPagesUntil(3);
    // Kept as a pointer so that the later check compares the page itself, not whatever then stands
    // at index 1.
    CIEView* const second = Page(1);
    ASSERT_EQ(Pages().GetActiveIndex(), 2);
    ASSERT_TRUE(Pages().RemovePage(2));
    EXPECT_EQ(Pages().GetActivePage(), nullptr);
    EXPECT_EQ(Pages().GetActiveIndex(), -1);
    EXPECT_EQ(Pages().GetPageCount(), 2);
    ASSERT_TRUE(Pages().ActivatePage(1));
    EXPECT_EQ(Pages().GetActivePage(), second);
    EXPECT_TRUE(second->IsShown());
}

TEST_F(FrameTest, BeforeNavigateOnTheActivePageTitlesFromTheUrlButLeavesTheTab) {
    factory.Site().Add("tabrino://start/", {.title = "起始页"});
    MakeFrame();
    auto& control = ControlOf(Page(0));
    // This announces a navigation without loading anything, so the control's location stays at the
    // start page while the page title already takes the new address.
    control.FireBeforeNavigate("http://next.example/");
    EXPECT_EQ(Page(0)->GetTitle(), "http://next.example/");
    EXPECT_EQ(WindowTitle(), "http://next.example/ - Tabrino");
    EXPECT_EQ(TabText(0), "起始页");
    // The box shows where the control is, not where it is going.
    EXPECT_EQ(frame->GetAddressBox()->GetValue().utf8_string(), control.GetLocationURL());
}

TEST_F(FrameTest, InnerFrameNavigationAlsoTitlesTheActivePageUntilTheDocumentNamesItself) {
    factory.Site().Add("http://outer.example/", {.frames = {"http://inner.example/"}});
    MakeFrame();
    std::vector<std::string> titles;
    // Watching starts after the first page has settled. A title is recorded when it differs from
    // the last one, so repeated steps collapse and the outer, inner, outer sequence leaves three
    // entries.
    ControlOf(Page(0)).SetStepObserver([&] {
        if (titles.empty() || titles.back() != WindowTitle()) {
            titles.push_back(WindowTitle());
        }
    });
    Page(0)->NavigateTo("http://outer.example/");
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(Page(0)->GetControl()->GetLocationURL(), "http://outer.example/");
    // The outer document has no title, so it is named by its address in the end.
    EXPECT_EQ(titles, (std::vector<std::string>{"http://outer.example/ - Tabrino",
                                                "http://inner.example/ - Tabrino",
                                                "http://outer.example/ - Tabrino"}));
    EXPECT_EQ(Page(0)->GetTitle(), "http://outer.example/");
    EXPECT_EQ(TabText(0), "http://outer.example/");
}

TEST_F(FrameTest, AnUntitledPageAfterATitledOneIsNamedByItsAddress) {
    factory.Site().Add("http://titled.example/", {.title = "Titled"});
    MakeFrame();
    Page(0)->NavigateTo("http://titled.example/");
    ASSERT_TRUE(SettleLoads());
    // Makes sure there is an old title that could wrongly linger, or the checks below would prove
    // nothing.
    ASSERT_EQ(TabText(0), "Titled");

    Page(0)->NavigateTo("http://untitled.example/");
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(TabText(0), "http://untitled.example/");
    EXPECT_EQ(frame->GetTabStrip()->GetItemTip(0).utf8_string(), "http://untitled.example/");
    EXPECT_EQ(WindowTitle(), "http://untitled.example/ - Tabrino");
}

TEST_F(FrameTest, BackgroundPageTitleRenamesOnlyItsTab) {
    MakeFrame();
    // The command toggles a setting that a clean profile has on, so sending it once turns it off,
    // and the page opened next stays behind page 0.
    Command(res::ID_ACTIVATE_NEW_WINDOW);
    ASSERT_FALSE(frame->ActivatesNewPages());
    OpenPagesUntil(2);
    ASSERT_EQ(Pages().GetActivePage(), Page(0));
    const std::string title = WindowTitle();
    const wxString address = frame->GetAddressBox()->GetValue();
    ControlOf(Page(1)).FireTitleChange("后台");
    EXPECT_EQ(TabText(1), "后台");
    EXPECT_EQ(frame->GetTabStrip()->GetItemTip(1).utf8_string(), "后台");
    EXPECT_EQ(WindowTitle(), title);
    EXPECT_EQ(frame->GetAddressBox()->GetValue(), address);
}

TEST_F(FrameTest, AnyCommandStateEventPushesBothFlagsOfTheActivePage) {
    MakeFrame();
    auto& control = ControlOf(Page(0));
    control.FireCommandState(browser::kCommandBack, true);
    EXPECT_TRUE(frame->IsBackEnabled());
    EXPECT_FALSE(frame->IsForwardEnabled());
    // Both frame flags are set to the opposite of the page's state. The next event names neither
    // direction, so they come right only if the page pushes its own stored pair; the true it
    // carries must not enable forward.
    frame->SetBackEnabled(false);
    frame->SetForwardEnabled(true);
    control.FireCommandState(browser::kCommandUpdate, true);
    EXPECT_TRUE(frame->IsBackEnabled());
    EXPECT_FALSE(frame->IsForwardEnabled());
    EXPECT_TRUE(Page(0)->CanGoBack());
    EXPECT_FALSE(Page(0)->CanGoForward());
}

TEST_F(FrameTest, PageActivatedBeforeAnyTitleGivesTheTitleRuleAnEmptyText) {
    MakeFrame();
    // Its load has not begun yet when the new page is activated.
    ASSERT_NE(frame->OnOpenPage(), nullptr);
    EXPECT_EQ(Page(1)->GetTitle(), "");
    EXPECT_EQ(WindowTitle(), " - Tabrino");
}

TEST_F(FrameTest, NewWindowHandsBackTheControlOfANewPage) {
    MakeFrame();
    browser::BrowserControl* const target =
        ControlOf(Page(0)).FireNewWindow("http://popup.example/");
    // Checked before any events are pumped: the page must exist by the time the call returns,
    // since its control is the return value.
    ASSERT_EQ(Pages().GetPageCount(), 2);
    EXPECT_EQ(target, Page(1)->GetControl());
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(Page(1)->GetControl()->GetLocationURL(), "http://popup.example/");
}

}  // namespace
