// The frame's commands from menus, buttons and keys, and the states they show.
#include <wx/clipbrd.h>

#include <string>

#include "FrameFixture.h"
#include "frame/AddressBox.h"
#include "kit/CCJFlatTabCtrl.h"
#include "kit/CCJReBar.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace {

// An empty argument leaves the clipboard with no data at all, which differs from holding an empty
// text. The clipboard takes ownership of the data object handed to it.
void PutOnClipboard(const std::string& text) {
    wxClipboardLocker locker;
    ASSERT_FALSE(!locker);
    wxTheClipboard->Clear();
    if (!text.empty()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    }
}

std::string ClipboardText() {
    wxClipboardLocker locker;
    wxTextDataObject data;
    if (!locker || !wxTheClipboard->GetData(data)) {
        return "<none>";
    }
    return data.GetText().utf8_string();
}

// Starts each test with a frame whose first page has an empty call list. Tests send commands or
// real key presses and then read the outcome from three places: the calls the fake control
// recorded, the address box, and the state that the frame's update handlers report.
class CommandTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        MakeFrame();
        ControlOf(Page(0)).ClearCalls();
    }

    // What the menu item or button of the command would show now.
    wxUpdateUIEvent State(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        // The handlers write their answer into the event itself, so the returned copy carries it.
        // If none of them sets the enabled state, GetSetEnabled() stays false.
        frame->ProcessWindowEvent(event);
        return event;
    }

    // Sets the text directly instead of pressing keys, and waits for the focus first because edit
    // commands depend on it. The selection comes last, since replacing the text would move it. It
    // runs from "from" up to but not including "to": 1 and 3 in "abcd" select "bc".
    void TypeInAddressBox(const std::string& text, long from, long to) {
        frame->GetAddressBox()->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntil([this] {
            const wxWindow* focus = wxWindow::FindFocus();
            while (focus != nullptr && focus != frame->GetAddressBox()) {
                focus = focus->GetParent();
            }
            return focus != nullptr;
        }));
        frame->GetAddressBox()->ChangeValue(wxString::FromUTF8(text));
        frame->GetAddressBox()->SetSelection(from, to);
    }

    std::string AddressText() const { return frame->GetAddressBox()->GetValue().utf8_string(); }
    const std::vector<std::string>& PageCalls() const { return ControlOf(Page(0)).Calls(); }
};

TEST_F(CommandTest, CopyAndCutInTheAddressBoxTakeTheSelectionAndUndoBringsItBack) {
    TypeInAddressBox("abcd", 1, 3);
    XInput("key ctrl+c");
    EXPECT_EQ(ClipboardText(), "bc");
    EXPECT_EQ(AddressText(), "abcd");

    // The copy already left "bc" on the clipboard, so it is emptied to prove that the cut puts it
    // there again.
    PutOnClipboard("");
    XInput("key ctrl+x");
    EXPECT_EQ(ClipboardText(), "bc");
    EXPECT_EQ(AddressText(), "ad");
    XInput("key ctrl+z");
    EXPECT_EQ(AddressText(), "abcd");
    // With the focus in the box, none of these keys may reach the page.
    EXPECT_TRUE(PageCalls().empty());
}

