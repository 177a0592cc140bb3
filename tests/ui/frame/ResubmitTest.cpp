// A page about to send a form's data again asks through its window, which answers only once
// the user has said so, and refuses while it cannot ask.
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "pages/IEView.h"

namespace {

// These tests play both ends of the re-send question: the fake control fires the request as the
// engine would, and UserAnswer replies to the dialog in place of a person. The request only queues
// work, so a test fires it, looks at or changes the window, and then runs the pending events to
// let the question happen. The outcome is read from the control's list of calls, from the dialogs
// written down, and from the page title, which turns into "Posted" only if the form's address
// loads.
constexpr const char* kPosted = "http://shop.test/posted";

struct Question {
    std::string title;
    std::string text;
    std::string yes;
    std::string no;
    bool noByDefault = false;
};

// Stands in for the user at every modal dialog: writes the dialog down and gives the answer.
class UserAnswer : public wxModalDialogHook {
  public:
    // The hook is registered for just the lifetime of this object, so a test must create it before
    // it runs the pending events that bring up the dialog.
    explicit UserAnswer(int answer) : answer(answer) { Register(); }
    ~UserAnswer() override { Unregister(); }

    std::vector<Question> asked;
    // Runs as each dialog shows, to see what the window shows with it.
    std::function<void()> seen;

  protected:
    // Any result other than wxID_NONE makes wxWidgets skip showing the dialog and hand that result
    // to the caller of ShowModal, so no test waits for a person.
    int Enter(wxDialog* dialog) override {
        Question question;
        question.title = dialog->GetTitle().utf8_string();
        // A dialog of another kind is still written down, with its title only.
        if (auto* const message = dynamic_cast<wxMessageDialog*>(dialog)) {
            question.text = message->GetMessage().utf8_string();
            question.yes = message->GetYesLabel().utf8_string();
            question.no = message->GetNoLabel().utf8_string();
            question.noByDefault = (message->GetMessageDialogStyle() & wxNO_DEFAULT) != 0;
        }
        // Stored before the callback runs, so the callback already finds this dialog in the list.
        asked.push_back(question);
        if (seen) {
            seen();
        }
        return answer;
    }
    void Exit(wxDialog*) override {}

  private:
    int answer;
};

// Searches instead of comparing the whole list, for tests where the control may have received
// other calls too.
bool Called(const browser::FakeBrowserControl& control, const std::string& call) {
    const auto& calls = control.Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class ResubmitTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        factory.Site().Add(kPosted, {.title = "Posted"});
        MakeFrame();
        // Drops whatever building the frame asked of the control, so the tests that compare the
        // whole list see only the calls they cause.
        ControlOf(Page(0)).ClearCalls();
    }
};

// The answer given to the dialog, the one call the control must then receive, and whether the
// posted page loads.
struct AnswerCase {
    const char* name;
    int dialogAnswer;
    const char* call;
    bool loads;
};

class ResubmitAnswerTest : public ResubmitTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ResubmitAnswerTest, UserIsAskedOnceTheEngineCallHasReturned) {
    UserAnswer user(GetParam().dialogAnswer);
    browser::FakeBrowserControl& control = ControlOf(Page(0));
    control.FireConfirmResubmit(kPosted);
    // Not from inside the engine's call.
    EXPECT_TRUE(user.asked.empty());
    EXPECT_TRUE(control.Calls().empty());

    // Runs the queued question; the hook answers within this call, so the reply has reached the
    // control when it returns.
    wxTheApp->ProcessPendingEvents();
    // An assertion that stops the test, as front() on an empty list is undefined.
    ASSERT_EQ(user.asked.size(), 1u);
    const Question& question = user.asked.front();
    EXPECT_EQ(question.title, "重新发送表单");
    EXPECT_EQ(question.text,
              "此网页需要再次发送您之前提交的数据。重新发送会重复之前的操作（例如付款或提交订单）"
              "。要重新发送吗？");
    EXPECT_EQ(question.yes, "重新发送");
    EXPECT_EQ(question.no, "取消");
    EXPECT_TRUE(question.noByDefault);
    // Compares the whole list, so a second reply or a stray call would fail as well.
    EXPECT_EQ(control.Calls(), std::vector<std::string>{GetParam().call});
    ASSERT_TRUE(SettleLoads());
    // Sent again, the page shows the result; refused, it keeps what it showed.
    EXPECT_EQ(Page(0)->GetTitle() == "Posted", GetParam().loads);
}

// Closing the dialog without choosing counts as a refusal, with the same call as the "no" button.
INSTANTIATE_TEST_SUITE_P(Answers, ResubmitAnswerTest,
                         testing::Values(AnswerCase{"Resend", wxID_YES, "Resubmit resend", true},
                                         AnswerCase{"Cancel", wxID_NO, "Resubmit refused", false},
                                         AnswerCase{"Closed", wxID_CANCEL, "Resubmit refused",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResubmitTest, HiddenWindowRefusesWithoutAsking) {
    UserAnswer user(wxID_YES);
    frame->Hide();
    ControlOf(Page(0)).FireConfirmResubmit(kPosted);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(user.asked.empty());
    EXPECT_TRUE(Called(ControlOf(Page(0)), "Resubmit refused"));
    ASSERT_TRUE(SettleLoads());
    EXPECT_NE(Page(0)->GetTitle(), "Posted");
}

// Both requests are queued before either is handled, so one must not replace the other: two
// dialogs are written down and each control gets its own reply.
TEST_F(ResubmitTest, EveryPageGetsItsOwnAnswer) {
    OpenPagesUntil(2);
    UserAnswer user(wxID_YES);
    ControlOf(Page(0)).FireConfirmResubmit(kPosted);
    ControlOf(Page(1)).FireConfirmResubmit(kPosted);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(user.asked.size(), 2u);
    EXPECT_TRUE(Called(ControlOf(Page(0)), "Resubmit resend"));
    EXPECT_TRUE(Called(ControlOf(Page(1)), "Resubmit resend"));
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(Page(0)->GetTitle(), "Posted");
    EXPECT_EQ(Page(1)->GetTitle(), "Posted");
}

TEST_F(ResubmitTest, TheAskingPageIsShownWithItsQuestion) {
    OpenPagesUntil(2);
    UserAnswer user(wxID_NO);
    std::vector<const CIEView*> shown;
    // Runs from inside the hook, so it notes which page is active at the moment of the question,
    // not afterwards. Comparing the whole list also shows that there was one dialog.
    user.seen = [this, &shown] { shown.push_back(frame->GetActivePage()); };
    ControlOf(Page(0)).FireConfirmResubmit(kPosted);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(shown, std::vector<const CIEView*>{Page(0)});
}

TEST_F(ResubmitTest, APageClosedBeforeItsQuestionIsNotAskedAbout) {
    OpenPagesUntil(2);
    UserAnswer user(wxID_YES);
    ControlOf(Page(1)).FireConfirmResubmit(kPosted);
    // The page goes after its request is queued but before the request is handled, so the queued
    // work has to cope with a page that no longer exists.
    ASSERT_TRUE(frame->CloseCurrentPage());
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(user.asked.empty());
}

}  // namespace
