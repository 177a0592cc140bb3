/*
 * Checks the folder tree control against real files, links and folders. A test lays out a
 * temporary folder, has the tree show it, unfolds or selects items, and mostly compares a one-line
 * snapshot in which folders carry 1 and shortcuts 0. A level is read from disk when its folder is
 * unfolded and thrown away when it is folded; until then a placeholder marks a folder worth
 * unfolding. Many tests therefore change the disk between two steps and check which of the two
 * states is shown.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "favorites/FolderTreeCtrl.h"
#include "favorites/ShortcutFile.h"
#include "tests/support/common/WxTestEnvironment.h"
#include "tests/ui/favorites/FavoritesFixture.h"

namespace {

using favtest::ChildByText;
using favtest::ChildTexts;
using favtest::Snapshot;
using Texts = std::vector<std::string>;

class FolderTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree = new CFolderTreeCtrl(testsupport::WxTestEnvironment::Frame(), wxID_ANY, wxPoint(0, 0),
                                   wxSize(300, 400), 0);
    }
    // The frame is shared by the tests, so each one removes its own tree from it.
    void TearDown() override { tree->Destroy(); }

    wxTreeItemId Root() const { return tree->GetRootItem(); }
    wxTreeItemId Item(const std::string& text) const { return ChildByText(*tree, Root(), text); }

    favtest::TempFolder folder;
    CFolderTreeCtrl* tree = nullptr;
};

// One folder content and the level it must give. The name of the case also becomes part of the
// test's name.
struct LevelCase {
    const char* what;
    std::vector<std::string> onDisk;  // a name ending in "/" is a folder
    std::string shown;                // Snapshot of the root level
    // Found by GoogleTest through the argument's type, so that a failing case is printed by its
    // name and not as raw bytes.
    friend void PrintTo(const LevelCase& each, std::ostream* out) { *out << each.what; }
};

class FolderTreeLevelTest : public FolderTreeTest,
                            public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FolderTreeLevelTest, ShowsFoldersThenShortcutsEachInNameOrder) {
    for (const std::string& name : GetParam().onDisk) {
        folder.Make(name, favtest::Shortcut("http://127.0.0.1/"));
    }
    // The second argument asks for shortcuts as well as folders.
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    EXPECT_EQ(Snapshot(*tree), GetParam().shown);
}

// In the first case the files come as b/, A/, y.url and X.URL: folders go first, case counts
// neither for the order nor for the extension, and the extension is not shown, which gives "A:1
// b:1 X:0 y:0 ". The Chinese names follow the Latin ones and are ordered by their sound, 北京, 名字,
// 中国, not by code point, which would put 中国 first.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTreeLevelTest,
    ::testing::Values(
        LevelCase{"foldersFirstCaseIgnored", {"b/", "A/", "y.url", "X.URL"}, "A:1 b:1 X:0 y:0 "},
        LevelCase{"underscoreBeforeLetters", {"a.url", "_b.url", "B.Url"}, "_b:0 a:0 B:0 "},
        LevelCase{"chineseAfterLatin", {"中文.url", "z.url", "中.url"}, "z:0 中:0 中文:0 "},
        LevelCase{"onlyShortcutsCount", {"notes.txt", "page.html", "a.url.bak"}, ""},
        LevelCase{"bareExtensionIsAnEmptyName", {".url", "a.url"}, ":0 a:0 "},
        LevelCase{"hiddenEntriesAreListed", {".hidden/", ".h.url"}, ".hidden:1 .h:0 "},
        // 名字 written in GBK by another system, in its place by its characters.
        LevelCase{"gbkNamesAmongTheOthers",
                  {"中国.url", "\xC3\xFB\xD7\xD6.url", "北京.url", "\xCE\xC4/"},
                  "文:1 北京:0 名字:0 中国:0 "},
        LevelCase{"directionControlsDropped", {"\u202Egpj.exe.url"}, "gpj.exe:0 "}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FolderTreeTest, WithoutFilesOnlyFoldersAreShown) {
    folder.Make("a.url", favtest::Shortcut("http://127.0.0.1/"));
    folder.Make("Sub/only.url", favtest::Shortcut("http://127.0.0.1/"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), false));
    // The sub-folder holds no folder, and files do not count.
    EXPECT_EQ(Snapshot(*tree), "Sub:1 ");
}

// What lies inside a folder F, whether F then offers to unfold, and what unfolding it shows.
struct PlaceholderCase {
    const char* what;
    std::vector<std::string> inside;  // relative to the sub-folder "F"
    bool placeholder;
    std::string expanded;  // Snapshot of the root level once F is expanded
    friend void PrintTo(const PlaceholderCase& each, std::ostream* out) { *out << each.what; }
};

class FolderTreePlaceholderTest : public FolderTreeTest,
                                  public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(FolderTreePlaceholderTest, PlaceholderOnlyWhereSomethingIsListable) {
    // F is made on its own first, as the empty case would otherwise leave nothing to show.
    folder.Make("F/");
    for (const std::string& name : GetParam().inside) {
        folder.Make("F/" + name, "text");
    }
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    // Asked before F is expanded, because expanding replaces the placeholder by what is really
    // there.
    EXPECT_EQ(tree->ItemHasChildren(Item("F")), GetParam().placeholder);
    tree->Expand(Item("F"));
    EXPECT_EQ(Snapshot(*tree), GetParam().expanded);
}

// The check for a placeholder is coarser than the listing. A plain text file is enough for one,
// although unfolding then shows nothing, hence "{} ". A hidden file is not enough, but a hidden
// folder is, and it is listed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTreePlaceholderTest,
    ::testing::Values(PlaceholderCase{"empty", {}, false, "F:1 "},
                      PlaceholderCase{"onlyATextFile", {"notes.txt"}, true, "F:1 {} "},
                      PlaceholderCase{"onlyAHiddenFile", {".notes"}, false, "F:1 "},
                      PlaceholderCase{"aHiddenFolder", {".git/"}, true, "F:1 {.git:1 } "},
                      PlaceholderCase{"aShortcut", {"n.url"}, true, "F:1 {n:0 } "}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FolderTreeTest, CollapseThrowsTheLevelAwayAndExpandReadsTheDiskAgain) {
    folder.Make("Daily/Sub/deep.url", favtest::Shortcut("http://127.0.0.1/deep"));
    folder.Make("Daily/old.url", favtest::Shortcut("http://127.0.0.1/old"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    // The id stays usable through folding and unfolding, since only the children of Daily are
    // replaced.
    const wxTreeItemId daily = Item("Daily");
    tree->Expand(daily);
    tree->Expand(ChildByText(*tree, daily, "Sub"));
    ASSERT_EQ(Snapshot(*tree), "Daily:1 {Sub:1 {deep:0 } old:0 } ");

    folder.Make("Daily/new.url", favtest::Shortcut("http://127.0.0.1/new"));
    folder.Remove("Daily/old.url");
    tree->Collapse(daily);
    // The whole level, with Sub and its own child, has given way to a single placeholder.
    EXPECT_EQ(Snapshot(*tree), "Daily:1 (+ ) ");
    tree->Expand(daily);
    // The second reading finds new and no longer old. Sub comes back folded, as its unfolded state
    // went with its item.
    EXPECT_EQ(Snapshot(*tree), "Daily:1 {Sub:1 (+ ) new:0 } ");
}

// Texts lose the extension and may not be unique, so the path of an item cannot be rebuilt from
// its text. The two files here differ only in case and must each lead back to their own name.
TEST_F(FolderTreeTest, ItemPathKeepsTheRealFileName) {
    folder.Make("Daily/News.URL", favtest::Shortcut("http://127.0.0.1/news"));
    folder.Make("Daily/news.url", favtest::Shortcut("http://127.0.0.1/other"));
    folder.Make(".url", favtest::Shortcut("http://127.0.0.1/bare"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    const wxTreeItemId daily = Item("Daily");
    tree->Expand(daily);
    ASSERT_EQ(ChildTexts(*tree, daily), (Texts{"News", "news"}));

    EXPECT_EQ(tree->RootPath(), folder.Path() + "/");
    EXPECT_EQ(tree->ItemPath(daily), folder / "Daily");
    wxTreeItemIdValue cookie;
    const wxTreeItemId upper = tree->GetFirstChild(daily, cookie);
    EXPECT_EQ(tree->ItemPath(upper), folder / "Daily/News.URL");
    EXPECT_EQ(tree->ItemPath(tree->GetNextChild(daily, cookie)), folder / "Daily/news.url");
    // A file named just .url has an empty text, and so is looked up by one.
    EXPECT_EQ(tree->ItemPath(Item("")), folder / ".url");
    EXPECT_EQ(tree->ItemData(Item("")), CFolderTreeCtrl::kShortcutData);
}

TEST_F(FolderTreeTest, FolderThatContainsItselfHasNoPlaceholder) {
    folder.Make("A/page.url", favtest::Shortcut("http://127.0.0.1/"));
    folder.Make("B/page.url", favtest::Shortcut("http://127.0.0.1/"));
    // self leads to A itself and top to the folder above it, so unfolding either would go round
    // for ever. toB leads to B, which is not above A.
    folder.Link("A/self", ".");
    folder.Link("A/top", folder.Path());
    folder.Link("A/toB", "../B");
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    tree->Expand(Item("A"));
    // Only the link to a folder outside its own ancestry unfolds.
    EXPECT_EQ(Snapshot(*tree), "A:1 {self:1 toB:1 (+ ) top:1 page:0 } B:1 (+ ) ");
}

// The link's name counts as a shortcut, but there is no file behind it to get an icon for. The
// level is still shown without it, and ShowFolder still succeeds.
TEST_F(FolderTreeTest, DanglingShortcutIsLeftOutWithTheIconError) {
    folder.Make("a.url", favtest::Shortcut("http://127.0.0.1/"));
    folder.Link("gone.url", folder / "nowhere.url");
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    EXPECT_EQ(Snapshot(*tree), "a:0 ");
    EXPECT_EQ(tree->LastError(), CFolderTreeCtrl::kNoFileInfo);
}

TEST_F(FolderTreeTest, ShowFolderAgainReplacesTheTreeAndKeepsTheSharedIcons) {
    folder.Make("A/a.url", favtest::Shortcut("http://127.0.0.1/"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    tree->Expand(Item("A"));
    wxImageList* const icons = tree->GetImageList();
    ASSERT_NE(icons, nullptr);

    folder.Make("B/");
    // The second showing starts afresh: A is folded again, and B, being empty, has no placeholder.
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    EXPECT_EQ(Snapshot(*tree), "A:1 (+ ) B:1 ");
    EXPECT_EQ(tree->GetImageList(), icons);
    // Three images after two showings: the list is filled once and not added to again.
    EXPECT_EQ(icons->GetImageCount(), 3);
    EXPECT_EQ(tree->LastError(), "");
}

// With no root folder the top level holds the single item "/", from which absolute paths can be
// walked.
TEST_F(FolderTreeTest, EmptyRootShowsTheOneDrive) {
    ASSERT_TRUE(tree->ShowFolder("", true));
    ASSERT_EQ(ChildTexts(*tree, Root()), (Texts{"/"}));
    const wxTreeItemId drive = Item("/");
    EXPECT_EQ(tree->ItemData(drive), CFolderTreeCtrl::kFolderData);
    EXPECT_EQ(tree->ItemPath(drive), "/");
    EXPECT_TRUE(tree->ItemHasChildren(drive));
    EXPECT_EQ(tree->RootPath(), "");
}

TEST_F(FolderTreeTest, SelectPathInTheDriveUnfoldsTheWayAndSelectsTheFolder) {
    folder.Make("Way/Down/page.url", favtest::Shortcut("http://127.0.0.1/"));
    ASSERT_TRUE(tree->ShowFolder("", true));
    ASSERT_TRUE(std::filesystem::exists(folder / "Way/Down"));
    // Works because the tree is rooted at the drive, where each part of an absolute path is an
    // item below the one before.
    ASSERT_TRUE(tree->SelectPath(folder / "Way/Down"));
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(tree->ItemPath(selected), folder / "Way/Down");
    EXPECT_TRUE(tree->IsExpanded(selected));
    EXPECT_EQ(ChildTexts(*tree, selected), (Texts{"page"}));
    // Climbs from the selected folder to the invisible root; each folder passed must have been
    // unfolded on the way down.
    for (wxTreeItemId up = tree->GetItemParent(selected); up != Root();
         up = tree->GetItemParent(up)) {
        EXPECT_TRUE(tree->IsExpanded(up)) << tree->ItemPath(up);
    }

    // Walking again re-reads the folders on the way.
    folder.Make("Way/Down/later.url", favtest::Shortcut("http://127.0.0.1/"));
    // The slash at the end must not count as one more, empty name.
    ASSERT_TRUE(tree->SelectPath(folder / "Way/Down/"));
    EXPECT_EQ(ChildTexts(*tree, tree->GetSelection()), (Texts{"later", "page"}));
}

TEST_F(FolderTreeTest, SelectPathFailuresChangeNothing) {
    folder.Make("A/page.url", favtest::Shortcut("http://127.0.0.1/"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    const std::string before = Snapshot(*tree);
    // Rooted at a folder, the root level holds names, never the start of an absolute path.
    for (const std::string& path :
         {folder / "A", folder.Path(), std::string("A"), folder / "missing", std::string("")}) {
        EXPECT_FALSE(tree->SelectPath(path)) << path;
        EXPECT_EQ(Snapshot(*tree), before) << path;
    }

    ASSERT_TRUE(tree->ShowFolder("", true));
    const std::string drive = Snapshot(*tree);
    // The walk must not leave folders unfolded when a folder on the way is missing: the drive
    // looks just as before.
    EXPECT_FALSE(tree->SelectPath(folder / "missing/deeper"));
    EXPECT_EQ(Snapshot(*tree), drive);
    // A file: the folders on the way unfold, and nothing is selected.
    EXPECT_FALSE(tree->SelectPath(folder / "A/page.url"));
    // The toolkit's tree keeps its invisible root selected while no item is.
    EXPECT_EQ(tree->GetSelection(), Root());
    EXPECT_TRUE(tree->IsExpanded(Item("/")));
}

// Names are matched by their bytes on disk, here GBK, while the snapshot shows them decoded as 文.
TEST_F(FolderTreeTest, SelectFolderUnfoldsFoldersByTheirNamesOnDiskAndReadsThemAfresh) {
    folder.Make("A/\xCE\xC4/page.url", favtest::Shortcut("http://127.0.0.1/"));
    folder.Make("B/other.url", favtest::Shortcut("http://127.0.0.1/"));
    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    ASSERT_TRUE(tree->SelectFolder({"A", "\xCE\xC4"}));
    const wxTreeItemId selected = tree->GetSelection();
    EXPECT_EQ(tree->ItemPath(selected), folder / "A/\xCE\xC4");
    EXPECT_EQ(Snapshot(*tree), "A:1 {文:1* {page:0 } } B:1 (+ ) ");

    folder.Make("A/\xCE\xC4/later.url", favtest::Shortcut("http://127.0.0.1/"));
    // The folder is already selected and unfolded, yet must be read again to show the file added
    // since.
    ASSERT_TRUE(tree->SelectFolder({"A", "\xCE\xC4"}));
    EXPECT_EQ(ChildTexts(*tree, tree->GetSelection()), (Texts{"later", "page"}));

    // A shortcut is no folder, and the way must be whole.
    for (const std::vector<std::string>& names :
         std::vector<std::vector<std::string>>{{}, {"B", "other.url"}, {"missing"}, {"文"}}) {
        EXPECT_FALSE(tree->SelectFolder(names)) << names.size();
    }
}

// A chain of folders one inside the other, made and removed by their descriptors, as their
// paths grow too long to be named.
class FolderChain {
  public:
    // Keeps one descriptor for each folder, with the top at index 0, and makes each new folder
    // relative to the last one. Only the short name is ever passed to the system, so the depth
    // does not matter.
    FolderChain(const std::string& top, const std::string& name, int depth) : name(name) {
        folders.push_back(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Stops early when a folder cannot be made, leaving a shorter chain.
        for (int level = 0; level < depth && mkdirat(folders.back(), name.c_str(), 0755) == 0;
             ++level) {
            folders.push_back(
                openat(folders.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }
    // Goes from the deepest folder upwards, since a folder can be removed only when empty, and
    // through its parent's descriptor, since its path is too long. The top is closed but stays, as
    // it belongs to the caller.
    ~FolderChain() {
        unlinkat(folders.back(), kFile, 0);
        for (std::size_t level = folders.size() - 1; level > 0; --level) {
            close(folders[level]);
            unlinkat(folders[level - 1], name.c_str(), AT_REMOVEDIR);
        }
        close(folders.front());
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // Writes the one file of the deepest folder.
    bool WriteFile(const std::string& text) const {
        const int fd = openat(folders.back(), kFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool written =
            fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        return written;
    }

    static constexpr const char* kFile = "deep.url";

  private:
    const std::string name;
    // Open descriptors owned by the chain, outermost first, which is why copying is ruled out.
    std::vector<int> folders;
};

// Each folder's name is 90 bytes: the deepest folders lie past what a path can name.
TEST_F(FolderTreeTest, FoldersDeeperThanAPathCanNameAreListedAndTheirShortcutsRead) {
    const std::string name(90, 'd');
    // Fifty names of 90 bytes, each with a slash, make 50 * 91 = 4550 bytes, above the 4096 that
    // Linux allows for a path. The chain is local, so it is taken down before the fixture's folder
    // is removed.
    const FolderChain chain(folder.Path(), name, 50);
    ASSERT_TRUE(chain.WriteFile(favtest::Shortcut("http://127.0.0.1/deep")));

    ASSERT_TRUE(tree->ShowFolder(folder.Path(), true));
    wxTreeItemId item = Root();
    for (int depth = 0; depth < 50; ++depth) {
        item = ChildByText(*tree, item, name);
        ASSERT_TRUE(item.IsOk()) << "at depth " << depth;
        // Each level exists in the tree only after the one above has been unfolded, so the way
        // down has to be walked step by step.
        tree->Expand(item);
    }
    const wxTreeItemId deep = ChildByText(*tree, item, "deep");
    ASSERT_TRUE(deep.IsOk());
    // Makes sure the path is really too long to be opened in one piece; otherwise the reading
    // below would prove nothing.
    ASSERT_GT(tree->ItemPath(deep).size(), 4096u);
    const favorites::TextReading reading = favorites::ReadShortcutText(tree->ItemPath(deep));
    EXPECT_EQ(reading.status, favorites::ReadStatus::Ok);
    EXPECT_EQ(reading.url, "http://127.0.0.1/deep\r\n");
}

// Needs no tree, as the method is static. A slash at the end is passed over, except that "/" alone
// is its own name, and an empty path gives an empty name.
TEST(FolderTreeLastPathPartTest, GivesTheLastName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", "/"},     {"/home", "home"}, {"/home/", "home"},
        {"a/b/c", "c"}, {"name", "name"},  {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(CFolderTreeCtrl::LastPathPart(path), expected) << path;
    }
}

}  // namespace
