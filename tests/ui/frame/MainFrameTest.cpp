// The main frame's settings, title rule, layout and mouse rule on the animated icon.
#include <wx/animate.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include "FrameFixture.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJStatusBar.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "res/Images.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

TEST_F(FrameTest, CleanProfileShowsThePageTitleBeforeTabrino) {
    factory.Site().Add("tabrino://start/", {.title = "起始页"});
    MakeFrame();
    EXPECT_TRUE(frame->ShowsPageTitle());
    EXPECT_TRUE(frame->ActivatesNewPages());
    EXPECT_EQ(frame->GetZoomCode(), 21);
    EXPECT_EQ(WindowTitle(), "起始页 - Tabrino");
}

TEST_F(FrameTest, TitleSettingsShapeTheTitle) {
    factory.Site().Add("tabrino://start/", {.title = "起始页"});
    WriteSetting("ShowTitle", 0);
    WriteSetting("MainTitle", "我的浏览器");
    MakeFrame();
    EXPECT_EQ(WindowTitle(), " -- 我的浏览器 -- ");
    Command(res::ID_VIEW_PAGE_TITLE);
    ASSERT_TRUE(frame->ShowsPageTitle());
    // The title follows the setting at the next page event only.
    EXPECT_EQ(WindowTitle(), " -- 我的浏览器 -- ");
    ControlOf(Page(0)).FireTitleChange("新");
    EXPECT_EQ(WindowTitle(), "新 - 我的浏览器");
}

TEST_F(FrameTest, BlankBandBitmapSettingUsesTheBuiltInBackground) {
    WriteSetting("BkBitmap", "   ");
    MakeFrame();
    ASSERT_TRUE(frame->GetBandBitmap().IsOk());
    const wxImage builtIn = res::LoadBitmap(res::IDB_BAND_BACKGROUND).ConvertToImage();
    const wxImage used = frame->GetBandBitmap().ConvertToImage();
    ASSERT_EQ(used.GetSize(), wxSize(32, 32));
    EXPECT_EQ(0, memcmp(used.GetData(), builtIn.GetData(), 32 * 32 * 3));
}

TEST_F(FrameTest, MissingBandBitmapFileLeavesTheBandsPlain) {
    WriteSetting("BkBitmap", " /no/such/picture.bmp ");
    MakeFrame();
    EXPECT_FALSE(frame->GetBandBitmap().IsOk());
    EXPECT_EQ(Pages().GetPageCount(), 1);
}

TEST_F(FrameTest, TabStripFillsThreeFifthsOfTheFrameInTheStatusBar) {
    MakeFrame();
    frame->SetClientSize(1000, 600);
    ASSERT_TRUE(testsupport::PumpUntil([this] { return frame->GetClientSize().x == 1000; }))
        << frame->GetClientSize().x;
    // The strip follows the status bar's own layout, which comes later.
    wxRect pane;
    const auto fitted = [&] {
        return frame->GetStatusPanes()->GetStatusWidth(1) == 600 &&
               frame->GetStatusPanes()->GetItemRect(1, pane) &&
               frame->GetTabStrip()->GetRect().GetPosition() == pane.GetPosition();
    };
    testsupport::PumpUntil(fitted);
    // The pane's width; its rectangle lies inside the pane's border.
    EXPECT_EQ(frame->GetStatusPanes()->GetStatusWidth(1), 600);
    ASSERT_TRUE(frame->GetStatusPanes()->GetItemRect(1, pane));
    const wxRect strip = frame->GetTabStrip()->GetRect();
    EXPECT_EQ(strip.GetPosition(), pane.GetPosition());
    EXPECT_EQ(strip.width, pane.width);
    EXPECT_EQ(strip.height, pane.height + 1);
}

struct ReleaseCase {
    const char* name;
    bool pressOnIcon;
    bool releaseOnIcon;
    bool closes;
};

class AnimationClickTest : public FrameTest, public testing::WithParamInterface<ReleaseCase> {};

// A release of the left button over the animated icon closes the current page, wherever the
// button went down.
TEST_P(AnimationClickTest, ReleaseOverTheIconClosesTheCurrentPage) {
    MakeFrame();
    OpenPagesUntil(2);
    const auto at = [](const wxPoint& point) {
        return "mousemove " + std::to_string(point.x) + " " + std::to_string(point.y);
    };
    const wxPoint icon = frame->GetAnimation()->GetScreenRect().GetPosition() + wxPoint(10, 10);
    const wxPoint elsewhere = Pages().GetScreenRect().GetPosition() + wxPoint(200, 200);
    XInput(at(GetParam().pressOnIcon ? icon : elsewhere) + " mousedown 1");
    XInput(at(GetParam().releaseOnIcon ? icon : elsewhere) + " mouseup 1");
    const int expected = GetParam().closes ? 1 : 2;
    testsupport::PumpUntil([&] { return Pages().GetPageCount() == expected; },
                           std::chrono::seconds(3));
    EXPECT_EQ(Pages().GetPageCount(), expected);
}

// A page's own dialog may be the one running: no page goes while any modal dialog is up,
// neither at the release nor when the close would come due after the dialog's end.
TEST_F(FrameTest, ReleaseOverTheIconUnderAModalDialogClosesNothing) {
    MakeFrame();
    OpenPagesUntil(2);
    const wxPoint icon = frame->GetAnimation()->GetScreenRect().GetPosition() + wxPoint(10, 10);
    const wxPoint away = Pages().GetScreenRect().GetPosition() + wxPoint(300, 200);
    wxDialog dialog(frame, wxID_ANY, wxString::FromUTF8("对话框"), away, wxSize(200, 100));
    dialog.CallAfter([&] {
        XInput("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 1");
        dialog.EndModal(wxID_CANCEL);
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_CANCEL);
    testsupport::PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, std::chrono::seconds(1));
    EXPECT_EQ(Pages().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClickTest,
    testing::Values(ReleaseCase{"ClickOnIcon", true, true, true},
                    ReleaseCase{"PressOnIconReleaseElsewhere", true, false, false},
                    ReleaseCase{"PressElsewhereReleaseOnIcon", false, true, true}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

}  // namespace