TEST_F(CommandTest, ReopenIsGreyedUntilAPageClosesAndBringsTheLastClosedOneBack) {
    EXPECT_FALSE(State(res::ID_REOPEN_CLOSED_PAGE).GetEnabled());
    Page(0)->NavigateTo("http://first.example/");
    OpenPagesUntil(2);
    Page(1)->NavigateTo("http://second.example/");
    // Each load finishes before the next starts, so that second.example gets its own entry in the
    // back list checked below.
    ASSERT_TRUE(SettleLoads());
    Page(1)->NavigateTo("http://third.example/");
    ASSERT_TRUE(SettleLoads());
    Command(res::ID_CLOSE_PAGE);
    // The page closes once its document has agreed.
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Pages().GetPageCount() == 1; }));
    EXPECT_TRUE(State(res::ID_REOPEN_CLOSED_PAGE).GetEnabled());

    Command(res::ID_REOPEN_CLOSED_PAGE);
    ASSERT_EQ(Pages().GetPageCount(), 2);
    EXPECT_EQ(frame->GetActivePage(), Page(1));
    // The page is brought back by restoring its saved history, not by a plain navigation, which
    // would leave it without a back list.
    EXPECT_EQ(ControlOf(Page(1)).Calls().back(), "RestoreHistoryState");
    // Only one page was closed, and reopening uses up its record, so the command is greyed again.
    EXPECT_FALSE(State(res::ID_REOPEN_CLOSED_PAGE).GetEnabled());
    // It comes back with the list it had: Back is on and leads to the page before.
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(ControlOf(Page(1)).GetLocationURL(), "http://third.example/");
    EXPECT_EQ(ControlOf(Page(1)).BackList(),
              (std::vector<std::string>{"tabrino://start/", "http://second.example/"}));
    EXPECT_TRUE(Page(1)->CanGoBack());
    Command(res::ID_GO_BACK);
    ASSERT_TRUE(SettleLoads());
    EXPECT_EQ(ControlOf(Page(1)).GetLocationURL(), "http://second.example/");
    // Nothing is left to reopen: the command is a no-op.
    Command(res::ID_REOPEN_CLOSED_PAGE);
    EXPECT_EQ(Pages().GetPageCount(), 2);
}

TEST_F(CommandTest, CopyOfAnEmptySelectionPutsAnEmptyText) {
    PutOnClipboard("old");
    TypeInAddressBox("abcd", 2, 2);
    Command(res::ID_COPY);
    EXPECT_EQ(ClipboardText(), "");
}

TEST_F(CommandTest, PasteInsertsAtMost1022BytesAndNothingWithoutText) {
    TypeInAddressBox("", 0, 0);
    PutOnClipboard(std::string(2000, 'x'));
    Command(res::ID_PASTE);
    // Of the 2000 bytes offered, the first 1022 go in and the rest is dropped.
    EXPECT_EQ(AddressText(), std::string(1022, 'x'));

    // The whole text is selected, so a paste that removed the selection before looking for text
    // would leave the box empty.
    TypeInAddressBox("keep", 0, 4);
    PutOnClipboard("");
    Command(res::ID_PASTE);
    EXPECT_EQ(AddressText(), "keep");
}

TEST_F(CommandTest, EditCommandsGoToThePageWhenTheAddressBoxHasNoFocus) {
    Page(0)->SetFocus();
    for (const auto& [command, call] :
         {std::pair{res::ID_CUT, "Cut"}, std::pair{res::ID_COPY, "Copy"},
          std::pair{res::ID_PASTE, "Paste"}}) {
        // Clearing on every pass lets the check demand exactly one call, with nothing carried over
        // from the command before.
        ControlOf(Page(0)).ClearCalls();
        Command(command);
        EXPECT_EQ(PageCalls(), std::vector<std::string>{call});
    }
}

// Unlike copy and cut, this key acts on the page even while the box has the focus. Equal ends of
// the selection show that nothing in the box became selected.
TEST_F(CommandTest, SelectAllInTheAddressBoxSelectsThePage) {
    TypeInAddressBox("abcd", 1, 1);
    XInput("key ctrl+a");
    EXPECT_EQ(PageCalls(), std::vector<std::string>{"SelectAll"});
    long from = 0;
    long to = 0;
    frame->GetAddressBox()->GetSelection(&from, &to);
    EXPECT_EQ(from, to);
}

