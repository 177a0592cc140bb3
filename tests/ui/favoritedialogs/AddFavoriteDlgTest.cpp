/*
 * Runs the add-favorite dialog on a temporary folder and checks the shortcut files it leaves
 * there. RunModal takes a callback that acts as the user while the dialog is modal, and its result
 * tells how the dialog ended. Questions the dialog would ask the user are answered by functions
 * set beforehand, so no further window blocks a test.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "DialogTestSupport.h"
#include "TempFolder.h"
#include "favorites/AddFavoriteDlg.h"
#include "favorites/FavoriteFolderView.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/ShortcutFile.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace favorites {
namespace {

using test::Click;
using test::Contents;
using test::RunModal;
using test::TempFolder;
using test::Tree;

wxWindow* Parent() {
    return testsupport::WxTestEnvironment::Frame();
}

TEST(AddFavoriteDlgTest, OkWritesTheShortcutIntoTheChosenFolder) {
    const TempFolder folder;
    folder.MakeFolder("新闻");
    CAddFavoriteDlg dialog(Parent(), folder.Path(), "页面 标题", "http://例子.测试/页");
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), wxString::FromUTF8("页面 标题"));
    const int result = RunModal(dialog, [&] {
        CFavoriteFolderView* const view = dialog.GetFolderView();
        view->SelectItem(view->FindPath(folder / "新闻"));
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The file name keeps its Chinese characters and space, but the address is written in ASCII:
    // the host in its xn-- form, and 页 in the path as its UTF-8 bytes, %E9%A1%B5.
    EXPECT_EQ(Contents(folder / "新闻/页面 标题.url"),
              "[InternetShortcut]\r\nURL=http://xn--fsqu00a.xn--0zwm56d/%E9%A1%B5\r\n");
    const FavoriteMenu menu = BuildFavoriteMenuModel(folder.Path());
    ASSERT_EQ(menu.favoriteUrls.size(), 1u);  // the next drop-down shows it
    // The first entry is the folder, and the new shortcut is its first child, labelled without the
    // .url ending.
    EXPECT_EQ(menu.entries[0].children[0].label, "页面 标题");
}

TEST(AddFavoriteDlgTest, AnEmptyTitleGivesTheUrlAsTheName) {
    const TempFolder folder;
    CAddFavoriteDlg dialog(Parent(), folder.Path(), "", "http://a.test/x?y");
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "http://a.test/x?y");
    RunModal(dialog, [&] { Click(&dialog, wxID_OK); });
    // The edit shows the address unchanged; characters unfit for a file name are replaced one by
    // one when saving, so "://" turns into three underscores and "/" and "?" into one each.
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"http___a.test_x_y.url"}));
}

TEST(AddFavoriteDlgTest, CancelWritesNothing) {
    const TempFolder folder;
    folder.MakeFolder("sub");
    CAddFavoriteDlg dialog(Parent(), folder.Path(), "页面", "http://a.test/");
    const int result = RunModal(dialog, [&] { Click(&dialog, wxID_CANCEL); });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"sub"}));
}

TEST(AddFavoriteDlgTest, AnExistingNameIsReplacedOnlyWhenTheUserSaysSo) {
    const TempFolder folder;
    const std::string path = folder.Write("页面.url", "[InternetShortcut]\r\nURL=http://old/\r\n");
    // Refusing comes first because it must leave the old file in place, which the second round
    // then replaces.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        CAddFavoriteDlg dialog(Parent(), folder.Path(), "页面", "http://new/");
        wxString asked;
        dialog.SetConfirmReplace([&](const wxString& question) {
            asked = question;
            return replace;
        });
        const int result = RunModal(dialog, [&] {
            Click(&dialog, wxID_OK);
            // A refused replacement leaves the dialog open for another name, so it has to be
            // cancelled here or the modal run would not end.
            if (dialog.IsModal()) {
                Click(&dialog, wxID_CANCEL);
            }
        });
        EXPECT_EQ(asked, wxString::FromUTF8("“页面”已存在，要替换吗？"));
        EXPECT_EQ(result, replace ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(ReadShortcutKeyed(path), replace ? "http://new/" : "http://old/");
        // Replacing reuses the same file and adds no second one beside it.
        EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"页面.url"}));
    }
}

TEST(AddFavoriteDlgTest, NewFolderIsMadeAndChosen) {
    const TempFolder folder;
    CAddFavoriteDlg dialog(Parent(), folder.Path(), "a", "http://a/");
    // The colon is replaced by an underscore in the folder made on disk, just as in shortcut
    // names.
    dialog.SetAskFolderName([] { return wxString::FromUTF8("工作:资料"); });
    RunModal(dialog, [&] {
        EXPECT_TRUE(dialog.AddFolder());
        Click(&dialog, wxID_OK);
    });
    // The shortcut lands inside the new folder with no selection made by the test, so AddFolder
    // must also have selected it.
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"工作_资料", "工作_资料/a.url"}));
}

TEST(AddFavoriteDlgTest, AMissingFavoritesFolderIsMadeOnOk) {
    const TempFolder folder;
    CAddFavoriteDlg dialog(Parent(), folder / "Favorites", "a", "http://a/");
    RunModal(dialog, [&] { Click(&dialog, wxID_OK); });
    EXPECT_EQ(ReadShortcutKeyed(folder / "Favorites/a.url"), "http://a/");
}

TEST(AddFavoriteDlgTest, ANameOfOnlyDotsCannotBeAdded) {
    const TempFolder folder;
    CAddFavoriteDlg dialog(Parent(), folder.Path(), "a", "http://a/");
    // SetValue sends a text event, which lets the dialog update OK at once. Without its spaces and
    // dots this name has nothing left to call a file.
    dialog.GetNameEdit()->SetValue(" ... ");
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    dialog.GetNameEdit()->SetValue("b");
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
}

}  // namespace
}  // namespace favorites
