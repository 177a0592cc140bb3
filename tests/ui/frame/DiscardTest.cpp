// The desktop's low-memory warning reaches the pages: hidden ones that allow it give their
// memory back and come back, as they were, when their tab is selected.
#include <wx/app.h>

#include <string>
#include <vector>

#include "FrameFixture.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/KitEvents.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"

namespace {

constexpr int kCritical = 255;
constexpr int kMedium = 100;

class DiscardTest : public FrameTest {
  protected:
    void SelectTab(int index) {
        frame->GetTabStrip()->SetCurSel(index);
        wxNotifyEvent change(EVT_TCN_SELCHANGE, frame->GetTabStrip()->GetId());
        change.SetEventObject(frame->GetTabStrip());
        frame->GetTabStrip()->GetEventHandler()->ProcessEvent(change);
        ASSERT_TRUE(SettleLoads());
        // The answer of the page that went behind, about its typed text.
        wxTheApp->ProcessPendingEvents();
    }

    browser::FakeBrowserControl& Control(int index) const { return ControlOf(Page(index)); }

    std::vector<bool> Discarded() const {
        std::vector<bool> discarded;
        for (int index = 0; index < Pages().GetPageCount(); ++index) {
            discarded.push_back(Control(index).IsDiscarded());
        }
        return discarded;
    }
};

TEST_F(DiscardTest, CriticalWarningTakesEveryHiddenPageThatAllowsIt) {
    MakeFrame();
    OpenPagesUntil(4);
    Control(1).SetPlayingAudio(true);
    // Typed into while in front; it is asked as it goes behind.
    SelectTab(2);
    Control(2).SetEditedText(true);
    SelectTab(3);

    frame->OnLowMemory(kCritical);
    EXPECT_EQ(Discarded(), (std::vector<bool>{true, false, false, false}));

    // Once the text is sent, the page may go.
    SelectTab(2);
    Control(2).SetEditedText(false);
    SelectTab(3);
    frame->OnLowMemory(kCritical);
    EXPECT_EQ(Discarded(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(DiscardTest, MediumWarningTakesTheOlderHalfOfTheHiddenPages) {
    MakeFrame();
    OpenPagesUntil(5);
    // Last shown, oldest first: 2, 0, 3, 1; page 4 in front.
    for (const int index : {2, 0, 3, 1, 4}) {
        SelectTab(index);
    }

    frame->OnLowMemory(kMedium);
    EXPECT_EQ(Discarded(), (std::vector<bool>{true, false, true, false, false}));
    frame->OnLowMemory(kMedium);
    EXPECT_EQ(Discarded(), (std::vector<bool>{true, false, true, true, false}));
}

TEST_F(DiscardTest, APageThatMayShareTheFrontPagesProcessStays) {
    MakeFrame();
    OpenPagesUntil(3);
    Control(0).SetProcessGroup(Control(2).ProcessGroup());

    frame->OnLowMemory(kCritical);
    EXPECT_EQ(Discarded(), (std::vector<bool>{false, true, false}));
}

TEST_F(DiscardTest, SelectedDiscardedPageReloadsWithItsHistory) {
    MakeFrame();
    Page(0)->NavigateTo("http://example.test/two");
    ASSERT_TRUE(SettleLoads());
    const std::vector<std::string> back = Control(0).BackList();
    ASSERT_EQ(back.size(), 1u);
    OpenPagesUntil(2);

    frame->OnLowMemory(kCritical);
    ASSERT_TRUE(Control(0).IsDiscarded());
    Control(0).ClearCalls();
    SelectTab(0);
    EXPECT_FALSE(Control(0).IsDiscarded());
    EXPECT_EQ(Control(0).Calls(), (std::vector<std::string>{"Restore"}));
    EXPECT_EQ(Control(0).GetLocationURL(), "http://example.test/two");
    EXPECT_EQ(Control(0).BackList(), back);
    EXPECT_TRUE(frame->IsBackEnabled());
    EXPECT_EQ(WindowTitle().find("http://example.test/two"), 0u);
}

TEST_F(DiscardTest, WarningBelowTheLowLevelAsksForNothing) {
    MakeFrame();
    OpenPagesUntil(3);
    frame->OnLowMemory(10);
    EXPECT_EQ(Discarded(), (std::vector<bool>{false, false, false}));
}

}  // namespace
