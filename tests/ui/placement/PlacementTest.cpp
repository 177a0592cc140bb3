#include <stdlib.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/PlacementTracker.h"
#include "platform/ProfileStore.h"
#include "platform/WindowPlacement.h"

namespace {

using platform::LoadPlacementRecord;
using platform::ProfileStore;
using platform::Rect;
using platform::WindowPlacement;

std::string Describe(const wxRect& rect) {
    std::ostringstream text;
    text << "(" << rect.x << ", " << rect.y << ") " << rect.width << "x" << rect.height;
    return text.str();
}

// A frame whose maximised state can be told late, as the display server tells it when the
// window manager sends its new geometry first.
class LateStateFrame : public wxFrame {
  public:
    using wxFrame::wxFrame;

    bool IsMaximized() const override { return toldMaximized.value_or(wxFrame::IsMaximized()); }

    std::optional<bool> toldMaximized;
};

// A frame with a placement tracker over a private profile, and a way to let the window
// manager catch up.
class PlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/placement-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        store = std::make_unique<ProfileStore>(root + "/Zentrop/Tabrino.conf");
        OpenWindow();
    }

    void TearDown() override {
        CloseWindow();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void OpenWindow() {
        frame = new LateStateFrame(nullptr, wxID_ANY, "placement");
        new wxPanel(frame);
        tracker = std::make_unique<PlacementTracker>(frame);
        shown = false;
        frame->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            shown = shown || event.IsShown();
            event.Skip();
        });
    }

    // Applies the placement and waits until the window is really up: the first showing of a
    // window can be put off until the window manager has answered.
    void ApplyPlacement(const WindowPlacement& placement) {
        tracker->SetWindowPlacement(placement);
        ASSERT_TRUE(PollUntil([&] { return shown; })) << "the window was never shown";
    }

    void CloseWindow() {
        tracker.reset();
        if (frame != nullptr) {
            frame->Destroy();
            frame = nullptr;
            wxTheApp->ProcessIdle();
        }
    }

    // What the main frame does when it is closed.
    void CloseAsTheMainFrameDoes() {
        if (!tracker->IsIconic()) {
            platform::SavePlacementRecord(*store, tracker->GetWindowPlacement());
        }
        store->WriteProfileInt("", "ShowTitle", 1);
        store->WriteProfileInt("", "ActiveNewWnd", 1);
        ASSERT_TRUE(store->Flush());
        CloseWindow();
    }

    void StorePlacement(std::uint32_t showCmd, const Rect& normal) {
        WindowPlacement placement;
        placement.showCmd = showCmd;
        placement.normalPosition = normal;
        platform::SavePlacementRecord(*store, placement);
        ASSERT_TRUE(store->Flush());
    }

    // Starts as on a clean profile, maximised, and restores the window: by then the window
    // manager has mapped it, so later requests are handled as a user's would be.
    void OpenMaximisedAndRestore() {
        ApplyPlacement(LoadPlacementRecord(*store));
        ASSERT_TRUE(PollUntil([&] { return frame->IsMaximized(); }));
        frame->Maximize(false);
        ASSERT_TRUE(PollUntilAt({30, 30, 610, 470}));
    }

    // A move or resize by hand, done before the next action.
    void MoveAsTheUserDoes(const wxRect& rect) {
        frame->SetSize(rect);
        ASSERT_TRUE(PollUntilAt(rect)) << "moved to " << Describe(frame->GetRect());
    }

    WindowPlacement StoredPlacement() const {
        return LoadPlacementRecord(ProfileStore(store->Path()));
    }

    // Runs the event loop until the condition holds with no event waiting; false if it did not
    // within the limit. Idle time comes, as in the main loop, only once no event is waiting:
    // a person acts only after the program has caught up.
    bool PollUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            while (loop.Pending()) {
                loop.Dispatch();
            }
            wxTheApp->ProcessIdle();
            if (condition() && !loop.Pending()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            loop.DispatchTimeout(10);
        }
    }

    // The window is restored at the rectangle, and the display server has it there too: the
    // toolkit reports what it last asked for before the window manager has done it.
    bool PollUntilAt(const wxRect& expected) {
        return PollUntil([&] {
            if (!frame->IsShown() || frame->IsMaximized() || frame->IsIconized() ||
                frame->GetRect() != expected) {
                return false;
            }
            const wxPoint offset = frame->ClientToScreen(wxPoint(0, 0)) - expected.GetPosition();
            const wxSize border = frame->GetSize() - frame->GetClientSize();
            return offset.x >= 0 && offset.y >= 0 && offset.x <= border.x && offset.y <= border.y;
        });
    }

    std::string root;
    std::unique_ptr<ProfileStore> store;
    LateStateFrame* frame = nullptr;
    bool shown = false;
    std::unique_ptr<PlacementTracker> tracker;
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};

TEST_F(PlacementTest, CleanProfileOpensMaximisedAndRestoresToTheDefaultRectangle) {
    ApplyPlacement(LoadPlacementRecord(*store));
    ASSERT_TRUE(PollUntil([&] { return frame->IsMaximized(); }))
        << "the window manager did not maximise the window";
    EXPECT_EQ(tracker->GetWindowPlacement().showCmd, platform::SW_SHOWMAXIMIZED);
    EXPECT_EQ(tracker->GetWindowPlacement().normalPosition, (Rect{30, 30, 640, 500}));

    frame->Maximize(false);
    EXPECT_TRUE(PollUntilAt({30, 30, 610, 470})) << "restored to " << Describe(frame->GetRect());
    EXPECT_EQ(tracker->GetWindowPlacement().showCmd, platform::SW_SHOWNORMAL);
}

