// Pages talk to their window only through the host, and only the front page's state shows.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "browser/fake/FakeBrowserControl.h"
#include "browser/fake/FakeControlFactory.h"
#include "pages/IEView.h"
#include "pages/PageHost.h"
#include "pages/ViewManView.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

// Writes down every call a page makes upward, one line each.
class RecordingHost : public PageHost {
  public:
    // Kept in the order of arrival. Tests compare the whole list, so the order of calls matters
    // and an unexpected one fails the test.
    std::vector<std::string> calls;

    // The page itself is not written down, so tests give each page a different title to tell them
    // apart.
    void SetTabTextByPage(CView* page, const std::string& text) override {
        calls.push_back("tab " + text);
    }
    void SetMessageText(const std::string& text) override { calls.push_back("status " + text); }
    // Returning null means that no page was opened, and the control that asked for a new window
    // gets null in turn.
    CIEView* OnOpenPage() override {
        calls.emplace_back("open");
        return nullptr;
    }
    // Leaves no line in the list, so asking for the history does not disturb the expected calls.
    platform::UrlHistory* GetHistory() const override { return nullptr; }
    CIEView* OpenInBackground(const std::string& url) override {
        calls.push_back("background " + url);
        return nullptr;
    }
    void ShowPageSource(CIEView& page) override {
        calls.push_back("source " + std::to_string(page.GetSerial()));
    }

  protected:
    // This call and the ones below it show the state of a single page in the window. The tests
    // expect them from the front page only, whereas a tab's text may come from either page.
    void SetAddressText(const std::string& text) override { calls.push_back("address " + text); }
    void SetPageTitle(const std::string& text) override { calls.push_back("title " + text); }
    void SetZoomCode(int code) override { calls.push_back("zoom " + std::to_string(code)); }
    void SetBackEnabled(bool enabled) override {
        calls.push_back(std::string("back ") + (enabled ? "on" : "off"));
    }
    void SetForwardEnabled(bool enabled) override {
        calls.push_back(std::string("forward ") + (enabled ? "on" : "off"));
    }
    void SetPageMessage(const std::string& text) override { calls.push_back("message " + text); }
};

class PageHostTest : public testing::Test {
  protected:
    void SetUp() override {
        // Must come before the pages are made, because their controls come from this factory.
        browser::InstallControlFactory(&factory);
        window = new wxFrame(nullptr, wxID_ANY, wxASCII_STR("pages"));
        CCreateContext context;
        context.newViewClass = wxCLASSINFO(CViewManView);
        context.host = &host;
        manager = dynamic_cast<CViewManView*>(CreateViewObject(wxCLASSINFO(CViewManView)));
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(
            manager->CreateView(window, context, wxRect(0, 0, 400, 300), wxBORDER_NONE, wxID_ANY));
        // Makes pages 0 and 1. Page 0 is brought to the front below, so page 1 is the one behind
        // in every test until it is activated.
        for (int made = 0; made < 2; ++made) {
            ASSERT_NE(manager->CreatePage(wxCLASSINFO(CIEView)), nullptr);
        }
        window->Show();
        ASSERT_TRUE(manager->ActivatePage(0));
        ASSERT_TRUE(testsupport::PumpUntil([this] { return Page(0)->IsShownOnScreen(); }));
        // Waits until no control is loading; otherwise a late notice from a first load could land
        // among the calls a test is about to compare.
        ASSERT_TRUE(testsupport::PumpUntil([this] {
            for (const auto* control : factory.Controls()) {
                if (control->IsLoading()) {
                    return false;
                }
            }
            return true;
        }));
        // Drops what creating and activating the pages wrote down, so each test starts from an
        // empty list.
        host.calls.clear();
    }

    void TearDown() override {
        if (window != nullptr) {
            window->Destroy();
        }
        // The factory is a member of this fixture, so it must not stay installed once the fixture
        // is gone.
        browser::InstallControlFactory(nullptr);
    }

