/*
 * Builds favourites models from shortcut files in temporary folders, or by hand, turns them into
 * wxMenu objects and checks labels, order, command ids and the closing entry for what a limit left
 * out. A sub-menu gets its entries on wxEVT_MENU_OPEN, so a test either sends that event to the
 * top menu, naming the sub-menu, or opens the menus with simulated keys before it reads the
 * entries. Choices come back through a callback that is given folder names, or as menu commands
 * that map to an index in the model's address list.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/FavoriteMenuUi.h"
#include "res/ResourceIds.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace favorites {
namespace {

using test::TempFolder;

std::string Shortcut(const std::string& url) {
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// Takes the raw labels in menu order. A separator has an empty one, which is why the expected
// lists below contain "".
std::vector<wxString> Labels(const wxMenu& menu) {
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        labels.push_back(item->GetItemLabel());
    }
    return labels;
}

TEST(FavoriteMenuUiTest, LabelsShowTheNameAsWrittenAndShortenLongOnes) {
    // This is 81 characters long. The expected label keeps the first 30 and the last 29 around one
    // "…", 60 characters in total, and the name of exactly 60 characters further down stays whole.
    const std::string longName = std::string(40, 'a') + "中" + std::string(40, 'z');
    // A tab in a wxMenuItem label starts the accelerator text, so a name's tab has to become a
    // space to be shown at all. An empty name is shown as one space.
    const std::pair<std::string, std::string> cases[] = {
        {"Q&A", "Q&A"},
        {"&&x", "&&x"},
        {"snake_case", "snake_case"},
        {"a\tb\nc", "a b c"},
        {"新浪", "新浪"},
        {"", " "},
        {std::string(60, 'x'), std::string(60, 'x')},
        {longName, std::string(30, 'a') + "…" + std::string(29, 'z')},
    };
    wxMenu menu;
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        const wxMenuItem* const item = menu.Append(wxID_ANY, FavoriteMenuLabel(name));
        // What the item shows: no "&" is taken for a mnemonic, "_" stays as it is.
        EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8(shown));
    }
}

// Chooses the "更多收藏…" that ends the menu.
void ChooseMore(wxMenu& menu) {
    const wxMenuItem* const last = menu.GetMenuItems().back();
    EXPECT_EQ(last->GetItemLabelText(), wxString::FromUTF8(kMoreFavorites.data()));
    EXPECT_TRUE(last->IsEnabled());
    // SendEvent delivers the command as if the item had been picked, without the menu being on
    // screen.
    menu.SendEvent(last->GetId());
}

TEST(FavoriteMenuUiTest, ALevelWithEntriesLeftOutEndsWithMoreFavoritesForItsFolder) {
    const TempFolder folder;
    // Both the top folder and its sub-folder get three shortcuts, one more than the limit of 2
    // used below. The sub-folder's name is written as raw GBK bytes, and the callback is later
    // expected to return those same bytes.
    for (const char* name : {"a", "b", "c"}) {
        folder.Write(std::string(name) + ".url", Shortcut("http://s/"));
        folder.Write(std::string("\xCE\xC4/") + name + ".url", Shortcut("http://s/"));  // GBK 文
    }
    std::optional<std::vector<std::string>> asked;
    // The top level has four entries, the folder and a, b and c. The limit of 2 counts folders
    // too, so the folder and a stay while b and c are left out.
    const FavoriteMenu model = BuildFavoriteMenuModel(folder.Path(), 2);
    const std::unique_ptr<wxMenu> menu =
        MakeFavoriteMenu(model, [&](const std::vector<std::string>& names) { asked = names; });
    // 文 ▸, a, a separator, 更多收藏…
    ASSERT_EQ(Labels(*menu).size(), 4u);
    EXPECT_TRUE(menu->GetMenuItems()[2]->IsSeparator());
    ChooseMore(*menu);
    // The callback is given the folder names leading down from the top, so the top level itself is
    // an empty list.
    EXPECT_EQ(asked, std::vector<std::string>{});

    wxMenu* const sub = menu->GetMenuItems()[0]->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    // The event is handled by the top menu but names the sub-menu, which is how the right level
    // gets filled.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, sub);
    menu->ProcessEvent(open);
    // After the reset, a choice that never reaches the callback leaves nullopt and fails the
    // check.
    asked.reset();
    ChooseMore(*sub);
    EXPECT_EQ(asked, std::vector<std::string>{"\xCE\xC4"});

    FavoriteMenu whole = model;
    // With nothing left out, the separator goes together with the closing entry: four items become
    // two.
    whole.leftOut = 0;
    EXPECT_EQ(Labels(*MakeFavoriteMenu(whole)).size(), 2u);
    // Without anyone to show the folder, the entry is there but greyed.
    EXPECT_FALSE(MakeFavoriteMenu(model)->GetMenuItems().back()->IsEnabled());
}

// The menu bar's 收藏 menu: its own items, a separator, then the favourites of the latest fill.
TEST(FavoriteMenuUiTest, FavoritesFollowAMenusOwnItemsInPlaceOfAnEarlierFill) {
    const TempFolder first;
    first.Write("old.url", Shortcut("http://old/"));
    const TempFolder second;
    for (const char* name : {"甲/in.url", "b.url", "c.url"}) {
        second.Write(name, Shortcut("http://s/"));
    }
    wxMenu menu;
    menu.Append(res::ID_ADD_FAVORITE, "add");
    menu.Append(res::ID_ORGANIZE_FAVORITES, "organize");
    int asked = 0;
    const auto count = [&](const std::vector<std::string>&) { ++asked; };
    // The 2 is the number of the menu's own items. Each fill keeps those and replaces whatever
    // follows them.
    AppendFavorites(menu, 2, BuildFavoriteMenuModel(first.Path()), count);
    EXPECT_EQ(Labels(menu), (std::vector<wxString>{"add", "organize", "", "old"}));

    AppendFavorites(menu, 2, BuildFavoriteMenuModel(second.Path(), 2), count);
    EXPECT_EQ(Labels(menu),
              (std::vector<wxString>{"add", "organize", "", wxString::FromUTF8("甲"), "b", "",
                                     wxString::FromUTF8(kMoreFavorites.data())}));
    ChooseMore(menu);
    // Both fills were given the same callback, so a count of 1 shows that one choice is reported
    // once.
    EXPECT_EQ(asked, 1);
    // The folder's entries come from the latest fill's filler, once.
    wxMenu* const sub = menu.GetMenuItems()[3]->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, sub);
    menu.ProcessEvent(open);
    menu.ProcessEvent(open);
    EXPECT_EQ(Labels(*sub), std::vector<wxString>{"in"});

    // An empty model also removes the separator, leaving the menu as it was before the first fill.
    AppendFavorites(menu, 2, FavoriteMenu{}, count);
    EXPECT_EQ(Labels(menu), (std::vector<wxString>{"add", "organize"}));
}

TEST(FavoriteMenuUiTest, TopLevelIsTheFavorityPopupWithCommandsFromTheModel) {
    const TempFolder folder;
    folder.Write("b.url", Shortcut("http://b/"));
    folder.Write("A.url", Shortcut("http://a/"));
    folder.Write("网站/x.url", Shortcut("http://x/"));
    const FavoriteMenu model = BuildFavoriteMenuModel(folder.Path());
    const std::unique_ptr<wxMenu> menu = MakeFavoriteMenu(model);
    // The folder comes before the shortcuts, and the shortcuts are in name order although b was
    // written first.
    EXPECT_EQ(Labels(*menu), (std::vector<wxString>{wxString::FromUTF8("网站"), "A", "b"}));
    EXPECT_EQ(menu->FindItem(res::ID_FAVORITES_PLACEHOLDER), nullptr);
    EXPECT_NE(menu->GetMenuItems()[0]->GetSubMenu(), nullptr);
    // A folder uses up no command id, so the first shortcut gets the first id even though it is
    // the second item.
    EXPECT_EQ(menu->GetMenuItems()[1]->GetId(), res::ID_FAVORITE_FIRST);
    EXPECT_EQ(menu->GetMenuItems()[2]->GetId(), res::ID_FAVORITE_FIRST + 1);
    EXPECT_EQ(MakeFavoriteMenu(FavoriteMenu{})->GetMenuItemCount(), 0u);
}

// The first range holds 512 commands: index 599 lies 599 - 512 = 87 places into the further range.
// Turning the id back into an address has to undo the same split.
TEST(FavoriteMenuUiTest, ShortcutsPastTheFirstRangeCarryFurtherCommands) {
    FavoriteMenu model;
    for (std::size_t i = 0; i < 600; ++i) {
        FavoriteMenuEntry entry;
        entry.label = "s" + std::to_string(i);
        entry.index = i;
        model.entries.push_back(entry);
        model.favoriteUrls.push_back("http://s/" + std::to_string(i));
    }
    const std::unique_ptr<wxMenu> menu = MakeFavoriteMenu(model);
    ASSERT_EQ(menu->GetMenuItemCount(), 600u);
    const wxMenuItem* const last = menu->GetMenuItems()[599];
    EXPECT_EQ(last->GetId(), res::ID_FAVORITE_MORE_FIRST + 87);
    EXPECT_TRUE(last->IsEnabled());
    EXPECT_EQ(FavoriteUrlForCommand(model.favoriteUrls, last->GetId()), "http://s/599");
}

// A sub-menu opened with the keyboard shows its folder's entries, and its own sub-menu too.
TEST(FavoriteMenuUiTest, SubMenusHoldTheirEntriesWhenTheyOpen) {
    const TempFolder folder;
    folder.Write("甲/乙/deep.url", Shortcut("http://deep/"));
    folder.Write("甲/one.url", Shortcut("http://one/"));
    // The model is a temporary that ends with this statement, while the sub-menus are filled
    // later, so the menu may not depend on the caller keeping it.
    const std::unique_ptr<wxMenu> menu = MakeFavoriteMenu(BuildFavoriteMenuModel(folder.Path()));
    wxMenu* const outer = menu->GetMenuItems()[0]->GetSubMenu();
    ASSERT_NE(outer, nullptr);

    wxFrame* const frame = testsupport::WxTestEnvironment::Frame();
    // Simulated keys go to the window that has the keyboard, so the frame is brought forward
    // first.
    frame->Raise();
    std::vector<wxString> outerLabels, innerLabels;
    bool chosen = false;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        // A level's own shortcuts are numbered before those of its sub-folders: one is index 0 and
        // deep is index 1, hence the + 1.
        chosen = event.GetId() == res::ID_FAVORITE_FIRST + 1;
    });
    // Down to the folder, right into it and into its sub-folder (a sub-menu opened by key has its
    // first entry selected), then choose the shortcut there.
    menu->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        // Skip lets the handler that fills the opened sub-menu run as well; without it the labels
        // read below would be missing.
        event.Skip();
        wxMenu* const opened = event.GetMenu();
        // The keys wait until the open event has been fully handled, when the menu is filled and
        // ready for them. The menu pointer is captured by value because the event is gone by then.
        frame->CallAfter([&, opened] {
            wxUIActionSimulator keys;
            if (opened == menu.get()) {
                keys.Char(WXK_DOWN);
                keys.Char(WXK_RIGHT);
            } else if (opened == outer) {
                outerLabels = Labels(*outer);
                keys.Char(WXK_RIGHT);
            } else if (opened != nullptr) {
                innerLabels = Labels(*opened);
                keys.Char(WXK_RETURN);
            }
        });
    });
    // PopupMenu returns only once the menu is dismissed, so every handler that drives it has to be
    // bound before this call.
    frame->PopupMenu(menu.get(), 10, 10);
    testsupport::PumpUntil([&] { return chosen; });
    EXPECT_EQ(outerLabels, (std::vector<wxString>{wxString::FromUTF8("乙"), "one"}));
    EXPECT_EQ(innerLabels, (std::vector<wxString>{"deep"}));
    EXPECT_TRUE(chosen);
}

}  // namespace
}  // namespace favorites
