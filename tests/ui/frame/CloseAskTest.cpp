// Closes the user asks for wait for the page's document: a page that asks the user to stay
// keeps its tab, and the window keeps all its pages while one of them stays.
#include <wx/app.h>

#include <string>
#include <vector>

#include "FrameFixture.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

using browser::FakeBrowserControl;

class CloseAskTest : public FrameTest {
  protected:
    std::vector<long long> Serials() const {
        std::vector<long long> serials;
        for (int index = 0; index < Pages().GetPageCount(); ++index) {
            serials.push_back(Page(index)->GetSerial());
        }
        return serials;
    }

    FakeBrowserControl& Control(int index) const { return ControlOf(Page(index)); }

    // Until the page's document shows its question.
    bool Asking(FakeBrowserControl& control) const {
        return testsupport::PumpUntil([&control] { return control.IsAskingToStay(); });
    }

    // Lets every answer under way arrive.
    static void Settle() {
        testsupport::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }

    // Whether the window went, or is about to.
    bool WindowCloses() const { return destroyed || wxTheApp->IsScheduledForDestruction(frame); }

    void WatchDestruction() {
        frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            destroyed = destroyed || event.GetEventObject() == frame;
            event.Skip();
        });
    }

    bool destroyed = false;
};

struct AnswerCase {
    const char* name;
    bool leave;
};

class CloseAnswerTest : public CloseAskTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(CloseAnswerTest, TheTabGoesOnlyWhenThePageIsLeft) {
    MakeFrame();
    OpenPagesUntil(3);
    const std::vector<long long> before = Serials();
    FakeBrowserControl& asking = Control(2);
    asking.SetCloseReply(FakeBrowserControl::CloseReply::Ask);

    Command(res::ID_CLOSE_PAGE);
    ASSERT_TRUE(Asking(asking));
    // Asked again while the question is open, the page stays as it is.
    Command(res::ID_CLOSE_PAGE);
    Settle();
    EXPECT_EQ(Serials(), before);

    ASSERT_TRUE(asking.AnswerCloseQuestion(GetParam().leave));
    Settle();
    const std::vector<long long> kept = {before[0], before[1]};
    EXPECT_EQ(Serials(), GetParam().leave ? kept : before);
    EXPECT_EQ(frame->CanReopenClosedPage(), GetParam().leave);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseAnswerTest,
                         testing::Values(AnswerCase{"Stay", false}, AnswerCase{"Leave", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloseAskTest, APageThatAgreesClosesWithoutAQuestion) {
    MakeFrame();
    OpenPagesUntil(2);
    const long long first = Page(0)->GetSerial();
    Command(res::ID_CLOSE_PAGE);
    EXPECT_EQ(Control(1).Calls().back(), "RequestClose");
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Pages().GetPageCount() == 1; }));
    EXPECT_EQ(Serials(), std::vector<long long>{first});
}

TEST_F(CloseAskTest, ClosingAllStopsAtThePageThatStays) {
    MakeFrame();
    OpenPagesUntil(3);
    const std::vector<long long> before = Serials();
    FakeBrowserControl& asking = Control(1);
    asking.SetCloseReply(FakeBrowserControl::CloseReply::Ask);

    Command(res::ID_CLOSE_ALL_PAGES);
    ASSERT_TRUE(Asking(asking));
    ASSERT_TRUE(asking.AnswerCloseQuestion(false));
    Settle();
    EXPECT_EQ(Serials(), (std::vector<long long>{before[0], before[1]}));
    // Nothing of the stopped round is left to close a page later.
    Command(res::ID_CLOSE_PAGE);
    ASSERT_TRUE(Asking(asking));
    ASSERT_TRUE(asking.AnswerCloseQuestion(true));
    Settle();
    EXPECT_EQ(Serials(), std::vector<long long>{before[0]});
}

