// A page's permission requests in its own bar: one question at a time, only while the page is
// in front, refused when its document goes, and a remembered answer given without asking.
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "browser/PermissionStore.h"
#include "pages/IEView.h"

namespace {

using browser::PermissionKind;

const browser::PermissionRequest kWhere{PermissionKind::Geolocation, "http://map.test/", ""};
const browser::PermissionRequest kCamera{PermissionKind::Camera, "http://map.test/", ""};

// The question the page's bar shows; empty when it shows none.
std::string Question(const CIEView* page) {
    wxWindow* const bar = page->GetPermissionBar();
    if (bar == nullptr) {
        return {};
    }
    for (wxWindow* const child : bar->GetChildren()) {
        if (auto* const text = dynamic_cast<wxStaticText*>(child)) {
            return text->GetLabel().utf8_string();
        }
    }
    return "?";
}

void Answer(const CIEView* page, bool allow, bool remember = false) {
    wxWindow* const bar = page->GetPermissionBar();
    ASSERT_NE(bar, nullptr);
    for (wxWindow* const child : bar->GetChildren()) {
        if (auto* const box = dynamic_cast<wxCheckBox*>(child)) {
            box->SetValue(remember);
        }
    }
    const int id = allow ? wxID_YES : wxID_NO;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(bar->FindWindow(id));
    bar->FindWindow(id)->ProcessWindowEvent(click);
}

class PermissionTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // What an earlier test had remembered is no answer for this one.
        std::remove(browser::PermissionStore::DefaultPath().c_str());
        MakeFrame();
        ControlOf(Page(0)).ClearCalls();
    }

    const std::vector<std::string>& Calls(int index) const {
        return ControlOf(Page(index)).Calls();
    }
};

TEST_F(PermissionTest, RequestsOfAPageQueueInOneBar) {
    ControlOf(Page(0)).FirePermissionRequest(kWhere);
    ControlOf(Page(0)).FirePermissionRequest(kCamera);
    EXPECT_EQ(Question(Page(0)), "map.test 想要使用您的位置。");
    EXPECT_TRUE(Calls(0).empty());

    Answer(Page(0), true);
    EXPECT_EQ(Question(Page(0)), "map.test 想要使用您的摄像头。");
    Answer(Page(0), false);
    EXPECT_EQ(Question(Page(0)), "");
    EXPECT_EQ(Calls(0),
              (std::vector<std::string>{"Permission allow geolocation", "Permission deny camera"}));
}

TEST_F(PermissionTest, APageBehindAsksOnceItIsInFront) {
    OpenPagesUntil(2);
    ControlOf(Page(0)).ClearCalls();
    ControlOf(Page(0)).FirePermissionRequest(kWhere);
    EXPECT_EQ(Page(0)->GetPermissionBar(), nullptr);
    EXPECT_EQ(Page(1)->GetPermissionBar(), nullptr);

    ClickTab(0);
    EXPECT_EQ(Question(Page(0)), "map.test 想要使用您的位置。");
    EXPECT_EQ(Page(1)->GetPermissionBar(), nullptr);
    EXPECT_TRUE(Calls(0).empty());
}

TEST_F(PermissionTest, ADocumentThatGoesTakesItsQuestionsWithItRefused) {
    ControlOf(Page(0)).FirePermissionRequest(kWhere);
    ControlOf(Page(0)).FirePermissionRequest(kCamera);
    ControlOf(Page(0)).FirePermissionRequestsDropped();
    EXPECT_EQ(Page(0)->GetPermissionBar(), nullptr);
    // The next document's request is the one asked, not one of those that went.
    ControlOf(Page(0)).FirePermissionRequest(kCamera);
    EXPECT_EQ(Question(Page(0)), "map.test 想要使用您的摄像头。");
    Answer(Page(0), true);
    EXPECT_EQ(Page(0)->GetPermissionBar(), nullptr);
    EXPECT_EQ(Calls(0), std::vector<std::string>{"Permission allow camera"});
}

TEST_F(PermissionTest, ARememberedAnswerIsGivenWithoutAsking) {
    ControlOf(Page(0)).FirePermissionRequest(kCamera);
    Answer(Page(0), false, true);
    ControlOf(Page(0)).FirePermissionRequest(kCamera);
    EXPECT_EQ(Page(0)->GetPermissionBar(), nullptr);
    // Another kind of the same site, and the same kind of another port, are asked.
    ControlOf(Page(0)).FirePermissionRequest(kWhere);
    EXPECT_EQ(Question(Page(0)), "map.test 想要使用您的位置。");
    Answer(Page(0), true);
    ControlOf(Page(0)).FirePermissionRequest({PermissionKind::Camera, "http://map.test:8080/", ""});
    EXPECT_EQ(Question(Page(0)), "map.test:8080 想要使用您的摄像头。");
    EXPECT_EQ(Calls(0),
              (std::vector<std::string>{"Permission deny camera", "Permission deny camera",
                                        "Permission allow geolocation"}));
}

}  // namespace