TEST_F(CommandTest, EditKeysStayWithATextFieldOfADialogOverThePage) {
    Page(0)->SetFocus();
    // While the page reports typing in a dialog of its own, the four edit keys must not turn into
    // page commands.
    ControlOf(Page(0)).SetTypingInOwnDialog(true);
    for (const char* key : {"ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v"}) {
        XInput(std::string("key ") + key);
        EXPECT_TRUE(PageCalls().empty()) << key;
    }
    // The frame's other keys stay the frame's.
    XInput("key ctrl+n");
    EXPECT_EQ(Pages().GetPageCount(), 2);

    ControlOf(Page(0)).SetTypingInOwnDialog(false);
    // Ctrl+N has put a new page in front, so the first tab is chosen again before its control can
    // receive the key. Calls recorded during that switch are then cleared.
    Command(res::ID_SELECT_TAB_FIRST);
    ControlOf(Page(0)).ClearCalls();
    XInput("key ctrl+a");
    EXPECT_EQ(PageCalls(), std::vector<std::string>{"SelectAll"});
}

TEST_F(CommandTest, KeysWithoutACommandDoNothingInTheBoxOrThePage) {
    PutOnClipboard("clip");
    for (const char* key : {"shift+Insert", "ctrl+Insert", "shift+Delete", "alt+BackSpace"}) {
        SCOPED_TRACE(key);
        // Any of these keys would leave a trace if it worked: a paste over "bc" gives "aclipd", a
        // cut gives "ad", and a copy puts "bc" in place of "clip".
        TypeInAddressBox("abcd", 1, 3);
        XInput(std::string("key ") + key);
        EXPECT_EQ(AddressText(), "abcd");
        EXPECT_EQ(ClipboardText(), "clip");
        EXPECT_TRUE(PageCalls().empty());
    }
    for (const int command : {res::ID_SAVE_PAGE, res::ID_EDIT_UNDO, res::ID_EDIT_CUT,
                              res::ID_EDIT_COPY, res::ID_EDIT_PASTE}) {
        EXPECT_FALSE(State(command).GetEnabled()) << command;
    }
    // 打开 has its dialog: nothing greys it.
    const wxUpdateUIEvent open = State(res::ID_OPEN_URL);
    // GetEnabled() alone is not enough, because it is also false when no handler has set the
    // state. Only an explicit disabling fails here.
    EXPECT_TRUE(!open.GetSetEnabled() || open.GetEnabled());
}

TEST_F(CommandTest, PageCommandsCallTheActivePagesControl) {
    const std::pair<int, const char*> cases[] = {
        {res::ID_STOP, "Stop"},        {res::ID_REFRESH, "Refresh"},
        {res::ID_GO_HOME, "GoHome"},   {res::ID_GO_SEARCH, "GoSearch"},
        {res::ID_PRINT_PAGE, "Print"}, {res::ID_SELECT_ALL, "SelectAll"}};
    for (const auto& [command, call] : cases) {
        ControlOf(Page(0)).ClearCalls();
        Command(command);
        ASSERT_FALSE(PageCalls().empty()) << call;
        // Only the first call is compared, so a command may cause further calls after it.
        EXPECT_EQ(PageCalls().front(), call);
    }
}

TEST_F(CommandTest, BackAndForwardAreEnabledOnlyWhenThePageCanGoThere) {
    EXPECT_FALSE(State(res::ID_GO_BACK).GetEnabled());
    EXPECT_FALSE(State(res::ID_GO_FORWARD).GetEnabled());
    // The control announces that it can go back, and the frame's state has to follow. Forward was
    // not announced and stays greyed.
    ControlOf(Page(0)).FireCommandState(browser::kCommandBack, true);
    EXPECT_TRUE(State(res::ID_GO_BACK).GetEnabled());
    EXPECT_FALSE(State(res::ID_GO_FORWARD).GetEnabled());
}

TEST_F(CommandTest, TextSizeMarkStartsAtMediumAndFollowsTheChosenLevel) {
    EXPECT_TRUE(State(res::ID_ZOOM_MEDIUM).GetChecked());
    EXPECT_FALSE(State(res::ID_ZOOM_LARGEST).GetChecked());
    Command(res::ID_ZOOM_LARGEST);
    // The frame and the control number the same choice differently: 41 here is level 4 there.
    EXPECT_EQ(frame->GetZoomCode(), 41);
    EXPECT_EQ(Page(0)->GetControl()->GetTextSizeLevel(), 4);
    EXPECT_TRUE(State(res::ID_ZOOM_LARGEST).GetChecked());
    EXPECT_FALSE(State(res::ID_ZOOM_MEDIUM).GetChecked());
}

