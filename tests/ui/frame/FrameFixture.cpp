#include "FrameFixture.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

#include <wx/frame.h>

#include "app/TabrinoDoc.h"
#include "kit/CCJFlatTabCtrl.h"
#include "pages/ContainerView.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "platform/ProfileStore.h"
#include "tests/support/common/WxTestEnvironment.h"

void FrameTest::SetUp() {
    // Every test starts from a clean profile of its own.
    const std::string profile = testsupport::WxTestEnvironment::HomeDir() + "/profile-" +
                                testing::UnitTest::GetInstance()->current_test_info()->name() +
                                ".conf";
    std::filesystem::remove(profile);
    // And a history of its own, which the address box suggests from.
    const std::string data = profile + ".data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    platform::SetProfilePathForTesting(profile);
    // A window of known size, not one the window manager sizes to the screen at its leisure.
    platform::Profile().WriteProfileInt("Placement", "ShowCmd", 1);
    browser::InstallControlFactory(&factory);
    docTemplate = std::make_unique<CSingleDocTemplate>(
        128, wxCLASSINFO(CTabrinoDoc), wxCLASSINFO(CMainFrame), wxCLASSINFO(CContainerView));
}

void FrameTest::MakeFrame(bool settle) {
    // Nothing else on the screen may take the simulated clicks.
    testsupport::WxTestEnvironment::Frame()->Hide();
    frame = docTemplate->OpenDocumentFile();
    ASSERT_NE(frame, nullptr);
    frame->Show();
    frame->Raise();
    // Until the window manager has placed it where the stored placement says.
    ASSERT_TRUE(testsupport::PumpUntil([this] {
        return frame->IsShownOnScreen() && frame->GetScreenPosition() != wxPoint(0, 0) &&
               frame->GetSize() == wxSize(610, 470);
    }));
    if (settle) {
        ASSERT_TRUE(SettleLoads());
    }
}

void FrameTest::TearDown() {
    if (frame != nullptr) {
        // Destroyed without closing, so no test writes the settings of the next one.
        frame->Destroy();
        testsupport::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    browser::InstallControlFactory(nullptr);
}

void WriteSetting(const std::string& value, int number) {
    platform::Profile().WriteProfileInt("", value, number);
}

void WriteSetting(const std::string& value, const std::string& text) {
    platform::Profile().WriteProfileString("", value, text);
}

CViewManView& FrameTest::Pages() const {
    return *frame->GetPageManager();
}

CIEView* FrameTest::Page(int index) const {
    return dynamic_cast<CIEView*>(Pages().GetPage(index));
}

browser::FakeBrowserControl& FrameTest::ControlOf(const CIEView* page) const {
    return *dynamic_cast<browser::FakeBrowserControl*>(page->GetControl());
}

void FrameTest::OpenPagesUntil(int count) {
    while (Pages().GetPageCount() < count) {
        ASSERT_NE(frame->OnOpenPage(), nullptr);
    }
    ASSERT_TRUE(SettleLoads());
}

bool FrameTest::SettleLoads() const {
    return testsupport::PumpUntil([this] {
        for (const auto* control : factory.Controls()) {
            if (control->IsLoading()) {
                return false;
            }
        }
        return true;
    });
}

std::string FrameTest::TabText(int index) const {
    return frame->GetTabStrip()->GetItemText(index).utf8_string();
}

std::string FrameTest::WindowTitle() const {
    return frame->GetTitle().utf8_string();
}

void FrameTest::ClickTab(int index) {
    const wxRect tab = frame->GetTabStrip()->GetItemRect(index);
    const wxPoint centre = frame->GetTabStrip()->ClientToScreen(
        tab.GetPosition() + wxPoint(tab.width / 2, tab.height / 2));
    XInput("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1");
}

void FrameTest::Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

void XInput(const std::string& commands) {
    // Real pointer and key events through the X server, as a person's would arrive.
    const std::string line = "xdotool " + commands;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    // Once the server has answered, every event it made for the input is on its way here.
    gdk_display_sync(gdk_display_get_default());
    testsupport::PumpUntil([] { return !gtk_events_pending(); }, std::chrono::seconds(3));
    // And what the handlers left for later.
    testsupport::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
}
