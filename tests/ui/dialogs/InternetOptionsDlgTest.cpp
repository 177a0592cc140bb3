/*
 * Drives the options dialog through its controls and judges it by what ends up on disk. The
 * fixture first saves known start and search pages to a settings file, and most tests hand that
 * path to the dialog, which fills its edits from it. Tests then type into the edits and send
 * button events, and reload the settings with BrowserSettings::Load to see what was kept. Clearing
 * actions are stubs that raise counters in the fixture, so no real history or cookies are
 * involved. A dialog borrows those stubs, so it has to be gone before the fixture is, which holds
 * because each one is a local of its test.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "browser/BrowserSettings.h"
#include "browser/PermissionStore.h"
#include "frame/InternetOptionsDlg.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

using browser::BrowserSettings;
using Dlg = CInternetOptionsDlg;

constexpr const char* kCurrentUrl = "http://current.test/page?x=1";

wxFrame* Parent() {
    return testsupport::WxTestEnvironment::Frame();
}

// Sends the event straight to the button's handlers, from where a command event travels up to the
// dialog, so everything has run by the time this returns. The native control is bypassed and its
// enabled state is not consulted; tests that care about that check IsEnabled themselves. A missing
// id ends this helper but not the calling test, because ASSERT_NE only returns from the current
// function.
void Click(wxWindow* dialog, int id) {
    auto* const button = wxDynamicCast(dialog->FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class InternetOptionsDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        // Parameterised tests are named "Test/Case": keep the name one file name.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // For example "OkSavesWhatTheDialogShows/Typed" becomes "OkSavesWhatTheDialogShows-Typed";
        // with the slash left in, the path would point into a directory that nobody makes.
        std::replace(name.begin(), name.end(), '/', '-');
        path = testsupport::WxTestEnvironment::HomeDir() + "/options-" + name + ".conf";
        // A file left by an earlier run must not supply values to this one.
        if (wxFileExists(wxString::FromUTF8(path))) {
            wxRemoveFile(wxString::FromUTF8(path));
        }
        stored.startPage = "http://start.test/";
        stored.searchPage = "http://search.test/?q=%s";
        // A fatal failure here makes gtest skip the test body, so no test runs against a file that
        // was not written.
        ASSERT_TRUE(stored.Save(path));
    }

    // The lambdas are matched to the actions by position, so their order here matters: history,
    // cookies, temporary files. They capture the fixture and count calls, which lets a test see
    // both a missing call and a repeated one.
    InternetOptionsActions CountingActions() {
        return {[this] { ++history; }, [this] { ++cookies; }, [this] { ++temporaryFiles; },
                nullptr};
    }

    std::string path;
    BrowserSettings stored;
    // gtest builds a new fixture object for each test, so the counters start from zero every time.
    int history = 0;
    int cookies = 0;
    int temporaryFiles = 0;
};

TEST_F(InternetOptionsDlgTest, ShowsTheStoredPages) {
    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), path);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Internet选项"));
    EXPECT_EQ(dialog.GetStartPageEdit()->GetValue(), "http://start.test/");
    EXPECT_EQ(dialog.GetSearchPageEdit()->GetValue(), "http://search.test/?q=%s");
}

// One way of editing the dialog before OK, with the pages expected in the file afterwards. The
// inputs are applied in the order start text, start button, search text, so a button would
// overwrite a typed start page if a case gave both.
struct RoundTripCase {
    const char* name;
    const char* typedStart;  // null: left as shown
    int startButton;         // 0: none pressed
    const char* typedSearch;
    const char* savedStart;
    const char* savedSearch;
};

class InternetOptionsRoundTripTest : public InternetOptionsDlgTest,
                                     public testing::WithParamInterface<RoundTripCase> {};

TEST_P(InternetOptionsRoundTripTest, OkSavesWhatTheDialogShows) {
    const RoundTripCase& c = GetParam();
    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), path);
    if (c.typedStart != nullptr) {
        dialog.GetStartPageEdit()->SetValue(wxString::FromUTF8(c.typedStart));
    }
    if (c.startButton != 0) {
        Click(&dialog, c.startButton);
    }
    if (c.typedSearch != nullptr) {
        dialog.GetSearchPageEdit()->SetValue(wxString::FromUTF8(c.typedSearch));
    }
    // OK is pressed although ShowModal was never called, so saving must not depend on a running
    // modal loop.
    Click(&dialog, wxID_OK);

    const auto saved = BrowserSettings::Load(path);
    EXPECT_EQ(saved.startPage, c.savedStart);
    EXPECT_EQ(saved.searchPage, c.savedSearch);

    // What was saved shows again next time.
    Dlg again(Parent(), kCurrentUrl, CountingActions(), path);
    EXPECT_EQ(again.GetStartPageEdit()->GetValue(), wxString::FromUTF8(c.savedStart));
    EXPECT_EQ(again.GetSearchPageEdit()->GetValue(), wxString::FromUTF8(c.savedSearch));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, InternetOptionsRoundTripTest,
    testing::Values(RoundTripCase{"Unchanged", nullptr, 0, nullptr, "http://start.test/",
                                  "http://search.test/?q=%s"},
                    RoundTripCase{"Typed", "http://首页.test/起始", 0,
                                  "https://find.test/s?w=%s&lang=zh", "http://首页.test/起始",
                                  "https://find.test/s?w=%s&lang=zh"},
                    RoundTripCase{"UseCurrentPage", nullptr, Dlg::IDC_USE_CURRENT_PAGE, nullptr,
                                  kCurrentUrl, "http://search.test/?q=%s"},
                    RoundTripCase{"UseDefaultPage", nullptr, Dlg::IDC_USE_DEFAULT_PAGE, nullptr,
                                  BrowserSettings::kBuiltInStartPage, "http://search.test/?q=%s"},
                    RoundTripCase{"SpacesTrimmed", "  http://padded.test/ ", 0,
                                  " http://s.test/%s\t", "http://padded.test/", "http://s.test/%s"},
                    RoundTripCase{"EmptyGivesDefaults", "", 0, "   ",
                                  BrowserSettings::kBuiltInStartPage,
                                  BrowserSettings::kDefaultSearchPage}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Changes the start page twice, by typing and by the default button, so that neither route may
// write to the file before OK.
TEST_F(InternetOptionsDlgTest, CancelSavesNothing) {
    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), path);
    dialog.GetStartPageEdit()->SetValue("http://changed.test/");
    Click(&dialog, Dlg::IDC_USE_DEFAULT_PAGE);
    Click(&dialog, wxID_CANCEL);
    EXPECT_EQ(BrowserSettings::Load(path).startPage, "http://start.test/");
}

TEST_F(InternetOptionsDlgTest, OkEndsTheModalRunAfterSaving) {
    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), path);
    dialog.GetStartPageEdit()->SetValue("http://modal.test/");
    // A std::function rather than auto, because the lambda has to name itself to queue itself
    // again. It is captured by reference, so it must stay alive until ShowModal returns.
    std::function<void()> pressOk = [&] {
        // A queued call may run before the modal loop has started, when there is no modal run to
        // end yet. It then puts itself back in the queue and tries again on a later turn.
        if (!dialog.IsModal()) {
            dialog.CallAfter(pressOk);
            return;
        }
        Click(&dialog, wxID_OK);
    };
    dialog.CallAfter(pressOk);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(BrowserSettings::Load(path).startPage, "http://modal.test/");
}

// Using a file as the parent directory makes the save fail whatever rights the user running the
// tests has, which removing write permission would not do for an administrator.
TEST_F(InternetOptionsDlgTest, ASaveThatFailsKeepsTheDialogAndSaysWhy) {
    // A plain file where the settings' directory should be.
    const std::string blocker = testsupport::WxTestEnvironment::HomeDir() + "/not-a-directory";
    ASSERT_TRUE(wxFFile(wxString::FromUTF8(blocker), "w").Close());
    const std::string unwritable = blocker + "/TabrinoBrowser.conf";

    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), unwritable);
    // Settings that cannot be read do not stop the dialog from opening; it starts from the
    // built-in page.
    EXPECT_EQ(dialog.GetStartPageEdit()->GetValue(), BrowserSettings::kBuiltInStartPage);
    // Apply is called directly because its result tells the failure apart from a success, and the
    // note has to name the path that could not be written.
    EXPECT_FALSE(dialog.Apply());
    EXPECT_TRUE(dialog.GetNote().Contains(wxString::FromUTF8(unwritable)));
}

// The button to press and the count expected from each action. The zeros matter as much as the
// one: a button wired to the wrong action, or to two, fails its case.
struct ActionCase {
    const char* name;
    int button;
    int history;
    int cookies;
    int temporaryFiles;
};

class InternetOptionsActionTest : public InternetOptionsDlgTest,
                                  public testing::WithParamInterface<ActionCase> {};

TEST_P(InternetOptionsActionTest, EachButtonRunsItsOwnAction) {
    const ActionCase& c = GetParam();
    Dlg dialog(Parent(), kCurrentUrl, CountingActions(), path);
    Click(&dialog, c.button);

    EXPECT_EQ(history, c.history);
    EXPECT_EQ(cookies, c.cookies);
    EXPECT_EQ(temporaryFiles, c.temporaryFiles);
    // The user gets feedback in the note, since clearing changes nothing else that is visible in
    // the dialog.
    EXPECT_FALSE(dialog.GetNote().empty());
    // Clearing is not a setting: nothing is saved by it.
    EXPECT_EQ(BrowserSettings::Load(path).startPage, "http://start.test/");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, InternetOptionsActionTest,
    testing::Values(ActionCase{"ClearHistory", Dlg::IDC_CLEAR_HISTORY, 1, 0, 0},
                    ActionCase{"DeleteCookies", Dlg::IDC_DELETE_COOKIES, 0, 1, 0},
                    ActionCase{"DeleteTemporaryFiles", Dlg::IDC_DELETE_TEMPORARY_FILES, 0, 0, 1}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST_F(InternetOptionsDlgTest, RemovingARememberedSiteForgetsItOnDisk) {
    const std::string answers = path + ".permissions";
    // Declared before the dialog because the actions carry a plain pointer to it; locals are
    // destroyed in reverse order, so the store outlives the dialog.
    browser::PermissionStore store(answers);
    // The last argument is the answer: true is listed as allowed and false as refused, as the row
    // texts below show.
    ASSERT_TRUE(store.Remember("http://a.test:80", browser::PermissionKind::Geolocation, true));
    ASSERT_TRUE(store.Remember("https://b.test:443", browser::PermissionKind::Camera, false));
    InternetOptionsActions actions = CountingActions();
    actions.permissions = &store;
    Dlg dialog(Parent(), kCurrentUrl, actions, path);
    wxListBox* const list = dialog.GetSitePermissionsList();
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), wxString::FromUTF8("http://a.test:80  位置：允许"));
    EXPECT_EQ(list->GetString(1), wxString::FromUTF8("https://b.test:443  摄像头：拒绝"));
    // With no row selected there is nothing to forget, so the button starts disabled.
    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_FORGET_PERMISSION)->IsEnabled());

    list->SetSelection(0);
    // SetSelection changes the selection without sending an event, so the event a user's click
    // would cause is sent by hand. Without it the dialog would not learn of the choice and the
    // button would stay disabled.
    wxCommandEvent chosen(wxEVT_LISTBOX, Dlg::IDC_SITE_PERMISSIONS);
    chosen.SetEventObject(list);
    chosen.SetInt(0);
    list->ProcessWindowEvent(chosen);
    ASSERT_TRUE(dialog.FindWindow(Dlg::IDC_FORGET_PERMISSION)->IsEnabled());
    Click(&dialog, Dlg::IDC_FORGET_PERMISSION);

    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetString(0), wxString::FromUTF8("https://b.test:443  摄像头：拒绝"));
    // Removing the row also removes the selection, so the button must go back to disabled and not
    // act on the row that moved up.
    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_FORGET_PERMISSION)->IsEnabled());
    // A second store on the same file sees what was written to disk, not what the first one holds
    // in memory.
    const browser::PermissionStore reread(answers);
    EXPECT_EQ(reread.Find("http://a.test:80", browser::PermissionKind::Geolocation), std::nullopt);
    // Comparing with false needs a stored refusal; an empty optional is not equal to false, so
    // losing this entry would fail here.
    EXPECT_EQ(reread.Find("https://b.test:443", browser::PermissionKind::Camera), false);
    EXPECT_FALSE(dialog.GetNote().empty());
}

// Gives the dialog an empty current address and a single action. Buttons whose address or action
// is missing must be disabled, while the default page needs nothing from the caller and stays
// available.
TEST_F(InternetOptionsDlgTest, WhatCannotBeDoneIsDisabled) {
    InternetOptionsActions onlyCookies;
    onlyCookies.deleteCookies = [this] { ++cookies; };
    Dlg dialog(Parent(), "", onlyCookies, path);

    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_USE_CURRENT_PAGE)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_CLEAR_HISTORY)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_DELETE_TEMPORARY_FILES)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(Dlg::IDC_DELETE_COOKIES)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(Dlg::IDC_USE_DEFAULT_PAGE)->IsEnabled());
}

}  // namespace
