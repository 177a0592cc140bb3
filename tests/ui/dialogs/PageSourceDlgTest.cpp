/*
 * Opens page source windows over a fake browser control and checks their content, layout and
 * lifetime. The fixture owns a frame, a fake site and the controls; a control first loads a page
 * from the site and is then passed to CPageSourceDlg::Open, which returns a window the tests do
 * not hold in a smart pointer. The source reaches the edit on a later turn of the event loop, so
 * tests pump the loop until a condition holds and do not look straight after opening. Windows go
 * away by being closed or destroyed, or together with their owner.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "browser/fake/FakeBrowserControl.h"
#include "browser/fake/FakeSite.h"
#include "pages/PageSourceDlg.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

constexpr const char* kPageUrl = "http://source.test/page.html";

// The control's events are not what these tests look at.
class IgnoredEvents : public browser::BrowserEvents {
  public:
    void OnBeforeNavigate2(const std::string&, bool&) override {}
    void OnNavigateComplete2(const std::string&) override {}
    void OnDocumentComplete(const std::string&) override {}
    void OnTitleChange(const std::string&) override {}
    void OnCommandStateChange(long, bool) override {}
    void OnNewWindow2(browser::BrowserControl*&, bool&) override {}
    void OnStatusTextChange(const std::string&) override {}
};

// About 200 KiB of markup, Chinese text included, with a line number on every line.
std::string LargeSource() {
    std::string source = "<html><body>\n";
    for (int line = 0; source.size() < 200 * 1024; ++line) {
        source += "<p id=\"l" + std::to_string(line) + "\">第 " + std::to_string(line) +
                  " 行：页面源文件 page source</p>\n";
    }
    return source + "</body></html>\n";
}

// The condition never holds, so the loop is pumped for the whole time. It is meant for checks that
// something does not happen, where there is no condition to wait for.
void Idle(std::chrono::milliseconds time) {
    testsupport::PumpUntil([] { return false; }, time);
}

class PageSourceDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        // Created with new and never deleted directly: a wxWidgets top-level window is released
        // through Destroy.
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(400, 300));
        site = std::make_shared<browser::FakeSite>();
    }

    void TearDown() override {
        // The controls were made with the frame as an argument, so they go before it.
        controls.clear();
        // Null when a test has already destroyed the frame itself.
        if (owner != nullptr) {
            owner->Destroy();
        }
        // Destroy only queues a top-level window for deletion at idle time, so the loop has to
        // turn once more or the windows would leak into the next test.
        Idle(std::chrono::milliseconds(20));
    }

    // A control that has loaded a page with this source.
    browser::FakeBrowserControl* LoadedControl(const std::string& url, const std::string& source) {
        browser::FakePage page;
        page.source = source;
        site->Add(url, page);
        browser::FakeBrowserControl* const control = NewControl();
        control->Navigate2(url);
        EXPECT_TRUE(testsupport::PumpUntil([control] { return !control->IsLoading(); }));
        EXPECT_TRUE(control->HasDocument());
        return control;
    }

    // Holding the controls by unique_ptr keeps the raw pointers handed out valid when the vector
    // grows, as tests with two windows need.
    browser::FakeBrowserControl* NewControl() {
        controls.push_back(std::make_unique<browser::FakeBrowserControl>(owner, events, site));
        return controls.back().get();
    }

    // A child's rectangle is relative to the client area of its parent, so the two are equal
    // exactly when the edit starts at the corner and covers everything.
    static bool EditFills(const CPageSourceDlg* dialog) {
        return dialog->GetEdit()->GetRect() == dialog->GetClientRect();
    }

    // Position and size are in dialog units, which depend on the dialog's font; converting them
    // through the dialog itself keeps the comparison right on any display.
    static wxRect TemplatePlace(CPageSourceDlg* dialog) {
        return {dialog->ConvertDialogToPixels(wxPoint(7, 35)),
                dialog->ConvertDialogToPixels(wxSize(223, 147))};
    }

    static CPageSourceDlg* OpenAndWait(wxWindow* owner, browser::BrowserControl* control) {
        CPageSourceDlg* const dialog = CPageSourceDlg::Open(owner, control);
        EXPECT_TRUE(testsupport::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
        return dialog;
    }

    wxFrame* owner = nullptr;
    IgnoredEvents events;
    std::shared_ptr<browser::FakeSite> site;
    std::vector<std::unique_ptr<browser::FakeBrowserControl>> controls;
};

// Together with the next test this fixes when the layout changes: a window without a source keeps
// the edit at its template place, and one that received a source has the edit filling it without
// any resize.
TEST_F(PageSourceDlgTest, WithoutADocumentTheEditStaysEmptyAtItsTemplatePlace) {
    // No control at all, and a control that never loaded a page.
    const std::vector<browser::BrowserControl*> cases{nullptr, NewControl()};
    for (browser::BrowserControl* const control : cases) {
        CPageSourceDlg* const dialog = OpenAndWait(owner, control);
        // Gives a wrongly requested source time to arrive before the edit is checked for being
        // empty.
        Idle(std::chrono::milliseconds(200));

        EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("HTML源文件"));
        EXPECT_TRUE(dialog->GetEdit()->IsEmpty());
        EXPECT_EQ(dialog->GetEdit()->GetRect(), TemplatePlace(dialog));
        EXPECT_EQ(dialog->GetClientSize(), dialog->ConvertDialogToPixels(wxSize(336, 229)));
        // The buttons exist, since FindWindow is dereferenced, but must not be visible.
        EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsShown());
        EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsShown());
        dialog->Destroy();
    }
}

TEST_F(PageSourceDlgTest, ALargeSourceIsShownWholeFromItsStart) {
    const std::string source = LargeSource();
    CPageSourceDlg* const dialog = OpenAndWait(owner, LoadedControl(kPageUrl, source));
    wxTextCtrl* const edit = dialog->GetEdit();
    // Fatal, because the comparisons below mean nothing while the edit is still empty.
    ASSERT_TRUE(testsupport::PumpUntil([edit] { return !edit->IsEmpty(); }));

    EXPECT_GT(source.size(), 200u * 1024u);
    EXPECT_EQ(edit->GetValue(), wxString::FromUTF8(source));
    // Filling the edit must not leave the caret at the end, which would open a long source
    // scrolled to its bottom.
    EXPECT_EQ(edit->GetInsertionPoint(), 0);
    EXPECT_TRUE(EditFills(dialog));
    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsShown());
}

// The byte E9 followed by a space is not valid UTF-8, and wxString::FromUTF8 gives an empty string
// for such input, so a plain conversion would lose the whole page. Just the text on both sides is
// checked, which leaves open what stands in for the bad byte.
TEST_F(PageSourceDlgTest, BytesThatAreNotUtf8DoNotHideTheRest) {
    CPageSourceDlg* const dialog =
        OpenAndWait(owner, LoadedControl(kPageUrl, "<p>caf\xe9 au lait</p>"));
    wxTextCtrl* const edit = dialog->GetEdit();
    ASSERT_TRUE(testsupport::PumpUntil([edit] { return !edit->IsEmpty(); }));
    EXPECT_TRUE(edit->GetValue().StartsWith("<p>caf"));
    EXPECT_TRUE(edit->GetValue().EndsWith(" au lait</p>"));
}

// Whether the window has received a source before it is resized. The empty case starts from the
// template layout, so there the first resize itself has to make the edit fill the window.
struct ResizeCase {
    const char* name;
    bool filled;
};

class PageSourceResizeTest : public PageSourceDlgTest,
                             public testing::WithParamInterface<ResizeCase> {};

TEST_P(PageSourceResizeTest, EveryResizeKeepsTheEditFillingTheWindow) {
    browser::BrowserControl* const control =
        GetParam().filled ? LoadedControl(kPageUrl, "<html>x</html>") : nullptr;
    CPageSourceDlg* const dialog = OpenAndWait(owner, control);
    if (GetParam().filled) {
        ASSERT_TRUE(testsupport::PumpUntil([dialog] { return !dialog->GetEdit()->IsEmpty(); }));
    }

    // Growing, shrinking and growing again catches an edit that follows in one direction only.
    for (const wxSize size : {wxSize(700, 500), wxSize(320, 200), wxSize(900, 640)}) {
        dialog->SetClientSize(size);
        // The window system may apply a new size later, so the size and the layout are awaited
        // together; checking the layout alone could pass on the old size.
        EXPECT_TRUE(testsupport::PumpUntil([dialog, size] {
            return dialog->GetClientSize() == size && EditFills(dialog);
        })) << size.x
            << " x " << size.y;
    }
    dialog->Maximize();
    EXPECT_TRUE(testsupport::PumpUntil([dialog] { return dialog->IsMaximized(); }));
    EXPECT_TRUE(testsupport::PumpUntil([dialog] { return EditFills(dialog); }));
    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsShown());
    EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PageSourceResizeTest,
                         testing::Values(ResizeCase{"Filled", true}, ResizeCase{"Empty", false}),
                         [](const testing::TestParamInfo<ResizeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PageSourceDlgTest, TwoWindowsAreIndependent) {
    CPageSourceDlg* const first =
        OpenAndWait(owner, LoadedControl("http://source.test/one", "<p>one</p>"));
    CPageSourceDlg* const second =
        OpenAndWait(owner, LoadedControl("http://source.test/two", "<p>two</p>"));
    ASSERT_NE(first, second);
    ASSERT_TRUE(testsupport::PumpUntil(
        [first, second] { return !first->GetEdit()->IsEmpty() && !second->GetEdit()->IsEmpty(); }));
    // Each window must show the text of the control it was opened with, even though both were open
    // at the same time.
    EXPECT_EQ(first->GetEdit()->GetValue(), "<p>one</p>");
    EXPECT_EQ(second->GetEdit()->GetValue(), "<p>two</p>");

    // Checked without pumping the loop, so closing has to hide the window at once.
    first->Close();
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
}

struct CloseCase {
    const char* name;
    bool escape;
};

class PageSourceCloseTest : public PageSourceDlgTest,
                            public testing::WithParamInterface<CloseCase> {};

TEST_P(PageSourceCloseTest, ClosingDestroysTheWindowAndTheOthersStay) {
    // A weak reference turns null when its window is deleted, which is how the test tells a
    // deleted window from one that is merely hidden.
    const wxWeakRef<CPageSourceDlg> other =
        OpenAndWait(owner, LoadedControl("http://source.test/other", "<p>other</p>"));
    const wxWeakRef<CPageSourceDlg> dialog =
        OpenAndWait(owner, LoadedControl(kPageUrl, "<p>kept</p>"));
    ASSERT_TRUE(testsupport::PumpUntil([&dialog] { return !dialog->GetEdit()->IsEmpty(); }));
    if (GetParam().escape) {
        // The key is sent to the edit because it takes up the whole window and would have the
        // focus; a char hook event travels up from there to the dialog.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog->GetEdit());
        dialog->GetEdit()->ProcessWindowEvent(escape);
    } else {
        dialog->Close();
    }
    EXPECT_TRUE(testsupport::PumpUntil([&dialog] { return !dialog; }))
        << "a closed source window stays, hidden, with its whole source";
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Ways, PageSourceCloseTest,
                         testing::Values(CloseCase{"Escape", true}, CloseCase{"CloseBox", false}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PageSourceDlgTest, TheOwnerTakesItsWindowsWithIt) {
    const wxWeakRef<CPageSourceDlg> shown = OpenAndWait(owner, nullptr);
    const wxWeakRef<CPageSourceDlg> hidden = OpenAndWait(owner, nullptr);
    // The loop does not turn between this and the owner's Destroy, so the owner goes while one
    // window is shown and the other has just been closed. Both must be deleted, and neither twice.
    hidden->Close();
    controls.clear();
    owner->Destroy();
    // Keeps TearDown from destroying the frame a second time.
    owner = nullptr;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !shown && !hidden; }));
}

TEST_F(PageSourceDlgTest, ASourceArrivingAfterTheWindowIsGoneIsDropped) {
    browser::FakeBrowserControl* const control = LoadedControl(kPageUrl, "<p>late</p>");
    // Deleted at once, not at idle time as Destroy would.
    delete CPageSourceDlg::Open(owner, control);
    // The source arrives on a later turn of the loop and must find nothing to fill.
    Idle(std::chrono::milliseconds(100));
    // Shows that the source really was requested before the window was deleted; otherwise the test
    // would pass without a late answer ever being under way.
    EXPECT_EQ(control->Calls().back(), "GetDocumentSource");
}

}  // namespace
