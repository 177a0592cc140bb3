/*
 * Drives a menu bar of popup buttons with synthetic key and menu events, and checks its popups,
 * its keyboard mode, the focus and the commands that arrive at the frame. The fixture hands three
 * menus to the bar and logs menu commands at the frame. Opening a popup does not return until the
 * popup closes, so a test first arms a one-shot timer through WhenOpen; its callback inspects the
 * open menu and then closes it. Results are checked once the opening call has returned.
 */
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/CCJMenuBar.h"

namespace {

constexpr int kNewWindow = 2001;
constexpr int kActiveNew = 2002;
constexpr int kClose = 2003;
constexpr int kLarger = 2004;
constexpr int kSmaller = 2005;

wxKeyEvent Key(wxEventType type, int code, bool alt = false) {
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.SetAltDown(alt);
    return key;
}

wxKeyEvent Press(int code, bool alt = false) {
    return Key(wxEVT_KEY_DOWN, code, alt);
}

class MenuBarTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        frame->CreateStatusBar();
        field = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 100), wxSize(200, -1));
        bar = new CCJMenuBar;
        ASSERT_TRUE(bar->CreateEx(frame));
        bar->Move(0, 0);
        CCJMenuBar::Popups popups;
        auto file = std::make_unique<wxMenu>();
        file->Append(kNewWindow, "New &window", "Opens a new window");
        file->Append(kClose, "&Close");
        auto view = std::make_unique<wxMenu>();
        view->AppendCheckItem(kActiveNew, "&Activate new windows");
        auto size = new wxMenu;
        // Adjacent radio items form one group, in which wx checks the first, so Larger starts out
        // checked.
        size->AppendRadioItem(kLarger, "&Larger");
        size->AppendRadioItem(kSmaller, "&Smaller");
        // The submenu now belongs to the view menu, which is why it is held by a plain pointer.
        view->AppendSubMenu(size, "Text &size");
        popups.emplace_back("&File", std::move(file));
        popups.emplace_back("&View", std::move(view));
        popups.emplace_back("&Help", std::make_unique<wxMenu>());
        popups.back().second->Append(2006, "&About");
        // The menus move into the bar; tests reach them through GetPopup from here on.
        ASSERT_TRUE(bar->LoadMenu(std::move(popups)));
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            Record("menu " + std::to_string(event.GetId()));
        });
    }

    void TearDown() override {
        // The timer sends its events to the frame, so it must not fire once the frame is being
        // destroyed.
        timer.Stop();
        KitFixture::TearDown();
    }

    // Runs `whileOpen` once the popup is up, then closes it.
    void WhenOpen(std::function<void()> whileOpen) {
        timer.SetOwner(frame);
        // Handlers from earlier calls stay bound, but wx tries the latest one first and it does
        // not skip the event, so a second call in the same test runs its own callback.
        frame->Bind(wxEVT_TIMER, [this, whileOpen](wxTimerEvent&) {
            whileOpen();
            bar->ClosePopup();
        });
        // Must be started before the popup opens, since the opening call blocks. The delay gives
        // the popup time to appear.
        timer.StartOnce(200);
    }

    CCJMenuBar* bar = nullptr;
    wxTextCtrl* field = nullptr;
    wxTimer timer;
};

TEST_F(MenuBarTest, OwnsItsPopups) {
    EXPECT_EQ(bar->GetId(), 10002);
    EXPECT_EQ(bar->GetPopupCount(), 3u);
    EXPECT_EQ(bar->GetPopupTitle(1), "&View");
    ASSERT_NE(bar->GetPopup(0), nullptr);
    EXPECT_NE(bar->GetPopup(0)->FindItem(kNewWindow), nullptr);
    // Index 3 is one past the last popup: it yields null, and opening it fails instead of
    // blocking.
    EXPECT_EQ(bar->GetPopup(3), nullptr);
    EXPECT_FALSE(bar->OpenPopup(3));
}

