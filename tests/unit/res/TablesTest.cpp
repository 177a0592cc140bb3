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
    ASSERT_EQ(commands.size(), 34u);
    for (const int id : commands) {
        SCOPED_TRACE(id);
        const auto entry = LoadString(id);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(std::ranges::count(*entry, '\n'), 1);
        const std::string prompt = PromptOf(id);
        const std::string tooltip = TooltipOf(id);
        EXPECT_FALSE(prompt.empty());
        EXPECT_FALSE(tooltip.empty());
        EXPECT_EQ(prompt + "\n" + tooltip, *entry);
    }
}

struct TextCase {
    int id;
    std::optional<std::string> entry;
    std::string prompt;
    std::string tooltip;
};

class StringTableEntries : public testing::TestWithParam<TextCase> {};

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
static_assert(key::kBack == WXK_BACK && key::kDelete == WXK_DELETE && key::kInsert == WXK_INSERT &&
              key::kF4 == WXK_F4 && key::kF6 == WXK_F6 && key::kF8 == WXK_F8 &&
              key::kNumpadInsert == WXK_NUMPAD_INSERT && key::kNumpadDelete == WXK_NUMPAD_DELETE);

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
    ASSERT_EQ(table.size(), 17u);
    std::set<std::pair<int, int>> keys;
    for (const Accelerator& accelerator : table) {
        EXPECT_TRUE(keys.emplace(accelerator.modifiers, accelerator.keyCode).second);
        EXPECT_EQ(CommandForKey(accelerator.modifiers, accelerator.keyCode), accelerator.command);
    }
}

TEST(Toolbars, MainToolbarHasSeventeenEntriesWithTheDropDownImages) {
    const auto toolbar = MainToolbar();
    ASSERT_EQ(toolbar.size(), 17u);
    EXPECT_EQ(toolbar[14].command, ID_TEXT_SIZE);
    EXPECT_EQ(toolbar[14].image, 8);
    EXPECT_EQ(toolbar[16].command, ID_FAVORITES);
    EXPECT_EQ(toolbar[16].image, 12);
    std::set<int> images;
    for (const ToolbarEntry& entry : toolbar) {
        if (entry.command == kSeparator) {
            EXPECT_EQ(entry.image, kNoImage);
        } else {
            EXPECT_TRUE(images.insert(entry.image).second) << entry.command;
            EXPECT_GE(entry.image, 0);
            EXPECT_LT(entry.image, 15);
        }
    }
    EXPECT_EQ(images.size(), 10u);
}

TEST(Toolbars, MenuImagesAreNumberedByPositionAmongTheCommands) {
    std::vector<int> commands;
    int expectedImage = 0;
    for (const ToolbarEntry& entry : MenuImagesToolbar()) {
        if (entry.command != kSeparator) {
            commands.push_back(entry.command);
            EXPECT_EQ(entry.image, expectedImage++);
        }
    }
    EXPECT_EQ(commands, (std::vector{ID_NEW_WINDOW, ID_OPEN_URL, ID_SAVE_PAGE, ID_CUT, ID_COPY,
                                     ID_PASTE, ID_FILE_PRINT, ID_APP_ABOUT}));
}

class DialogTemplates : public testing::TestWithParam<DialogTemplate> {};

TEST_P(DialogTemplates, EveryItemLiesInsideTheDialog) {
    const DialogTemplate& dialog = GetParam();
    EXPECT_EQ(dialog.fontFace, "宋体");
    EXPECT_EQ(dialog.fontPoints, 9);
    for (const DialogItem& item : dialog.items) {
        SCOPED_TRACE(item.id);
        EXPECT_GE(item.x, 0);
        EXPECT_GE(item.y, 0);
        EXPECT_LE(item.x + item.width, dialog.width);
        EXPECT_LE(item.y + item.height, dialog.height);
    }
}

INSTANTIATE_TEST_SUITE_P(All, DialogTemplates,
                         testing::Values(kAboutDialog, kPageSourceDialog, kFavoritePaneDialog),
                         [](const testing::TestParamInfo<DialogTemplate>& info) {
                             return "Dialog" + std::to_string(info.param.id);
                         });

TEST(StartPage, IsAnOfflinePageWithTheSearchPlaceholders) {
    const std::string html = StartPageHtml();
    EXPECT_NE(html.find("<title>Tabrino 起始页</title>"), std::string::npos);
    EXPECT_NE(html.find("action=\"{{SEARCH_ACTION}}\""), std::string::npos);
    EXPECT_NE(html.find("name=\"{{SEARCH_PARAM}}\""), std::string::npos);
    for (const char* external : {"src=\"http", "href=\"http", "url(http", "@import"}) {
        EXPECT_EQ(html.find(external), std::string::npos) << external;
    }
    EXPECT_EQ(html.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace res
