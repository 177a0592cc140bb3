/*
 * Checks the resource tables against each other and against wx: string entries, accelerators,
 * toolbars, dialog templates and the start page. The commands gathered from the menus and the main
 * toolbar form a common reference, used both to demand texts for each command and to tell known
 * commands from those reached by key alone. Two accelerator tables with separate lookups must not
 * share a key, and ids must not collide. Several counts are fixed on purpose, so adding or
 * removing an entry in a table also means changing the number here.
 */
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "res/Accelerators.h"
#include "res/Dialogs.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/StartPage.h"
#include "res/StringTable.h"
#include "res/Toolbars.h"

namespace res {
namespace {

// Every command a user reaches from a menu, the tray or the main toolbar, except the
// text-size items and the favourites placeholder, which have no texts.
std::set<int> CommandsWithTexts() {
    // A set, because the menus overlap: the exit command stands in both the main menu and the tray
    // menu and is counted once.
    std::set<int> commands;
    for (const int menuId : {IDR_MAIN_MENU, IDR_TRAY_MENU}) {
        for (const PopupDef& popup : MenuPopups(menuId)) {
            for (const MenuItemDef& item : popup.items) {
                if (item.kind != MenuItemKind::Separator) {
                    commands.insert(item.id);
                }
            }
        }
    }
    for (const ToolbarEntry& entry : MainToolbar()) {
        if (entry.command != kSeparator) {
            commands.insert(entry.command);
        }
    }
    return commands;
}

TEST(StringTable, EveryCommandHasAPromptAndATooltipSeparatedByOneLineBreak) {
    const std::set<int> commands = CommandsWithTexts();
    // Guards the loop below, which would pass without checking anything if the tables came back
    // empty.
    ASSERT_EQ(commands.size(), 38u);
    for (const int id : commands) {
        SCOPED_TRACE(id);
        const auto entry = LoadString(id);
        ASSERT_TRUE(entry.has_value());
        // The line break is the border between prompt and tooltip, so a second one would make the
        // split ambiguous.
        EXPECT_EQ(std::ranges::count(*entry, '\n'), 1);
        const std::string prompt = PromptOf(id);
        const std::string tooltip = TooltipOf(id);
        EXPECT_FALSE(prompt.empty());
        EXPECT_FALSE(tooltip.empty());
        // Joining the two halves must give back the entry, so the split loses and adds nothing.
        EXPECT_EQ(prompt + "\n" + tooltip, *entry);
    }
}

// The entry is nullopt for an id without a string. Prompt and tooltip are then expected to be
// empty, so callers need no check of their own before asking for them.
struct TextCase {
    int id;
    std::optional<std::string> entry;
    std::string prompt;
    std::string tooltip;
};

class StringTableEntries : public testing::TestWithParam<TextCase> {};

// For the print command, the entry 打印本页\n打印 gives 打印本页 as the prompt and 打印 as the tooltip, with
// the line break in neither.
TEST_P(StringTableEntries, SplitAtTheLineBreak) {
    const TextCase& c = GetParam();
    EXPECT_EQ(LoadString(c.id), c.entry);
    EXPECT_EQ(PromptOf(c.id), c.prompt);
    EXPECT_EQ(TooltipOf(c.id), c.tooltip);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringTableEntries,
                         testing::Values(TextCase{ID_PRINT_PAGE, "打印本页\n打印", "打印本页",
                                                  "打印"},
                                         TextCase{ID_SHOW_MAIN_WINDOW, "显示主浏览窗体\n显示主窗体",
                                                  "显示主浏览窗体", "显示主窗体"},
                                         TextCase{ID_APP_EXIT, "退出应用程序；提示保存文档\n退出",
                                                  "退出应用程序；提示保存文档", "退出"},
                                         // Entries without a line break are all prompt.
                                         TextCase{AFX_IDS_APP_TITLE, "Tabrino", "Tabrino", ""},
                                         TextCase{AFX_IDS_IDLEMESSAGE, "就绪", "就绪", ""},
                                         TextCase{ID_INDICATOR_CAPS, "大写", "大写", ""},
                                         TextCase{ID_ZOOM_MEDIUM, std::nullopt, "", ""},
                                         TextCase{ID_FAVORITE_FIRST, std::nullopt, "", ""}),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

// The constants have wx's values, so key events can be passed in as they come.
static_assert(kModAlt == wxMOD_ALT && kModCtrl == wxMOD_CONTROL && kModShift == wxMOD_SHIFT);
// Compared at compile time, so a value that drifts apart stops the build instead of making a key
// silently do nothing.
static_assert(key::kBack == WXK_BACK && key::kDelete == WXK_DELETE && key::kInsert == WXK_INSERT &&
              key::kF3 == WXK_F3 && key::kF4 == WXK_F4 && key::kF6 == WXK_F6 &&
              key::kF8 == WXK_F8 && key::kNumpadInsert == WXK_NUMPAD_INSERT &&
              key::kNumpadDelete == WXK_NUMPAD_DELETE);

// One key press and the command it should give, with nullopt for a key that the table does not
// list. Both lookup suites use it.
struct KeyCase {
    int modifiers;
    int keyCode;
    std::optional<int> command;
};

class AcceleratorLookup : public testing::TestWithParam<KeyCase> {};

TEST_P(AcceleratorLookup, FindsTheCommandOfExactlyThatKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(CommandForKey(c.modifiers, c.keyCode), c.command);
}

// Letters match in either case, and the numpad keys count as their main counterparts. An added
// Meta is ignored, so Ctrl+Meta+N still opens a window, while an added Shift makes it another key.
// The last case is the control character that Ctrl+A stands for in ASCII, which must not be taken
// for the letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorLookup,
    testing::Values(
        KeyCase{wxMOD_CONTROL, 'A', ID_SELECT_ALL}, KeyCase{wxMOD_CONTROL, 'a', ID_SELECT_ALL},
        KeyCase{wxMOD_CONTROL, WXK_F4, ID_CLOSE_PAGE},
        KeyCase{wxMOD_CONTROL | wxMOD_SHIFT, 't', ID_REOPEN_CLOSED_PAGE},
        KeyCase{wxMOD_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
        KeyCase{wxMOD_SHIFT, WXK_NUMPAD_INSERT, ID_EDIT_PASTE},
        KeyCase{wxMOD_CONTROL, WXK_INSERT, ID_EDIT_COPY},
        KeyCase{wxMOD_SHIFT, WXK_DELETE, ID_EDIT_CUT}, KeyCase{wxMOD_ALT, WXK_BACK, ID_EDIT_UNDO},
        KeyCase{wxMOD_NONE, WXK_F6, ID_NEXT_PANE}, KeyCase{wxMOD_SHIFT, WXK_F6, ID_PREV_PANE},
        KeyCase{wxMOD_CONTROL | wxMOD_META, 'N', ID_NEW_WINDOW},
        // Unlisted keys and extra modifiers.
        KeyCase{wxMOD_CONTROL, 'Z', std::nullopt}, KeyCase{wxMOD_NONE, 'A', std::nullopt},
        KeyCase{wxMOD_CONTROL | wxMOD_SHIFT, 'A', std::nullopt},
        KeyCase{wxMOD_NONE, WXK_INSERT, std::nullopt}, KeyCase{wxMOD_CONTROL, WXK_F6, std::nullopt},
        KeyCase{wxMOD_CONTROL, 1, std::nullopt}));

TEST(Accelerators, EveryEntryIsReachableAndNoKeyIsListedTwice) {
    const auto table = MainAccelerators();
    // The fixed count also keeps an empty table from passing.
    ASSERT_EQ(table.size(), 17u);
    std::set<std::pair<int, int>> keys;
    for (const Accelerator& accelerator : table) {
        // The second member is false when the pair is already in the set, which is how a key
        // listed twice is found.
        EXPECT_TRUE(keys.emplace(accelerator.modifiers, accelerator.keyCode).second);
        // Asking for the key of each entry must lead back to its own command. An entry hidden
        // behind another with the same key would fail here.
        EXPECT_EQ(CommandForKey(accelerator.modifiers, accelerator.keyCode), accelerator.command);
    }
}

// The further key codes, which the browser accelerators need, are held to wx's values in the same
// way.
static_assert(key::kTab == WXK_TAB && key::kEscape == WXK_ESCAPE && key::kHome == WXK_HOME &&
              key::kLeft == WXK_LEFT && key::kRight == WXK_RIGHT && key::kF5 == WXK_F5 &&
              key::kF11 == WXK_F11 && key::kPageUp == WXK_PAGEUP &&
              key::kPageDown == WXK_PAGEDOWN && key::kNumpadAdd == WXK_NUMPAD_ADD &&
              key::kNumpadSubtract == WXK_NUMPAD_SUBTRACT);

// Recognises the commands that exist only as keys and so are missing from the set of commands with
// texts. The numbered tab commands are tested as a range with both ends included, which requires
// their ids to be consecutive.
bool IsNewBrowserCommand(int command) {
    return command == ID_FOCUS_ADDRESS || command == ID_NEXT_TAB || command == ID_PREV_TAB ||
           (command >= ID_SELECT_TAB_FIRST && command <= ID_SELECT_TAB_LAST) ||
           command == ID_SELECT_LAST_TAB || command == ID_ZOOM_IN || command == ID_ZOOM_OUT ||
           command == ID_FIND_NEXT || command == ID_FIND_PREVIOUS;
}

TEST(BrowserAccelerators, ShareNoKeyWithTable128AndBindOnlyKnownCommands) {
    // The text sizes are left out of this set, so the medium size needs its own exception below.
    const std::set<int> known = CommandsWithTexts();
    std::set<std::pair<int, int>> keys;
    for (const Accelerator& accelerator : BrowserAccelerators()) {
        SCOPED_TRACE(testing::Message() << accelerator.modifiers << "+" << accelerator.keyCode);
        EXPECT_TRUE(keys.emplace(accelerator.modifiers, accelerator.keyCode).second);
        // A key found in both tables would have two meanings, and the result would depend on which
        // lookup is asked first.
        EXPECT_EQ(CommandForKey(accelerator.modifiers, accelerator.keyCode), std::nullopt);
        EXPECT_EQ(BrowserCommandForKey(accelerator.modifiers, accelerator.keyCode),
                  accelerator.command);
        const bool zoom = accelerator.command == ID_ZOOM_MEDIUM;
        // Each command has to be accounted for: it has texts, it is the medium text size, or it is
        // one of the commands reached by key alone.
        EXPECT_TRUE(known.contains(accelerator.command) || zoom ||
                    IsNewBrowserCommand(accelerator.command));
        // The two groups exclude each other. A key-only command that is later added to a menu
        // fails here until it is taken out of the helper above.
        EXPECT_FALSE(known.contains(accelerator.command) &&
                     IsNewBrowserCommand(accelerator.command));
    }
    // Table 128 answers its own keys as before, and the browser table none of them.
    for (const Accelerator& accelerator : MainAccelerators()) {
        EXPECT_EQ(CommandForKey(accelerator.modifiers, accelerator.keyCode), accelerator.command);
        EXPECT_EQ(BrowserCommandForKey(accelerator.modifiers, accelerator.keyCode), std::nullopt);
    }
}

TEST(BrowserAccelerators, NewCommandIdsCollideWithNoOtherId) {
    // Written out by hand, so an id added elsewhere is compared only once it is listed here as
    // well.
    const std::set<int> others = {ID_GO_BACK,
                                  ID_GO_FORWARD,
                                  ID_STOP,
                                  ID_REFRESH,
                                  ID_GO_HOME,
                                  ID_GO_SEARCH,
                                  ID_VIEW_SOURCE,
                                  ID_PRINT_PAGE,
                                  ID_TEXT_SIZE,
                                  ID_FAVORITES,
                                  ID_ZOOM_LARGEST,
                                  ID_ZOOM_LARGER,
                                  ID_ZOOM_MEDIUM,
                                  ID_ZOOM_SMALLER,
                                  ID_ZOOM_SMALLEST,
                                  ID_NEW_WINDOW,
                                  ID_OPEN_URL,
                                  ID_SAVE_AS,
                                  ID_SAVE_PAGE,
                                  ID_CLOSE_PAGE,
                                  ID_CLOSE_ALL_PAGES,
                                  ID_SET_DEFAULT_BROWSER,
                                  ID_SELECT_ALL,
                                  ID_CUT,
                                  ID_COPY,
                                  ID_PASTE,
                                  ID_EDIT_FIND,
                                  ID_VIEW_TOOLBAR,
                                  ID_VIEW_STATUS_BAR,
                                  ID_VIEW_ADDRESS_BAR,
                                  ID_VIEW_PAGE_TITLE,
                                  ID_ACTIVATE_NEW_WINDOW,
                                  ID_INTERNET_OPTIONS,
                                  ID_DOWNLOADS,
                                  ID_ADD_FAVORITE,
                                  ID_ORGANIZE_FAVORITES,
                                  ID_SHOW_MAIN_WINDOW,
                                  ID_APP_ABOUT,
                                  ID_APP_EXIT,
                                  ID_FILE_NEW,
                                  ID_FILE_OPEN,
                                  ID_FILE_PRINT,
                                  ID_FAVORITES_PLACEHOLDER,
                                  ID_EDIT_UNDO,
                                  ID_EDIT_CUT,
                                  ID_EDIT_COPY,
                                  ID_EDIT_PASTE,
                                  ID_NEXT_PANE,
                                  ID_PREV_PANE,
                                  ID_INDICATOR_CAPS,
                                  IDC_ADDRESS_BOX,
                                  IDC_PAGE_TABS,
                                  IDW_MENU_BAR,
                                  AFX_IDS_APP_TITLE,
                                  AFX_IDS_IDLEMESSAGE};
    // Walks each number between the two ends, not only the named commands. It relies on the
    // address command having the lowest of the new ids and the backward search the highest; an id
    // outside that span would go unchecked.
    for (int id = ID_FOCUS_ADDRESS; id <= ID_FIND_PREVIOUS; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(others.contains(id));
        // Favourites take up two whole ranges of ids, one command for each entry, so the borders
        // are compared instead of single values.
        EXPECT_FALSE(id >= ID_FAVORITE_FIRST && id <= ID_FAVORITE_LAST);
        EXPECT_FALSE(id >= ID_FAVORITE_MORE_FIRST && id <= ID_FAVORITE_MORE_LAST);
        // wx reserves this span for its standard commands, and an id inside it could be mistaken
        // for one of them.
        EXPECT_FALSE(id >= wxID_LOWEST && id <= wxID_HIGHEST);
    }
}

// A fixture of its own, because gtest runs each test of a fixture with all values instantiated for
// it. Sharing the other one would send both key lists through both lookups.
class BrowserAcceleratorLookup : public testing::TestWithParam<KeyCase> {};

TEST_P(BrowserAcceleratorLookup, FindsTheCommandOfExactlyThatKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(BrowserCommandForKey(c.modifiers, c.keyCode), c.command);
}

// Alt+8 reaches the last id of the tab range, while Alt+9 has a separate command for the last tab.
// F3 searches forward and Shift+F3 backward, but Ctrl+F3 is not listed, and Ctrl+U loses its
// meaning once Shift is added. So modifiers have to match here as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserAcceleratorLookup,
    testing::Values(
        KeyCase{wxMOD_NONE, WXK_F5, ID_REFRESH}, KeyCase{wxMOD_CONTROL, 'r', ID_REFRESH},
        KeyCase{wxMOD_ALT, WXK_LEFT, ID_GO_BACK}, KeyCase{wxMOD_CONTROL, 'L', ID_FOCUS_ADDRESS},
        KeyCase{wxMOD_CONTROL | wxMOD_SHIFT, WXK_TAB, ID_PREV_TAB},
        KeyCase{wxMOD_ALT, '9', ID_SELECT_LAST_TAB}, KeyCase{wxMOD_ALT, '8', ID_SELECT_TAB_LAST},
        KeyCase{wxMOD_CONTROL | wxMOD_SHIFT, '+', ID_ZOOM_IN},
        KeyCase{wxMOD_CONTROL, '0', ID_ZOOM_MEDIUM}, KeyCase{wxMOD_CONTROL, 'p', ID_PRINT_PAGE},
        KeyCase{wxMOD_CONTROL, 'D', ID_ADD_FAVORITE}, KeyCase{wxMOD_NONE, WXK_F3, ID_FIND_NEXT},
        KeyCase{wxMOD_SHIFT, WXK_F3, ID_FIND_PREVIOUS},
        KeyCase{wxMOD_CONTROL, WXK_F3, std::nullopt}, KeyCase{wxMOD_CONTROL, 'u', ID_VIEW_SOURCE},
        KeyCase{wxMOD_CONTROL, 'J', ID_DOWNLOADS},
        KeyCase{wxMOD_CONTROL | wxMOD_SHIFT, 'U', std::nullopt},
        // Keys a text field needs stay with it.
        KeyCase{wxMOD_CONTROL, 'Z', std::nullopt}, KeyCase{wxMOD_NONE, WXK_BACK, std::nullopt},
        KeyCase{wxMOD_NONE, WXK_HOME, std::nullopt}, KeyCase{wxMOD_NONE, WXK_LEFT, std::nullopt},
        KeyCase{wxMOD_NONE, WXK_TAB, std::nullopt}, KeyCase{wxMOD_NONE, '1', std::nullopt}));

TEST(Toolbars, MainToolbarHasSeventeenEntriesWithTheDropDownImages) {
    const auto toolbar = MainToolbar();
    ASSERT_EQ(toolbar.size(), 17u);
    // An entry's image is not its position: entry 14 draws image 8 and entry 16 draws image 12.
    // Separators take up positions too, so inserting one shifts these indices.
    EXPECT_EQ(toolbar[14].command, ID_TEXT_SIZE);
    EXPECT_EQ(toolbar[14].image, 8);
    EXPECT_EQ(toolbar[16].command, ID_FAVORITES);
    EXPECT_EQ(toolbar[16].image, 12);
    std::set<int> images;
    for (const ToolbarEntry& entry : toolbar) {
        if (entry.command == kSeparator) {
            EXPECT_EQ(entry.image, kNoImage);
        } else {
            // The insertion fails when two buttons would draw the same image. The bounds match the
            // 15 pictures of the toolbar strip, numbered 0 to 14.
            EXPECT_TRUE(images.insert(entry.image).second) << entry.command;
            EXPECT_GE(entry.image, 0);
            EXPECT_LT(entry.image, 15);
        }
    }
    // Each command adds one image, so 10 images among 17 entries leave 7 separators.
    EXPECT_EQ(images.size(), 10u);
}

TEST(Toolbars, MenuImagesAreNumberedByPositionAmongTheCommands) {
    std::vector<int> commands;
    int expectedImage = 0;
    for (const ToolbarEntry& entry : MenuImagesToolbar()) {
        if (entry.command != kSeparator) {
            commands.push_back(entry.command);
            // The expected number moves on only at commands, so separators use up none. The new
            // window command gets image 0 and the about command, the eighth, gets image 7.
            EXPECT_EQ(entry.image, expectedImage++);
        }
    }
    // The vector keeps the order of the toolbar, so swapping two commands fails even though the
    // images would still be numbered without gaps.
    EXPECT_EQ(commands, (std::vector{ID_NEW_WINDOW, ID_OPEN_URL, ID_SAVE_PAGE, ID_CUT, ID_COPY,
                                     ID_PASTE, ID_FILE_PRINT, ID_APP_ABOUT}));
}

class DialogTemplates : public testing::TestWithParam<DialogTemplate> {};

// Positions are relative to the dialog, whose top left corner is 0, 0.
TEST_P(DialogTemplates, EveryItemLiesInsideTheDialog) {
    const DialogTemplate& dialog = GetParam();
    EXPECT_EQ(dialog.fontFace, "宋体");
    EXPECT_EQ(dialog.fontPoints, 9);
    for (const DialogItem& item : dialog.items) {
        SCOPED_TRACE(item.id);
        EXPECT_GE(item.x, 0);
        EXPECT_GE(item.y, 0);
        // An item may touch the right or bottom edge, since the sum may equal the dialog's size
        // but not exceed it.
        EXPECT_LE(item.x + item.width, dialog.width);
        EXPECT_LE(item.y + item.height, dialog.height);
    }
}

INSTANTIATE_TEST_SUITE_P(All, DialogTemplates,
                         testing::Values(kAboutDialog, kPageSourceDialog, kFavoritePaneDialog),
                         [](const testing::TestParamInfo<DialogTemplate>& info) {
                             // gtest needs distinct names within a suite, so the templates must
                             // have different ids.
                             return "Dialog" + std::to_string(info.param.id);
                         });

TEST(StartPage, IsAnOfflinePageWithTheSearchPlaceholders) {
    const std::string html = StartPageHtml();
    EXPECT_NE(html.find("<title>Tabrino 起始页</title>"), std::string::npos);
    // The placeholders must still be in the text at this point, each filling a whole attribute
    // value, so that the search address and its parameter name can be put in later.
    EXPECT_NE(html.find("action=\"{{SEARCH_ACTION}}\""), std::string::npos);
    EXPECT_NE(html.find("name=\"{{SEARCH_PARAM}}\""), std::string::npos);
    // Each of these would make the page fetch something from the network or lead out of it. The
    // http prefix catches https as well.
    for (const char* external : {"src=\"http", "href=\"http", "url(http", "@import"}) {
        EXPECT_EQ(html.find(external), std::string::npos) << external;
    }
    // A std::string can carry a zero byte without ending there, so a terminator copied along with
    // the page would go unnoticed without this check.
    EXPECT_EQ(html.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace res