TEST_F(CloseAskTest, TheWindowStaysWithAllItsPagesWhileOneStays) {
    MakeFrame();
    OpenPagesUntil(3);
    WatchDestruction();
    const std::vector<long long> before = Serials();
    FakeBrowserControl& asking = Control(1);
    asking.SetCloseReply(FakeBrowserControl::CloseReply::Ask);

    EXPECT_FALSE(frame->Close());
    ASSERT_TRUE(Asking(asking));
    // The question shows in its page, which comes to the front.
    EXPECT_EQ(frame->GetActivePage(), Page(1));
    ASSERT_TRUE(asking.AnswerCloseQuestion(false));
    Settle();
    EXPECT_FALSE(WindowCloses());
    EXPECT_EQ(Serials(), before);
    EXPECT_FALSE(frame->CanReopenClosedPage());

    // Asked again, every page is asked again, and the window goes once all agree.
    Control(0).ClearCalls();
    EXPECT_FALSE(frame->Close());
    ASSERT_TRUE(Asking(asking));
    EXPECT_EQ(Control(0).Calls(), std::vector<std::string>{"RequestClose"});
    ASSERT_TRUE(asking.AnswerCloseQuestion(true));
    const bool closed = testsupport::PumpUntil([this] { return WindowCloses(); });
    frame = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(CloseAskTest, ACloseWhileANavigationAsksKeepsThePageWhateverTheAnswer) {
    MakeFrame();
    OpenPagesUntil(2);
    const std::vector<long long> before = Serials();
    FakeBrowserControl& asking = Control(1);
    asking.AskToLeaveForNavigation();

    Command(res::ID_CLOSE_PAGE);
    Settle();
    // Leaving was the navigation's answer: the tab stays, and a later close is asked anew.
    ASSERT_TRUE(asking.AnswerCloseQuestion(true));
    Settle();
    EXPECT_EQ(Serials(), before);
    Command(res::ID_CLOSE_PAGE);
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Pages().GetPageCount() == 1; }));
}

TEST_F(CloseAskTest, APageOpenedWhileTheWindowWaitsCallsTheCloseOff) {
    MakeFrame();
    OpenPagesUntil(2);
    WatchDestruction();
    FakeBrowserControl& asking = Control(0);
    asking.SetCloseReply(FakeBrowserControl::CloseReply::Ask);

    EXPECT_FALSE(frame->Close());
    ASSERT_TRUE(Asking(asking));
    Command(res::ID_NEW_WINDOW);
    const std::vector<long long> opened = Serials();
    ASSERT_EQ(opened.size(), 3U);
    // The page's leave answered a close that was called off: nothing goes.
    ASSERT_TRUE(asking.AnswerCloseQuestion(true));
    Settle();
    EXPECT_FALSE(WindowCloses());
    EXPECT_EQ(Serials(), opened);
}

// A page opened for a link whose load became a download goes without answering.
struct GoneCase {
    const char* name;
    bool window;  // asked by the window's close, else by closing all pages
};

class ClosePageGoneTest : public CloseAskTest, public testing::WithParamInterface<GoneCase> {
  protected:
    // Three pages, the last opened for a link, not yet shown, asking to stay and active.
    FakeBrowserControl& OpenForLink() {
        factory.Site().Add("http://a.example/", {.title = "甲"});
        // Its load waits until it becomes a download.
        factory.Site().Add("http://link.example/", {.hangs = true});
        MakeFrame();
        OpenPagesUntil(2);
        Page(1)->NavigateTo("http://a.example/");
        EXPECT_TRUE(SettleLoads());
        Control(1).FireOpenInBackground("http://link.example/");
        FakeBrowserControl& link = Control(2);
        link.SetCloseReply(FakeBrowserControl::CloseReply::Ask);
        ClickTab(2);
        return link;
    }
};

TEST_P(ClosePageGoneTest, WhatWaitedOnItGoesOn) {
    FakeBrowserControl& link = OpenForLink();
    WatchDestruction();
    if (GetParam().window) {
        Control(0).SetCloseReply(FakeBrowserControl::CloseReply::Ask);
        EXPECT_FALSE(frame->Close());
        ASSERT_TRUE(Asking(Control(0)));
        ASSERT_TRUE(Control(0).AnswerCloseQuestion(true));
    } else {
        Command(res::ID_CLOSE_ALL_PAGES);
    }
    ASSERT_TRUE(Asking(link));
    link.FireLoadBecameDownload();
    if (GetParam().window) {
        const bool closed = testsupport::PumpUntil([this] { return WindowCloses(); });
        frame = nullptr;
        EXPECT_TRUE(closed);
        return;
    }
    // The other pages are asked in turn and agree.
    EXPECT_TRUE(testsupport::PumpUntil([this] { return Pages().GetPageCount() == 1; }));
    // Nothing of the round is left to close more than the one page asked later.
    OpenPagesUntil(3);
    Command(res::ID_CLOSE_PAGE);
    Settle();
    EXPECT_EQ(Pages().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Requests, ClosePageGoneTest,
                         testing::Values(GoneCase{"WindowClose", true},
                                         GoneCase{"CloseAll", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloseAskTest, AnEndTheSystemForcesAsksNoPage) {
    MakeFrame();
    OpenPagesUntil(2);
    Control(0).SetCloseReply(FakeBrowserControl::CloseReply::Ask);
    EXPECT_TRUE(frame->Close(true));
    EXPECT_TRUE(WindowCloses());
    EXPECT_FALSE(Control(0).IsAskingToStay());
    EXPECT_NE(Control(0).Calls().back(), "RequestClose");
    frame = nullptr;
}

}  // namespace