// Loading is all or nothing. The Edit menu is valid, yet the null menu after it rejects the whole
// set and the three old popups stay.
TEST_F(MenuBarTest, RefusesAMissingMenuAndKeepsTheOldOnes) {
    CCJMenuBar::Popups popups;
    popups.emplace_back("&Edit", std::make_unique<wxMenu>());
    popups.emplace_back("&Broken", nullptr);
    EXPECT_FALSE(bar->LoadMenu(std::move(popups)));
    EXPECT_EQ(bar->GetPopupCount(), 3u);
    EXPECT_EQ(bar->GetPopupTitle(0), "&File");
}

TEST_F(MenuBarTest, ButtonsLieSideBySide) {
    const wxSize best = bar->GetBestSize();
    EXPECT_GT(best.x, bar->GetTextExtent("FileViewHelp").x);
    EXPECT_GT(best.y, bar->GetCharHeight());
}

// F10 starts at button 0 and the arrows wrap at both ends: three steps right go 1, 2, 0, and one
// step left from 0 gives 2. Escape clears the hot button and gives the focus back.
TEST_F(MenuBarTest, F10WalksTheButtonsAndEscapeLeaves) {
    field->SetFocus();
    // Focus changes may need event processing to take effect, so they are pumped before the focus
    // is checked.
    Pump();
    ASSERT_EQ(wxWindow::FindFocus(), field);
    EXPECT_TRUE(bar->HandleKey(Press(WXK_F10)));
    EXPECT_TRUE(bar->IsKeyboardActive());
    EXPECT_EQ(bar->GetHotButton(), 0);
    EXPECT_TRUE(bar->HandleKey(Press(WXK_RIGHT)));
    EXPECT_EQ(bar->GetHotButton(), 1);
    EXPECT_TRUE(bar->HandleKey(Press(WXK_RIGHT)));
    EXPECT_TRUE(bar->HandleKey(Press(WXK_RIGHT)));
    EXPECT_EQ(bar->GetHotButton(), 0) << "wraps round";
    EXPECT_TRUE(bar->HandleKey(Press(WXK_LEFT)));
    EXPECT_EQ(bar->GetHotButton(), 2);
    EXPECT_TRUE(bar->HandleKey(Press(WXK_ESCAPE)));
    EXPECT_FALSE(bar->IsKeyboardActive());
    EXPECT_EQ(bar->GetHotButton(), -1);
    Pump();
    EXPECT_EQ(wxWindow::FindFocus(), field) << "the focus goes back where it was";
}

// The press is passed on unused, because only the release shows that Alt was used alone. The same
// pair of events leaves the bar again.
TEST_F(MenuBarTest, AltAloneTogglesTheKeyboardIntoTheBar) {
    EXPECT_FALSE(bar->HandleKey(Press(WXK_ALT)));
    EXPECT_TRUE(bar->HandleKey(Key(wxEVT_KEY_UP, WXK_ALT)));
    EXPECT_TRUE(bar->IsKeyboardActive());
    EXPECT_FALSE(bar->HandleKey(Press(WXK_ALT)));
    EXPECT_TRUE(bar->HandleKey(Key(wxEVT_KEY_UP, WXK_ALT)));
    EXPECT_FALSE(bar->IsKeyboardActive());
}

TEST_F(MenuBarTest, AltWithAnotherKeyDoesNotEnterTheBar) {
    bar->HandleKey(Press(WXK_ALT));
    // No title has Q as its mnemonic, so the key is not used, but it cancels the pending Alt and
    // the release below does nothing.
    EXPECT_FALSE(bar->HandleKey(Press('Q', true)));
    EXPECT_FALSE(bar->HandleKey(Key(wxEVT_KEY_UP, WXK_ALT)));
    EXPECT_FALSE(bar->IsKeyboardActive());
}