    CIEView* Page(int index) const { return dynamic_cast<CIEView*>(manager->GetPage(index)); }
    // The index has to name an existing page that already has its control, as both results are
    // dereferenced unchecked; after SetUp that means 0 or 1.
    browser::FakeBrowserControl& ControlOf(int index) const {
        return *dynamic_cast<browser::FakeBrowserControl*>(Page(index)->GetControl());
    }

    browser::FakeControlFactory factory;
    RecordingHost host;
    wxFrame* window = nullptr;
    CViewManView* manager = nullptr;
};

TEST_F(PageHostTest, OnlyTheFrontPageShowsItsTitleAndButtons) {
    ControlOf(1).FireTitleChange("behind");
    // The page behind still reports its title to its tab, but its back state goes no further.
    ControlOf(1).FireCommandState(browser::kCommandBack, true);
    EXPECT_EQ(host.calls, std::vector<std::string>{"tab behind"});

    host.calls.clear();
    ControlOf(0).FireTitleChange("front");
    // One changed command reports both buttons, which is why "forward off" is expected although
    // only back was fired.
    ControlOf(0).FireCommandState(browser::kCommandBack, true);
    // A title may end a navigation that never arrived, so the address is shown again with it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tab front", "title front",
                                                    "address " + ControlOf(0).GetLocationURL(),
                                                    "back on", "forward off"}));
}

TEST_F(PageHostTest, ActivatingAPageShowsItsWholeState) {
    // Read before the switch, because the address must appear without the page navigating
    // anywhere.
    const std::string location = ControlOf(1).GetLocationURL();
    // Fired while the page is still behind: it must remember the title, since "title second" is
    // expected only on activation.
    ControlOf(1).FireTitleChange("second");
    host.calls.clear();
    ASSERT_TRUE(manager->ActivatePage(1));
    // The pane's words of the page that went behind go with it.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"status ", "address " + location, "title second", "zoom 21",
                                        "back off", "forward off"}));
    EXPECT_FALSE(Page(0)->IsActive());

    // The page that went behind shows nothing any more.
    host.calls.clear();
    // Only the tab line may follow; a title or address line would mean that the page still counted
    // as the front one.
    ControlOf(0).FireTitleChange("first");
    EXPECT_EQ(host.calls, std::vector<std::string>{"tab first"});
}

TEST_F(PageHostTest, OnlyTheFrontPageReportsStatusTextAndAnyAsksForNewPages) {
    // A link the engine tells of after its page went behind is not shown over the front one.
    ControlOf(1).FireStatusText("behind");
    ControlOf(0).FireStatusText("hover");
    // The request of the page behind does reach the host as "open"; the null result is simply what
    // RecordingHost answers.
    EXPECT_EQ(ControlOf(1).FireNewWindow("http://popup.example/"), nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"status hover", "open"}));
}

TEST_F(PageHostTest, OnlyTheFrontPageSaysThatItsPopupWasRefused) {
    ControlOf(1).FirePopupRefused();
    // Nothing may be kept for later either: the list compared after the front page's turn holds a
    // single message.
    EXPECT_EQ(host.calls, std::vector<std::string>{});
    ControlOf(0).FirePopupRefused();
    EXPECT_EQ(host.calls, std::vector<std::string>{"message 已阻止此网站打开弹出窗口。"});
}

TEST_F(PageHostTest, AnyPageHandsTheUsersLinkAndSourceRequestsToItsWindow) {
    // Forgets the calls from the page's own first load, so that the last check sees only what the
    // background request caused.
    ControlOf(1).ClearCalls();
    // One request comes from the page behind and the other from the front page, as being in front
    // makes no difference to these two.
    ControlOf(1).FireOpenInBackground("http://link.example/");
    ControlOf(0).FireShowSource();
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"background http://link.example/",
                                        "source " + std::to_string(Page(0)->GetSerial())}));
    // The page that was asked loads nothing itself.
    EXPECT_EQ(ControlOf(1).Calls(), std::vector<std::string>{});
}

}  // namespace