TEST_F(PlacementTest, ARestoreToldAfterItsGeometryStillComesBackAtTheRectangle) {
    ApplyPlacement(LoadPlacementRecord(*store));
    ASSERT_TRUE(PollUntil([&] { return frame->IsMaximized() && frame->GetSize().x > 1000; }));
    const wxSize maximised = frame->GetSize();
    frame->toldMaximized = true;
    frame->Maximize(false);
    // The window manager's new geometry comes first.
    ASSERT_TRUE(
        PollUntil([&] { return !frame->wxFrame::IsMaximized() && frame->GetSize() != maximised; }));
    // The state comes last, and the toolkit sends no event for it.
    frame->toldMaximized.reset();
    EXPECT_TRUE(PollUntilAt({30, 30, 610, 470})) << "restored to " << Describe(frame->GetRect());
}

TEST_F(PlacementTest, ClosingWhileMaximisedStoresTheRestoredRectangleForTheNextRun) {
    OpenMaximisedAndRestore();
    MoveAsTheUserDoes({150, 120, 500, 400});
    frame->Maximize();
    ASSERT_TRUE(PollUntil([&] { return frame->IsMaximized() && frame->GetSize().x > 500; }));

    CloseAsTheMainFrameDoes();
    const WindowPlacement stored = StoredPlacement();
    EXPECT_EQ(stored.showCmd, platform::SW_SHOWMAXIMIZED);
    EXPECT_EQ(stored.normalPosition, (Rect{150, 120, 650, 520}));

    OpenWindow();
    ApplyPlacement(stored);
    ASSERT_TRUE(PollUntil([&] { return frame->IsMaximized(); }));
    frame->Maximize(false);
    EXPECT_TRUE(PollUntilAt({150, 120, 500, 400})) << "restored to " << Describe(frame->GetRect());
}

TEST_F(PlacementTest, ClosingWhileMinimisedToTheTrayLeavesThePlacementAlone) {
    OpenMaximisedAndRestore();
    CloseAsTheMainFrameDoes();
    const WindowPlacement before = StoredPlacement();
    ASSERT_EQ(before.showCmd, platform::SW_SHOWNORMAL);

    OpenWindow();
    ApplyPlacement(before);
    ASSERT_TRUE(PollUntilAt({30, 30, 610, 470}));
    MoveAsTheUserDoes({150, 120, 500, 400});
    frame->Iconize();
    ASSERT_TRUE(PollUntil([&] { return tracker->IsIconic(); }));
    frame->Hide();
    ASSERT_TRUE(PollUntil([&] { return !frame->IsIconized(); }));
    EXPECT_TRUE(tracker->IsIconic()) << "a hidden minimised window is still minimised";

    CloseAsTheMainFrameDoes();
    const WindowPlacement after = StoredPlacement();
    EXPECT_EQ(after.showCmd, platform::SW_SHOWNORMAL);
    EXPECT_EQ(after.normalPosition, (Rect{30, 30, 640, 500}));
    EXPECT_EQ(ProfileStore(store->Path()).GetProfileInt("", "ActiveNewWnd", 7), 1);
}

TEST_F(PlacementTest, AWindowBroughtBackFromTheTrayStoresItsPlacementAgain) {
    OpenMaximisedAndRestore();
    MoveAsTheUserDoes({150, 120, 500, 400});
    frame->Iconize();
    ASSERT_TRUE(PollUntil([&] { return tracker->IsIconic(); }));
    frame->Hide();
    ASSERT_TRUE(PollUntil([&] { return !frame->IsIconized(); }));

    // As the tray brings it back.
    frame->Iconize(false);
    frame->Show();
    ASSERT_TRUE(PollUntilAt({150, 120, 500, 400})) << "shown at " << Describe(frame->GetRect());
    EXPECT_FALSE(tracker->IsIconic());

    CloseAsTheMainFrameDoes();
    const WindowPlacement stored = StoredPlacement();
    EXPECT_EQ(stored.showCmd, platform::SW_SHOWNORMAL);
    EXPECT_EQ(stored.normalPosition, (Rect{150, 120, 650, 520}));
}

TEST_F(PlacementTest, AStoredMinimisedStateOpensMinimisedAndRestoresToItsRectangle) {
    StorePlacement(platform::SW_SHOWMINIMIZED, {200, 150, 800, 600});
    tracker->SetWindowPlacement(LoadPlacementRecord(*store));
    EXPECT_TRUE(tracker->IsIconic());
    ASSERT_TRUE(PollUntil([&] { return frame->IsIconized(); }));
    EXPECT_EQ(tracker->GetWindowPlacement().normalPosition, (Rect{200, 150, 800, 600}));

    frame->Iconize(false);
    EXPECT_TRUE(PollUntilAt({200, 150, 600, 450})) << "restored to " << Describe(frame->GetRect());
    EXPECT_FALSE(tracker->IsIconic());
}

TEST_F(PlacementTest, AStoredHiddenStateWaitsForTheWindowToBeShown) {
    StorePlacement(platform::SW_HIDE, {200, 150, 800, 600});
    tracker->SetWindowPlacement(LoadPlacementRecord(*store));
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame->IsShown());

    frame->Show();
    EXPECT_TRUE(PollUntilAt({200, 150, 600, 450})) << "shown at " << Describe(frame->GetRect());
}

TEST_F(PlacementTest, ARectangleOffEveryScreenOpensOnTheNearest) {
    StorePlacement(platform::SW_SHOWNORMAL, {9000, 9000, 9610, 9470});
    ApplyPlacement(LoadPlacementRecord(*store));
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect expected(area.GetRight() + 1 - 610, area.GetBottom() + 1 - 470, 610, 470);
    EXPECT_TRUE(PollUntilAt(expected)) << "shown at " << Describe(frame->GetRect());
}

}  // namespace