// Keys are consumed only when they mean something to the bar: arrows need keyboard mode, and a
// letter without Alt does not open its popup from outside.
TEST_F(MenuBarTest, ArrowsOutsideTheBarAreNotUsed) {
    EXPECT_FALSE(bar->HandleKey(Press(WXK_RIGHT)));
    EXPECT_FALSE(bar->HandleKey(Press('F')));
    EXPECT_EQ(bar->GetHotButton(), -1);
}

TEST_F(MenuBarTest, AltMnemonicOpensThatPopup) {
    int open = -1;
    // The locals are captured by reference, which works because the timer fires inside HandleKey
    // while they still exist.
    WhenOpen([&] { open = bar->GetOpenPopup(); });
    EXPECT_TRUE(bar->HandleKey(Press('V', true)));
    EXPECT_EQ(open, 1);
    // By now the popup has closed, so only the value saved in the callback tells which one was
    // open.
    EXPECT_EQ(bar->GetOpenPopup(), -1);
    EXPECT_TRUE(bar->IsKeyboardActive()) << "a popup left without a command returns to the bar";
    EXPECT_EQ(bar->GetHotButton(), 1);
}

// Item states are asked of the frame when a popup opens, so they are sampled inside the callback.
// Checking Smaller must also uncheck Larger, as the two share a radio group.
TEST_F(MenuBarTest, OpenPopupAsksTheFrameForItemStates) {
    frame->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Check(true); }, kActiveNew);
    frame->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Check(true); }, kSmaller);
    frame->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, kClose);
    wxMenu* view = bar->GetPopup(1);
    wxMenu* file = bar->GetPopup(0);
    bool checked = false;
    bool radio = false;
    WhenOpen([&] {
        checked = view->IsChecked(kActiveNew);
        radio = view->IsChecked(kSmaller) && !view->IsChecked(kLarger);
    });
    EXPECT_TRUE(bar->OpenPopup(1));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(radio);

    bool closeEnabled = true;
    WhenOpen([&] { closeEnabled = file->IsEnabled(kClose); });
    EXPECT_TRUE(bar->OpenPopup(0));
    EXPECT_FALSE(closeEnabled);
}

TEST_F(MenuBarTest, PopupCommandsAndPromptsReachTheFrame) {
    wxString prompt;
    WhenOpen([&] {
        wxMenu* file = bar->GetPopup(0);
        // No pointer moves over the menu, so the highlight is sent by hand to make the bar show
        // the item's help text.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, kNewWindow, file);
        bar->GetEventHandler()->ProcessEvent(highlight);
        prompt = frame->GetStatusBar()->GetStatusText();
        // Stands for the user choosing the item, so the popup ends with a command.
        file->SendEvent(kNewWindow);
    });
    // Gives the status bar a text of its own, which must be back once the popup has closed.
    frame->SetStatusText("Ready");
    EXPECT_TRUE(bar->OpenPopup(0));
    EXPECT_EQ(prompt, "Opens a new window");
    EXPECT_EQ(log, (std::vector<std::string>{"menu 2001"}));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Ready");
    // Unlike a popup closed without a command, one that ends in a command does not leave the
    // keyboard in the bar.
    EXPECT_FALSE(bar->IsKeyboardActive());
}

// Setting pictures must keep each item's position, id and help text. The check item is given a
// picture too, but must not take it.
TEST_F(MenuBarTest, MenuImagesKeepTheItems) {
    wxBitmap picture(16, 15);
    bar->SetMenuImages({{kNewWindow, picture}, {kSmaller, picture}, {kActiveNew, picture}});
    wxMenu* file = bar->GetPopup(0);
    ASSERT_EQ(file->GetMenuItemCount(), 2u);
    EXPECT_EQ(file->FindItemByPosition(0)->GetId(), kNewWindow);
    EXPECT_TRUE(file->FindItemByPosition(0)->GetBitmap().IsOk());
    EXPECT_EQ(file->FindItemByPosition(0)->GetHelp(), "Opens a new window");
    EXPECT_FALSE(bar->GetPopup(1)->FindItem(kActiveNew)->GetBitmap().IsOk())
        << "check items keep their check mark";
}

}  // namespace
