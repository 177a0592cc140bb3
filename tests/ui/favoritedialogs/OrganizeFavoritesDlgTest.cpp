/*
 * Runs the organize dialog on real files and judges it by its list, its reports and what is left
 * on disk. The fixture fills a fresh temporary folder before each test. A test opens the dialog on
 * it, selects an item by its path, then calls the dialog's method directly or clicks a button
 * inside a modal loop that the steps themselves end. Questions and reports that would need a
 * person go to callbacks set on the dialog beforehand.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "DialogTestSupport.h"
#include "TempFolder.h"
#include "favorites/FavoriteFolderView.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/OrganizeFavoritesDlg.h"
#include "favorites/ShortcutFile.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace favorites {
namespace {

using Dlg = COrganizeFavoritesDlg;
using test::Click;
using test::RunModal;
using test::TempFolder;
using test::Tree;

wxWindow* Parent() {
    return testsupport::WxTestEnvironment::Frame();
}

std::string Shortcut(const std::string& url) {
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// Walks one level, in the tree's order. The cookie carries the position from GetFirstChild to
// GetNextChild, so both calls must share it.
std::vector<wxString> Children(const CFavoriteFolderView& tree, const wxTreeItemId& item) {
    std::vector<wxString> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie)) {
        labels.push_back(tree.GetItemText(child));
    }
    return labels;
}

class OrganizeFavoritesDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        // One folder and two shortcuts are to be listed. The hidden shortcut and the text file are
        // there to be left out of the list, yet must stay on disk when other items move.
        folder.Write("新浪.url", Shortcut("http://sina.test/"));
        folder.Write("b.url", Shortcut("http://b.test/"));
        folder.Write("工作/c.url", Shortcut("http://c.test/"));
        folder.Write(".hidden.url", Shortcut("http://h.test/"));
        folder.Write("notes.txt", "x");
    }
    TempFolder folder;
};

TEST_F(OrganizeFavoritesDlgTest, ShowsFoldersThenShortcutsInNameOrder) {
    Dlg dialog(Parent(), folder.Path());
    const CFavoriteFolderView& tree = *dialog.GetTree();
    EXPECT_EQ(Children(tree, tree.GetRootItem()),
              (std::vector<wxString>{wxString::FromUTF8("工作"), "b", wxString::FromUTF8("新浪")}));
    EXPECT_FALSE(dialog.FindWindow(Dlg::IDC_DELETE)->IsEnabled());  // the root cannot go
}

// The file names are raw GBK bytes, not valid UTF-8, so the labels must be decoded before sorting:
// 文 joins the folders after 工作, and 名字 falls between b and 新浪.
TEST_F(OrganizeFavoritesDlgTest, NamesWrittenInGbkShowAsTextInTheirPlace) {
    folder.Write("\xC3\xFB\xD7\xD6.url", Shortcut("http://gbk.test/"));  // 名字
    folder.Write("\xCE\xC4/in.url", Shortcut("http://in.test/"));        // 文
    Dlg dialog(Parent(), folder.Path());
    const CFavoriteFolderView& tree = *dialog.GetTree();
    EXPECT_EQ(Children(tree, tree.GetRootItem()),
              (std::vector<wxString>{wxString::FromUTF8("工作"), wxString::FromUTF8("文"), "b",
                                     wxString::FromUTF8("名字"), wxString::FromUTF8("新浪")}));
    // Select is given the bytes on disk, not the decoded label.
    ASSERT_TRUE(dialog.Select(folder / "\xC3\xFB\xD7\xD6.url"));
}

TEST_F(OrganizeFavoritesDlgTest, RenameInPlaceRenamesOnDiskAndTheMenuFollows) {
    Dlg dialog(Parent(), folder.Path());
    RunModal(dialog, [&] {
        ASSERT_TRUE(dialog.Select(folder / "b.url"));
        Click(&dialog, Dlg::IDC_RENAME);
        CFavoriteFolderView* const tree = dialog.GetTree();
        ASSERT_NE(tree->GetEditControl(), nullptr);
        tree->GetEditControl()->SetValue(wxString::FromUTF8("百度"));
        tree->EndEditLabel(tree->GetSelection());
        // The rename is awaited inside the modal loop, so it may also come from an event handled
        // after EndEditLabel returns.
        testsupport::PumpUntil([&] { return std::filesystem::exists(folder / "百度.url"); });
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(std::filesystem::exists(folder / "b.url"));
    EXPECT_EQ(ReadShortcutKeyed(folder / "百度.url"), "http://b.test/");
    // The menu is built afresh from the disk. Index 1 is the first place after the folder 工作, and
    // 百度 sorts ahead of 新浪.
    const FavoriteMenu menu = BuildFavoriteMenuModel(folder.Path());
    EXPECT_EQ(menu.entries[1].label, "百度");
}

TEST_F(OrganizeFavoritesDlgTest, RenameNeverOverwritesAndSaysWhy) {
    Dlg dialog(Parent(), folder.Path());
    wxString said;
    dialog.SetReport([&](const wxString& text) { said = text; });
    ASSERT_TRUE(dialog.Select(folder / "b.url"));
    // The new name comes without an extension, so 新浪 collides with the existing 新浪.url. Both files
    // must keep their own address afterwards.
    EXPECT_FALSE(dialog.RenameSelected("新浪"));
    EXPECT_TRUE(said.Contains(wxString::FromUTF8("新浪"))) << said;
    EXPECT_EQ(ReadShortcutKeyed(folder / "新浪.url"), "http://sina.test/");
    EXPECT_EQ(ReadShortcutKeyed(folder / "b.url"), "http://b.test/");
}

TEST_F(OrganizeFavoritesDlgTest, AFolderCannotMoveIntoItself) {
    Dlg dialog(Parent(), folder.Path());
    wxString said;
    dialog.SetReport([&](const wxString& text) { said = text; });
    ASSERT_TRUE(dialog.Select(folder / "工作"));
    // The target is the selected folder itself. The refusal has to be reported, and the folder's
    // content must still be in place.
    EXPECT_FALSE(dialog.MoveSelected(folder / "工作"));
    EXPECT_FALSE(said.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "工作/c.url"));
}

TEST_F(OrganizeFavoritesDlgTest, MoveToAFolderMovesOnDisk) {
    Dlg dialog(Parent(), folder.Path());
    std::string offered;
    // Stands in for the folder chooser: it notes the root it is offered and answers 工作 at once.
    dialog.SetChooseFolder([&](const std::string& root) {
        offered = root;
        return std::optional<std::string>(folder / "工作");
    });
    RunModal(dialog, [&] {
        dialog.Select(folder / "新浪.url");
        Click(&dialog, Dlg::IDC_MOVE);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(offered, folder.Path());
    // Comparing the whole tree shows that the file arrived, that no copy stayed behind and that
    // nothing else changed.
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{".hidden.url", "b.url", "notes.txt",
                                                          "工作", "工作/c.url", "工作/新浪.url"}));
}

TEST_F(OrganizeFavoritesDlgTest, DeleteMovesToTheTrash) {
    Dlg dialog(Parent(), folder.Path());
    RunModal(dialog, [&] {
        dialog.Select(folder / "工作");
        Click(&dialog, Dlg::IDC_DELETE);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(std::filesystem::exists(folder / "工作"));
    // The trash may store an entry under another name when the name is taken, so the folder is
    // recognised by the c.url inside it, not by being called 工作.
    const std::string trash = testsupport::WxTestEnvironment::HomeDir() + "/data/Trash/files";
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(trash)) {
        found = found || std::filesystem::exists(entry.path() / "c.url");
    }
    EXPECT_TRUE(found);
}

TEST_F(OrganizeFavoritesDlgTest, CreateFolderMakesANewFolderToName) {
    Dlg dialog(Parent(), folder.Path());
    RunModal(dialog, [&] {
        // With a shortcut selected, the new folder goes into the folder that holds it, here 工作,
        // and its label opens for editing at once.
        dialog.Select(folder / "工作/c.url");
        Click(&dialog, Dlg::IDC_CREATE_FOLDER);
        CFavoriteFolderView* const tree = dialog.GetTree();
        ASSERT_NE(tree->GetEditControl(), nullptr);
        tree->GetEditControl()->SetValue(wxString::FromUTF8("项目"));
        tree->EndEditLabel(tree->GetSelection());
        testsupport::PumpUntil([&] { return std::filesystem::exists(folder / "工作/项目"); });
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(std::filesystem::is_directory(folder / "工作/项目"));
    // The provisional name must be gone: the folder was renamed, not made a second time.
    EXPECT_FALSE(std::filesystem::exists(folder / "工作/新建文件夹"));
}

}  // namespace
}  // namespace favorites
