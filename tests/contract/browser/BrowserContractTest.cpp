/*
 * Runs one set of expectations against two browser engines, Fake and WebKit, so that both drive a
 * control in the same way. A typical test registers pages with the engine, makes a control that
 * reports to an EventRecorder, calls the control, and pumps the event loop until the awaited lines
 * are in the log. It then compares the recorded order of events and the control's own answers with
 * fixed expectations. A second suite builds on the first one's fixture: it takes a real history
 * state, spoils it in many ways, and checks that a control refuses the result and stays as it was.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/SessionFile.h"
#include "tests/contract/browser/EventRecorder.h"
#include "tests/contract/browser/TestEngines.h"
#include "tests/support/common/WxTestEnvironment.h"

using testsupport::PumpUntil;
using Lines = std::vector<std::string>;

namespace {

// The events whose order both engines fix; where a title arrives relative to them is up to
// the engine's web process, so titles are checked on their own.
const Lines kOrdered = {"BeforeNavigate2", "NavigateComplete2", "DocumentComplete",
                        "CommandStateChange", "NewWindow2"};

// This and the builders below must produce exactly the text EventRecorder writes, because lines
// are compared whole. A changed wording there has to be changed here too.
std::string Before(const std::string& url) {
    return "BeforeNavigate2 " + url;
}
std::string Navigated(const std::string& url) {
    return "NavigateComplete2 " + url;
}
std::string Completed(const std::string& url) {
    return "DocumentComplete " + url;
}
std::string Title(const std::string& text) {
    return "TitleChange " + text;
}
std::string Forward(bool on) {
    // Command 1 is forward and command 2 is back, so Forward(false) gives "CommandStateChange 1
    // off".
    return std::string("CommandStateChange 1 ") + (on ? "on" : "off");
}
std::string Back(bool on) {
    return std::string("CommandStateChange 2 ") + (on ? "on" : "off");
}

// Gives the position of the first equal line, or -1 when there is none. In {"a", "b", "b"}, "b" is
// at 1 and "c" is at -1.
std::ptrdiff_t IndexOf(const Lines& lines, const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

}  // namespace

// Fixture shared by both suites. GoogleTest builds a new one for each test, so pages and controls
// of one test are not seen by the next through this object.
class BrowserContract : public ::testing::TestWithParam<EngineKind> {
  protected:
    void SetUp() override { engine = MakeTestEngine(GetParam()); }

    // Events arrive later from the event loop, so the recorder has to outlive the control. Tests
    // declare the recorder first, which makes the control go away before it.
    std::unique_ptr<browser::BrowserControl> Make(EventRecorder& recorder) {
        return engine->Factory().Create(testsupport::WxTestEnvironment::Frame(), recorder);
    }
    // Looks through the whole log, not just what is new. A line left by an earlier step ends the
    // wait at once, so a step that expects the same line again needs a cleared log.
    static bool WaitFor(const EventRecorder& recorder, const std::string& line) {
        return PumpUntil([&] { return recorder.Saw(line); });
    }
    // Waits until url's document is complete and, when it has one, its title arrived.
    static bool WaitForDocument(const EventRecorder& recorder, const std::string& url,
                                const std::string& title = {}) {
        // Both conditions are tested on each pass, so completion and title may arrive in either
        // order. An empty title means that completion alone is awaited.
        return PumpUntil([&] {
            return recorder.Saw(Completed(url)) && (title.empty() || recorder.Saw(Title(title)));
        });
    }
    // The title arrives once, after the document it belongs to is shown.
    static void ExpectTitleAfterCommit(const EventRecorder& recorder, const std::string& url,
                                       const std::string& title) {
        const auto& log = recorder.log;
        // Counts over the whole log, so an earlier load with the same title must have been cleared
        // away before this is called.
        EXPECT_EQ(std::count(log.begin(), log.end(), Title(title)), 1)
            << ::testing::PrintToString(log);
        EXPECT_GT(IndexOf(log, Title(title)), IndexOf(log, Navigated(url)))
            << ::testing::PrintToString(log);
    }
    bool IsWebKit() const { return GetParam() == EngineKind::WebKit; }

    // Outlives the controls of a test, since they are locals of the test body and the fixture is
    // destroyed after the body returns.
    std::unique_ptr<TestEngine> engine;
};

// Fixes the basic sequence the other tests vary: start, both command states, commit, completion.
TEST_P(BrowserContract, LoadReportsStartThenCommitThenCompletion) {
    const auto page = engine->AddPage("/a", Titled("A"));
    EventRecorder recorder;
    const auto control = Make(recorder);

    control->Navigate2(page);
    // Nothing has pumped the event loop yet, so a line here would mean that the control called
    // back from inside Navigate2.
    EXPECT_TRUE(recorder.log.empty()) << "events come from the event loop, not from the call";
    ASSERT_TRUE(WaitForDocument(recorder, page, "A"));

    // The first load reports both commands as off, between the start and the commit. Titles are
    // filtered out by kOrdered and checked on the next line.
    EXPECT_EQ(recorder.Only(kOrdered),
              (Lines{Before(page), Forward(false), Back(false), Navigated(page), Completed(page)}));
    ExpectTitleAfterCommit(recorder, page, "A");
    EXPECT_EQ(control->GetLocationURL(), page);
    EXPECT_TRUE(control->HasDocument());
    EXPECT_FALSE(control->ShowsOwnPage());
}

// A failed load must look like an ordinary one to the page: the same five ordered events at the
// requested address. Only the title and ShowsOwnPage tell that the control's own error page is on
// display.
TEST_P(BrowserContract, UnreachableServerShowsTheErrorPageAtItsAddress) {
    const auto page = engine->AddUnreachable("/gone");
    EventRecorder recorder;
    const auto control = Make(recorder);

    control->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(recorder, page, "无法显示此网页"));

    EXPECT_EQ(recorder.Only(kOrdered),
              (Lines{Before(page), Forward(false), Back(false), Navigated(page), Completed(page)}));
    ExpectTitleAfterCommit(recorder, page, "无法显示此网页");
    EXPECT_EQ(control->GetLocationURL(), page);
    EXPECT_TRUE(control->ShowsOwnPage());

    // The next document that shows is the page's own again.
    const auto next = engine->AddPage("/next", Titled("Next"));
    control->Navigate2(next);
    ASSERT_TRUE(WaitForDocument(recorder, next, "Next"));
    EXPECT_FALSE(control->ShowsOwnPage());
}

TEST_P(BrowserContract, StoppedLoadCompletesNothingAndReturnsToTheShownAddress) {
    const auto slow = engine->AddHanging("/slow");
    const auto next = engine->AddPage("/next", Titled("Next"));
    EventRecorder recorder;
    const auto control = Make(recorder);

    control->Navigate2(slow);
    // Waits for the request as well as the start event, so that Stop hits a load that is truly
    // under way and waiting for its server.
    ASSERT_TRUE(PumpUntil([&] { return engine->Fetching(slow) && recorder.Saw(Before(slow)); }));
    control->Stop();
    // Nothing was shown before the stopped load, so the address to return to is the empty one. The
    // change may need the event loop, hence the wait.
    EXPECT_TRUE(PumpUntil([&] { return control->GetLocationURL().empty(); }))
        << control->GetLocationURL();
    EXPECT_FALSE(control->HasDocument());

    // Whatever the stopped load still had to say would come before the next load starts.
    control->Navigate2(next);
    ASSERT_TRUE(WaitForDocument(recorder, next, "Next"));
    const auto ordered = recorder.Only(kOrdered);
    // Keeps the lines ahead of the next load's start. With three lines from the slow load, IndexOf
    // gives 3 and the range holds entries 0 to 2, which must include neither a commit nor a
    // completion.
    const Lines stopped(ordered.begin(), ordered.begin() + IndexOf(ordered, Before(next)));
    EXPECT_EQ(stopped, (Lines{Before(slow), Forward(false), Back(false)}));
}

// An inner frame reports only its start, placed between the page's commit and the page's
// completion. It adds no commit or completion line of its own.
TEST_P(BrowserContract, InnerFramesNavigateAfterTheirPageCommits) {
    const auto page = engine->AddPage("/framed", Titled("Framed", {"/inner"}));
    const auto inner = engine->AddPage("/inner", Titled("Inner"));
    EventRecorder recorder;
    const auto control = Make(recorder);

    control->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(recorder, page, "Framed"));

    EXPECT_EQ(recorder.Only(kOrdered), (Lines{Before(page), Forward(false), Back(false),
                                              Navigated(page), Before(inner), Completed(page)}));
    EXPECT_FALSE(recorder.Saw(Title("Inner"))) << "an inner frame's title is not the page's";
}

TEST_P(BrowserContract, ADocumentWithoutLeaveHandlersAgreesToCloseWithoutAQuestion) {
    const auto page = engine->AddPage("/a", Titled("A"));
    EventRecorder shown;
    const auto loaded = Make(shown);
    loaded->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(shown, page, "A"));
    // And a control that never loaded anything.
    EventRecorder empty;
    const auto fresh = Make(empty);

    // Drops the loading events, so the logs hold only what follows the close requests.
    for (EventRecorder* const recorder : {&shown, &empty}) {
        recorder->log.clear();
    }
    // Both requests are made before the loop runs again. Separate recorders keep the two answers
    // apart.
    loaded->RequestClose();
    fresh->RequestClose();
    ASSERT_TRUE(WaitFor(shown, "CloseAnswered leave"));
    ASSERT_TRUE(WaitFor(empty, "CloseAnswered leave"));
    // Asking for both event names proves two things at once: there was exactly one answer, and no
    // question came before or after it.
    EXPECT_EQ(shown.Only({"CloseAnswered", "CloseQuestion"}), Lines{"CloseAnswered leave"});
    EXPECT_EQ(empty.Only({"CloseAnswered", "CloseQuestion"}), Lines{"CloseAnswered leave"});
}

TEST_P(BrowserContract, UntitledDocumentIsTitledWithItsAddress) {
    const auto titled = engine->AddPage("/titled", Titled("Titled"));
    const auto untitled = engine->AddPage("/plain", Titled(""));
    EventRecorder recorder;
    const auto control = Make(recorder);

    control->Navigate2(titled);
    ASSERT_TRUE(WaitForDocument(recorder, titled, "Titled"));
    control->Navigate2(untitled);
    // The address is passed as the expected title too, since that is what stands in for an empty
    // one.
    ASSERT_TRUE(WaitForDocument(recorder, untitled, untitled));
    control->Navigate2(titled);
    // WaitForDocument would return at once here, because the first visit already left the same
    // completion and title in the log. Counting to the third title waits for the new one.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Only({"TitleChange"}).size() == 3; }));

    EXPECT_EQ(recorder.Only({"TitleChange"}),
              (Lines{Title("Titled"), Title(untitled), Title("Titled")}));
    ExpectTitleAfterCommit(recorder, untitled, untitled);
}

TEST_P(BrowserContract, BackAndForwardAvailabilityFollowsTheHistory) {
    const auto first = engine->AddPage("/first", Titled("First"));
    const auto second = engine->AddPage("/second", Titled("Second"));
    EventRecorder recorder;
    const auto control = Make(recorder);
    // Runs one move on a cleared log and returns its ordered events, so each expectation below
    // covers that move alone although the history grows from step to step.
    const auto step = [&](auto action, const std::string& url, const std::string& title) {
        recorder.log.clear();
        action();
        EXPECT_TRUE(WaitForDocument(recorder, url, title));
        return recorder.Only(kOrdered);
    };

    EXPECT_EQ(
        step([&] { control->Navigate2(first); }, first, "First"),
        (Lines{Before(first), Forward(false), Back(false), Navigated(first), Completed(first)}));
    // Only changes are reported once the first load is done: forward was off and stays off, so
    // back turning on is the single command line.
    EXPECT_EQ(step([&] { control->Navigate2(second); }, second, "Second"),
              (Lines{Before(second), Back(true), Navigated(second), Completed(second)}));
    // In a move through the history the command states change before the start event, whereas in a
    // new load they follow it.
    EXPECT_EQ(
        step([&] { control->GoBack(); }, first, "First"),
        (Lines{Forward(true), Back(false), Before(first), Navigated(first), Completed(first)}));
    EXPECT_EQ(
        step([&] { control->GoForward(); }, second, "Second"),
        (Lines{Forward(false), Back(true), Before(second), Navigated(second), Completed(second)}));
    // A refresh leaves the position in the history alone, so no command line appears.
    EXPECT_EQ(step([&] { control->Refresh(); }, second, "Second"),
              (Lines{Before(second), Navigated(second), Completed(second)}));
    EXPECT_EQ(control->GetLocationURL(), second);
}

TEST_P(BrowserContract, MovesWithinADocumentReportItsPlaceAndItsTitleAgain) {
    const auto page = engine->AddPage("/long", Titled("Long"));
    // Differs from the page's address only after the "#", so going there moves within the loaded
    // document and does not fetch another.
    const auto place = page + "#end";
    EventRecorder recorder;
    const auto control = Make(recorder);
    control->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(recorder, page, "Long"));
    // The title is "Long" at both addresses, so the log must be cleared for the wait and for the
    // check that it arrives exactly once per move.
    const auto step = [&](auto action, const std::string& url) {
        recorder.log.clear();
        action();
        EXPECT_TRUE(WaitForDocument(recorder, url, "Long"));
        // The page set out for an address; the document it still shows names itself again.
        ExpectTitleAfterCommit(recorder, url, "Long");
        EXPECT_EQ(control->GetLocationURL(), url);
        return recorder.Only(kOrdered);
    };

    // Setting out for a place by address reports a start, and the place becomes a history entry of
    // its own, which turns back on.
    EXPECT_EQ(step([&] { control->Navigate2(place); }, place),
              (Lines{Before(place), Back(true), Navigated(place), Completed(place)}));
    // Going back or forward inside the document reports no start, unlike the same moves between
    // two documents. Commit and completion still come, with the new address.
    EXPECT_EQ(step([&] { control->GoBack(); }, page),
              (Lines{Forward(true), Back(false), Navigated(page), Completed(page)}));
    EXPECT_EQ(step([&] { control->GoForward(); }, place),
              (Lines{Forward(false), Back(true), Navigated(place), Completed(place)}));
}

TEST_P(BrowserContract, TextSizeLevelsReadBackAsSet) {
    EventRecorder recorder;
    const auto control = Make(recorder);
    EXPECT_EQ(control->GetTextSizeLevel(), std::optional<int>(2)) << "a new page is at 100 %";
    // The valid levels are 0 to 4, and a new control is at 2. Each must be accepted and read back
    // unchanged.
    for (int level = 0; level < 5; ++level) {
        EXPECT_TRUE(control->SetTextSizeLevel(level));
        EXPECT_EQ(control->GetTextSizeLevel(), std::optional<int>(level));
    }
    // These are the values just outside the range. The loop above ended on 4, so reading 4 again
    // shows that a refused level changes nothing.
    for (const int bad : {-1, 5}) {
        EXPECT_FALSE(control->SetTextSizeLevel(bad)) << bad;
        EXPECT_EQ(control->GetTextSizeLevel(), std::optional<int>(4)) << bad;
    }
}

TEST_P(BrowserContract, HomeIsTheBuiltInStartPage) {
    EventRecorder recorder;
    const auto control = Make(recorder);
    control->GoHome();
    ASSERT_TRUE(WaitForDocument(recorder, "tabrino://start/", "Tabrino 起始页"));
    EXPECT_EQ(control->GetLocationURL(), "tabrino://start/");
}

TEST_P(BrowserContract, PreparedLoadIsAdoptedByTheNextControl) {
    const auto page = engine->AddPage("/first", Titled("First"));
    // Has to come before Make, since the prepared load is meant for the control created next.
    engine->Factory().Prepare(page);
    EventRecorder recorder;
    const auto control = Make(recorder);
    // What the page does first: go home, then load the address it was started with.
    control->GoHome();
    control->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(recorder, page, "First"));

    // Exactly one load is reported, although the page was prepared, home was requested and the
    // address was then asked for. Taking up the prepared load must not repeat its events or lose
    // its start.
    EXPECT_EQ(recorder.Only(kOrdered),
              (Lines{Before(page), Forward(false), Back(false), Navigated(page), Completed(page)}));
    EXPECT_FALSE(recorder.Saw(Before("tabrino://start/")));
}

TEST_P(BrowserContract, FindTextAnswersWhetherThePageHasIt) {
    TestPage page = Titled("Words");
    page.body = "<p>a needle in a haystack</p>";
    const auto url = engine->AddPage("/words", page);
    EventRecorder recorder;
    const auto control = Make(recorder);
    control->Navigate2(url);
    ASSERT_TRUE(WaitForDocument(recorder, url, "Words"));

    // The search ignores case, as "NEEDLE" shows, and an empty text counts as not found.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"needle", true}, {"NEEDLE", true}, {"thread", false}, {"", false}}) {
        // Keeps "no answer yet" apart from "answered no". The callback writes to this local, so
        // the answer is awaited before the next search.
        std::optional<bool> found;
        control->FindText(text, {}, [&](bool answer) { found = answer; });
        ASSERT_TRUE(PumpUntil([&] { return found.has_value(); })) << text;
        EXPECT_EQ(*found, expected) << text;
    }
    control->FindFinish();
}

TEST_P(BrowserContract, SourceIsTheLoadedDocument) {
    TestPage page = Titled("Source");
    page.body = "<p>中文内容</p>";
    const auto url = engine->AddPage("/source", page);
    EventRecorder recorder;
    const auto control = Make(recorder);

    // The outer optional tells whether the callback has run, the inner one whether there was a
    // source. Without the outer level, "no document" would look the same as "not answered".
    std::optional<std::optional<std::string>> before;
    control->GetDocumentSource([&](std::optional<std::string> source) { before = source; });
    ASSERT_TRUE(PumpUntil([&] { return before.has_value(); }));
    EXPECT_EQ(*before, std::nullopt) << "no document yet";

    control->Navigate2(url);
    ASSERT_TRUE(WaitForDocument(recorder, url, "Source"));
    std::optional<std::optional<std::string>> after;
    control->GetDocumentSource([&](std::optional<std::string> source) { after = source; });
    ASSERT_TRUE(PumpUntil([&] { return after.has_value(); }));
    // Compares the full text with what the engine served. The Chinese body makes a wrong character
    // encoding show up as a difference.
    EXPECT_EQ(*after, HtmlFor(page));
}

TEST_P(BrowserContract, DeadPageProcessShowsOurPageAndRefreshLoadsTheDocumentAgain) {
    const auto page = engine->AddPage("/doomed", Titled("Doomed"));
    EventRecorder recorder;
    const auto control = Make(recorder);
    control->Navigate2(page);
    ASSERT_TRUE(WaitForDocument(recorder, page, "Doomed"));

    // The page's address is already in the log from the first load, and the replacement page
    // commits at that same address.
    recorder.log.clear();
    engine->KillPageProcess(*control);
    ASSERT_TRUE(WaitForDocument(recorder, page, "此网页的进程意外终止"));
    // The engine keeps the dead document in the history and adds our page after it.
    EXPECT_EQ(recorder.Only(kOrdered), (Lines{Back(true), Navigated(page), Completed(page)}));
    EXPECT_EQ(control->GetLocationURL(), page);

    recorder.log.clear();
    control->Refresh();
    ASSERT_TRUE(WaitForDocument(recorder, page, "Doomed"));
    // The refresh is a real load of the original address with its own start line, and not a reload
    // of the replacement page.
    EXPECT_EQ(recorder.Only(kOrdered), (Lines{Before(page), Navigated(page), Completed(page)}));
}

TEST_P(BrowserContract, NewWindowLoadsInTheHandedBackControl) {
    TestPage opener = Titled("Opener");
    // The opener shows a received message in its title, which turns the link between the two
    // windows into an event the test can wait for.
    opener.script = "addEventListener('message', e => { document.title = 'got ' + e.data; });";
    const auto openerUrl = engine->AddPage("/opener", opener);
    TestPage popup = Titled("Popup");
    // Sends only when the popup has an opener, so a window opened without one stays silent and
    // raises no script error.
    popup.script = "if (window.opener) window.opener.postMessage('hello', '*');";
    const auto popupUrl = engine->AddPage("/popup", popup);

    for (const bool byLink : {true, false}) {
        SCOPED_TRACE(byLink ? "target=_blank link" : "window.open");
        EventRecorder openerEvents;
        EventRecorder targetEvents;
        std::unique_ptr<browser::BrowserControl> target;
        // The test keeps ownership through target and hands back a bare pointer, so the new
        // control stays alive until the end of this round.
        openerEvents.makeTarget = [&] {
            // As a page does: a new page that starts for its home page, handed back.
            target = Make(targetEvents);
            target->GoHome();
            return target.get();
        };
        const auto control = Make(openerEvents);
        control->Navigate2(openerUrl);
        ASSERT_TRUE(WaitForDocument(openerEvents, openerUrl, "Opener"));

        engine->OpenNewWindow(*control, popupUrl, byLink);
        ASSERT_TRUE(WaitForDocument(targetEvents, popupUrl, "Popup"));
        EXPECT_TRUE(openerEvents.Saw("NewWindow2"));
        const auto ordered = targetEvents.Only(kOrdered);
        // The target had already set out for its home page, which may have left lines of its own.
        // The comparison therefore starts at the popup's start event and runs to the end.
        const auto start = IndexOf(ordered, Before(popupUrl));
        ASSERT_GE(start, 0);
        EXPECT_EQ(Lines(ordered.begin() + start, ordered.end()),
                  (Lines{Before(popupUrl), Forward(false), Back(false), Navigated(popupUrl),
                         Completed(popupUrl)}));
        EXPECT_EQ(target->GetLocationURL(), popupUrl);
        EXPECT_EQ(control->GetLocationURL(), openerUrl);
        // Checked only for WebKit and window.open. The other combinations are not held to this.
        if (IsWebKit() && !byLink) {
            // The popup kept its opener and could talk to it.
            EXPECT_TRUE(WaitFor(openerEvents, Title("got hello")));
        }
    }
}

// No makeTarget is set, so the recorder answers the request with a null target.
TEST_P(BrowserContract, NewWindowWithoutTargetIsDropped) {
    const auto openerUrl = engine->AddPage("/opener", Titled("Opener"));
    const auto popupUrl = engine->AddPage("/popup", Titled("Popup"));
    const auto laterUrl = engine->AddPage("/later", Titled("Later"));
    EventRecorder recorder;
    const auto control = Make(recorder);
    control->Navigate2(openerUrl);
    ASSERT_TRUE(WaitForDocument(recorder, openerUrl, "Opener"));

    engine->OpenNewWindow(*control, popupUrl, true);
    ASSERT_TRUE(WaitFor(recorder, "NewWindow2"));
    // A later load flushes the log: events of a popup loading in this control after all should
    // show up by the time the later page is complete.
    control->Navigate2(laterUrl);
    ASSERT_TRUE(WaitForDocument(recorder, laterUrl, "Later"));
    EXPECT_FALSE(recorder.Saw(Before(popupUrl)));
    EXPECT_EQ(control->GetLocationURL(), laterUrl);
}

TEST_P(BrowserContract, HistoryStateBringsBackTheListInANewControl) {
    const auto first = engine->AddPage("/first", Titled("First"));
    const auto second = engine->AddPage("/second", Titled("Second"));
    EventRecorder earlier;
    const auto original = Make(earlier);
    // An empty string is the answer for a control without history, which lets a caller tell that
    // there is nothing to store.
    EXPECT_EQ(original->GetHistoryState(), "") << "nothing shown, nothing to keep";
    original->Navigate2(first);
    ASSERT_TRUE(WaitForDocument(earlier, first, "First"));
    original->Navigate2(second);
    ASSERT_TRUE(WaitForDocument(earlier, second, "Second"));
    const std::string state = original->GetHistoryState();
    ASSERT_FALSE(state.empty());

    const auto shownFirst = engine->AddPage("/before", Titled("Before"));
    // A new page has started on its start page; a page kept open has shown one.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "after a page it showed" : "while its start page loads");
        EventRecorder recorder;
        const auto restored = Make(recorder);
        if (shown) {
            restored->Navigate2(shownFirst);
            ASSERT_TRUE(WaitForDocument(recorder, shownFirst, "Before"));
        } else {
            // The loop is not run after this call, so the restore meets a start page that is still
            // loading.
            restored->GoHome();
        }
        ASSERT_TRUE(restored->RestoreHistoryState(state));
        ASSERT_TRUE(WaitForDocument(recorder, second, "Second"))
            << ::testing::PrintToString(recorder.log);
        // Looks for one line instead of the full order, because what comes before it differs
        // between the two rounds.
        EXPECT_TRUE(recorder.Saw(Back(true))) << ::testing::PrintToString(recorder.log);
        EXPECT_EQ(restored->GetLocationURL(), second);

        recorder.log.clear();
        restored->GoBack();
        ASSERT_TRUE(WaitForDocument(recorder, first, "First"));
        // Forward turns on and back turns off, so the first page is the oldest entry. Had the page
        // shown earlier or the start page stayed in the list, back would still be on.
        EXPECT_EQ(recorder.Only(kOrdered), (Lines{Forward(true), Back(false), Before(first),
                                                  Navigated(first), Completed(first)}))
            << "what the control showed before is not in the restored list";
    }
}

// A state whose entries are the three pages, the middle one current: one entry behind, one
// ahead. The addresses have one length, so that another of that length can take their place
// in the engine's bytes.
struct ThreeEntries {
    // In the order of visiting, so urls[0] belongs to "/entry-1".
    std::vector<std::string> urls;
    std::string state;
};

class HistoryStateRefusal : public BrowserContract {
  protected:
    // Uses EXPECT checks since ASSERT works only in functions that return void. Callers therefore
    // check the state for emptiness before they build on it.
    ThreeEntries Entries() {
        ThreeEntries entries;
        EventRecorder recorder;
        const auto control = Make(recorder);
        for (const char* path : {"/entry-1", "/entry-2", "/entry-3"}) {
            entries.urls.push_back(engine->AddPage(path, Titled(path)));
            control->Navigate2(entries.urls.back());
            EXPECT_TRUE(WaitForDocument(recorder, entries.urls.back(), path));
        }
        control->GoBack();
        EXPECT_TRUE(WaitForDocument(recorder, entries.urls[1], "/entry-2"));
        entries.state = control->GetHistoryState();
        return entries;
    }

    // Each bad state is refused with the control left on what it showed.
    void ExpectRefused(const std::vector<std::pair<std::string, std::string>>& cases) {
        const auto shown = engine->AddPage("/shown", Titled("Shown"));
        const auto next = engine->AddPage("/next", Titled("Next"));
        EventRecorder recorder;
        const auto control = Make(recorder);
        control->Navigate2(shown);
        ASSERT_TRUE(WaitForDocument(recorder, shown, "Shown"));
        // A snapshot of the history before the first bad state. Comparing it after each case finds
        // a restore that returns false but has already altered the list.
        const std::string kept = control->GetHistoryState();
        recorder.log.clear();
        // The cases run one after another on the same control. EXPECT lets the loop go on after a
        // failure, and the case's name tells which state caused it.
        for (const auto& [name, state] : cases) {
            EXPECT_FALSE(control->RestoreHistoryState(state)) << name;
            EXPECT_EQ(control->GetHistoryState(), kept) << name;
        }
        // Whatever a refused state had started would show before the next load's events.
        control->Navigate2(next);
        ASSERT_TRUE(WaitForDocument(recorder, next, "Next"));
        // Leaves out command states, which this second load may change quite properly. One start
        // and one commit mean that no refused state began a load.
        EXPECT_EQ(recorder.Only({"BeforeNavigate2", "NavigateComplete2"}),
                  (Lines{Before(next), Navigated(next)}));
        EXPECT_EQ(control->GetLocationURL(), next);
    }
};

TEST_P(HistoryStateRefusal, RefusesBytesItCannotRead) {
    const ThreeEntries entries = Entries();
    ASSERT_FALSE(entries.state.empty());
    std::vector<std::pair<std::string, std::string>> cases{{"empty", ""}};
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(20240614);
    for (const std::size_t length : {1, 2, 7, 64, 500, 4096, 70000}) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            // The cast keeps the low eight bits of each number, so zero bytes and bytes above 127
            // can occur too.
            c = static_cast<char>(random());
        }
        cases.emplace_back("random " + std::to_string(length), bytes);
    }
    // The step grows with the length: 1, 2, 3 and so on up to 8, then 10, 12, 14, 16, 19. Cuts are
    // dense near the start and sparse later, which bounds the number of cases. The full length is
    // never reached, as the whole state is a valid one.
    for (std::size_t length = 1; length < entries.state.size(); length += 1 + length / 8) {
        cases.emplace_back("cut at " + std::to_string(length), entries.state.substr(0, length));
    }
    // Starts with a readable state and adds as many bytes as the bound allows, so the total is
    // over it by the size of the state.
    cases.emplace_back("past its bound",
                       entries.state + std::string(platform::kMaxHistoryStateBytes, 'x'));
    ExpectRefused(cases);
}

TEST_P(HistoryStateRefusal, RefusesAListWithAnAddressARestoredPageMayNotOpen) {
    const ThreeEntries entries = Entries();
    ASSERT_FALSE(entries.state.empty());
    const std::size_t length = entries.urls[0].size();
    std::vector<std::pair<std::string, std::string>> cases;
    for (const std::string scheme :
         {"javascript:void(0)//", "file:///etc/passwd#", "data:text/html,"}) {
        // Pads the address to the length of the one it replaces: a 20-character scheme text in a
        // 30-character address gets ten letters. Sizes within the bytes stay true, so the refusal
        // is down to the address and not to a broken layout. The scheme text must not be longer
        // than the address, or the unsigned subtraction would wrap.
        std::string hostile = scheme + std::string(length - scheme.size(), 'a');
        // Spoils one entry per state, giving nine states from three schemes and three entries.
        // This covers entries the control would not load straight away as well as the current one.
        for (std::size_t entry = 0; entry < entries.urls.size(); ++entry) {
            std::string state = entries.state;
            const std::string& url = entries.urls[entry];
            std::size_t replaced = 0;
            // Replaces each occurrence, since the engine may store an address more than once and a
            // remaining good copy would blur the case.
            for (auto at = state.find(url); at != std::string::npos; at = state.find(url, at)) {
                state.replace(at, url.size(), hostile);
                ++replaced;
            }
            // Without a replacement the state would still be valid, and the case would test
            // nothing.
            ASSERT_GT(replaced, 0U) << "the state names its entries";
            cases.emplace_back(hostile + " as entry " + std::to_string(entry), state);
        }
    }
    ExpectRefused(cases);
}

// The derived suite needs its own instantiation. It runs only the tests declared under its name,
// not those of BrowserContract again. The engine's name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, HistoryStateRefusal,
                         ::testing::Values(EngineKind::Fake, EngineKind::WebKit),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(Engines, BrowserContract,
                         ::testing::Values(EngineKind::Fake, EngineKind::WebKit),
                         [](const auto& info) { return std::string(NameOf(info.param)); });