TEST_F(CommandTest, DefaultBrowserTickBelongsToThePageWhereItWasUsed) {
    EXPECT_FALSE(State(res::ID_SET_DEFAULT_BROWSER).GetChecked());
    Command(res::ID_SET_DEFAULT_BROWSER);
    EXPECT_TRUE(State(res::ID_SET_DEFAULT_BROWSER).GetChecked());
    // The new page becomes the active one, and the tick is read from it, so it shows none although
    // the command was used before.
    Command(res::ID_NEW_WINDOW);
    ASSERT_EQ(Pages().GetActivePage(), Page(1));
    EXPECT_FALSE(State(res::ID_SET_DEFAULT_BROWSER).GetChecked());
}

TEST_F(CommandTest, ToggledOptionsShowTheirTicks) {
    for (const auto& [command, value] :
         {std::pair{res::ID_VIEW_PAGE_TITLE, &CMainFrame::ShowsPageTitle},
          std::pair{res::ID_ACTIVATE_NEW_WINDOW, &CMainFrame::ActivatesNewPages}}) {
        EXPECT_TRUE(State(command).GetChecked());
        Command(command);
        // The table holds pointers to member functions, called here on the frame. Both options
        // start switched on, so one command turns them off.
        EXPECT_FALSE((frame->*value)());
        EXPECT_FALSE(State(command).GetChecked());
    }
}

TEST_F(CommandTest, HidingTheStatusBarHidesTheTabsButTheTabKeysStillWork) {
    Command(res::ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(State(res::ID_VIEW_STATUS_BAR).GetChecked());
    // IsShownOnScreen also looks at the parents, so it is false even if just a window around the
    // strip was hidden.
    EXPECT_FALSE(frame->GetTabStrip()->IsShownOnScreen());
    Page(0)->SetFocus();
    XInput("key ctrl+n");
    EXPECT_EQ(Pages().GetPageCount(), 2);
    XInput("key ctrl+F4");
    EXPECT_EQ(Pages().GetPageCount(), 1);
}

TEST_F(CommandTest, HidingTheAddressBoxKeepsItsBand) {
    const int height = frame->GetReBar()->GetSize().y;
    Command(res::ID_VIEW_ADDRESS_BAR);
    EXPECT_FALSE(frame->GetAddressBox()->IsShown());
    EXPECT_FALSE(State(res::ID_VIEW_ADDRESS_BAR).GetChecked());
    // The bar keeps its height, so hiding the box does not shift what lies below it.
    EXPECT_EQ(frame->GetReBar()->GetSize().y, height);
}

struct EnterCase {
    const char* typed;
    const char* loaded;  // empty: nothing is loaded
};

class AddressEnterTest : public CommandTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(AddressEnterTest, EnterLoadsWhatWasTypedIntoTheActivePage) {
    TypeInAddressBox(GetParam().typed, 0, 0);
    XInput("key Return");
    const std::vector<std::string> expected =
        *GetParam().loaded ? std::vector<std::string>{std::string("Navigate2 ") + GetParam().loaded}
                           : std::vector<std::string>{};
    // Comparing the whole list rules out a second navigation as well as a wrong one.
    EXPECT_EQ(PageCalls(), expected);
    EXPECT_EQ(Pages().GetPageCount(), 1);
}

// Nothing is trimmed or escaped on the way: three spaces are loaded as three spaces, and only a
// truly empty box loads nothing.
INSTANTIATE_TEST_SUITE_P(Cases, AddressEnterTest,
                         testing::Values(EnterCase{"http://a.example/", "http://a.example/"},
                                         EnterCase{"", ""}, EnterCase{"   ", "   "},
                                         EnterCase{"天气 预报", "天气 预报"}));

}  // namespace
