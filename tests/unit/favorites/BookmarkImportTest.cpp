/*
 * Tests the way of bookmarks from a source through a BookmarkTree to shortcut files on disk, and
 * back out to an HTML file. Readers fill the tree and count what they skip; ImportBookmarks then
 * writes it under one new folder, choosing safe and unused names. The checks compare the files
 * actually written with expected lines as well as the returned counts. Exports are read back
 * through the import path, and they are also checked for escaping, permissions, links and
 * leftovers.
 */
#include "favorites/BookmarkImport.h"

#include "BookmarkFixtures.h"
#include "TempFolder.h"
#include "favorites/BookmarkHtml.h"
#include "favorites/BrowserProfiles.h"
#include "favorites/ChromiumBookmarks.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/FirefoxPlaces.h"
#include "favorites/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace favorites {
namespace {

using test::Sorted;
using test::TempFolder;
using test::ToolbarTree;
using test::WrittenTree;

// Puts the lines below a top folder and adds a line for that folder: "t" with "x/" gives "t/" and
// "t/x/". It sorts at the end, so callers may pass lines in whatever order they like.
std::vector<std::string> Under(const std::string& top, const std::vector<std::string>& lines) {
    std::vector<std::string> prefixed{top + "/"};
    for (const std::string& line : lines) {
        prefixed.push_back(top + "/" + line);
    }
    return Sorted(prefixed);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

BookmarkReading FirefoxFixture(const TempFolder& temp) {
    const std::string path = temp / "places.sqlite";
    // The database object is a temporary that dies with this statement, so the tree is stored and
    // the connection closed before the reader opens the file.
    test::PlacesDatabase(path).AddStandardTree();
    return ReadFirefoxPlaces(path);
}

struct SourceCase {
    // Names the source in the import folder's title as well as in this table.
    const char* source;
    std::function<BookmarkReading(const TempFolder&)> read;
    std::vector<std::string> tree;  // under the import's folder
    // Counts entries that cannot become shortcuts: separators, scripts and "place:" queries.
    std::size_t skipped;
};

class SourceTreeTest : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceTreeTest, WritesTheSourcesTreeUnderOneNewFolder) {
    const TempFolder temp;
    const SourceCase& source = GetParam();
    const BookmarkReading reading = source.read(temp);
    // Stops here if the source was not readable, since the comparisons below would then only
    // report an empty tree.
    ASSERT_EQ(reading.error, "");
    const std::string favorites = temp / "收藏夹";
    const ImportResult result =
        ImportBookmarks(reading.tree, favorites, ImportFolderName(source.source));
    const std::string top = "从 " + std::string(source.source) + " 导入";
    EXPECT_EQ(result.folder, favorites + "/" + top);
    EXPECT_EQ(WrittenTree(favorites), Under(top, source.tree));
    // Five shortcuts lie in the toolbar folder and "Top" outside it; folders are not counted.
    EXPECT_EQ(result.imported, 6u);
    EXPECT_EQ(result.skipped, source.skipped);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_FALSE(result.cancelled);
}

// The sources differ in where "Top" ends up: directly under the import folder for HTML, under the
// other bookmarks for Chromium and under the menu for Firefox. Folders without bookmarks are
// expected too. HTML and Firefox skip a separator, a script and a query, Chromium just its script.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceTreeTest,
    testing::Values(
        SourceCase{"bookmarks.html",
                   [](const TempFolder&) {
                       BookmarkReading reading;
                       reading.tree = ReadBookmarksHtml(test::kBookmarksHtml);
                       return reading;
                   },
                   Concat(ToolbarTree("书签栏"), {"Top.url=http://top.test/"}), 3},
        SourceCase{"Chromium",
                   [](const TempFolder&) { return ReadChromiumBookmarks(test::kChromiumJson); },
                   Concat(ToolbarTree("书签栏"),
                          {"其他书签/", "其他书签/Top.url=http://top.test/", "移动设备书签/"}),
                   1},
        SourceCase{
            "Firefox", FirefoxFixture,
            Concat(ToolbarTree("书签工具栏"), {"书签菜单/", "书签菜单/Top.url=http://top.test/",
                                               "其他书签/", "移动设备书签/"}),
            3}));

// The bookmark has the same name as the user's shortcut, so merging into the existing folder would
// put the two in conflict. Instead the folder itself is numbered, first 2 and then 3, and the
// user's file keeps its URL.
TEST(BookmarkImportTest, ANameTakenIsNumberedAndNothingIsOverwritten) {
    const TempFolder temp;
    const std::string favorites = temp.MakeFolder("fav");
    temp.Write("fav/从 Firefox 导入/mine.url", "[InternetShortcut]\r\nURL=http://mine.test/\r\n");
    BookmarkTree tree;
    tree.AddBookmark(BookmarkTree::kTop, "mine", "http://theirs.test/");
    const ImportResult first = ImportBookmarks(tree, favorites, ImportFolderName("Firefox"));
    const ImportResult second = ImportBookmarks(tree, favorites, ImportFolderName("Firefox"));
    EXPECT_EQ(first.folder, favorites + "/从 Firefox 导入 (2)");
    EXPECT_EQ(second.folder, favorites + "/从 Firefox 导入 (3)");
    EXPECT_EQ(WrittenTree(favorites),
              (std::vector<std::string>{
                  "从 Firefox 导入 (2)/", "从 Firefox 导入 (2)/mine.url=http://theirs.test/",
                  "从 Firefox 导入 (3)/", "从 Firefox 导入 (3)/mine.url=http://theirs.test/",
                  "从 Firefox 导入/", "从 Firefox 导入/mine.url=http://mine.test/"}));
}

// Slashes and leading dots turn into full-width look-alikes, so no title can act as a path. The
// dots inside "../../escape" may stay as they are, because without real slashes they lead nowhere.
TEST(BookmarkImportTest, RepeatedAndUnsafeNamesStayInsideTheirFolder) {
    const TempFolder temp;
    BookmarkTree tree;
    const int folder = tree.AddFolder(BookmarkTree::kTop, "..");
    tree.AddBookmark(folder, "../../escape", "http://a.test/1");
    tree.AddBookmark(folder, "/etc/passwd", "http://a.test/2");
    // With no title the URL serves as the name, its slashes replaced like those of other titles.
    tree.AddBookmark(folder, "", "http://a.test/3");
    tree.AddBookmark(folder, "x", "http://a.test/4");
    tree.AddBookmark(folder, "x", "http://a.test/5");
    // The second "x" has already become "x (2)", so this title collides with a generated name and
    // is numbered in turn, giving "x (2) (2)".
    tree.AddBookmark(folder, "x (2)", "http://a.test/6");
    // Folders follow the same rule: the second ".." gets a number instead of being merged into the
    // first.
    tree.AddFolder(BookmarkTree::kTop, "..");
    const ImportResult result = ImportBookmarks(tree, temp.Path(), "t");
    EXPECT_EQ(result.imported, 6u);
    EXPECT_EQ(WrittenTree(temp.Path()),
              Sorted({"t/", "t/．．/", "t/．．/．．／..／escape.url=http://a.test/1",
                      "t/．．/／etc／passwd.url=http://a.test/2",
                      "t/．．/http:／／a.test／3.url=http://a.test/3",
                      "t/．．/x (2) (2).url=http://a.test/6", "t/．．/x (2).url=http://a.test/5",
                      "t/．．/x.url=http://a.test/4", "t/．． (2)/"}));
}

TEST(BookmarkImportTest, ImportedNamesKeepWhatAPersonReads) {
    // 249 bytes plus a three-byte character make 252. The expected result has the 249 bytes alone,
    // so the last character is dropped whole rather than cut in the middle.
    const std::string longTitle = std::string(249, 'x') + "中";
    const std::pair<std::string, std::string> cases[] = {
        {"FF: Page Two", "FF: Page Two"},
        {"第三页 \"quoted\" & <amp>", "第三页 \"quoted\" & <amp>"},
        {"a\\b*c?d|e", "a\\b*c?d|e"},
        {"AC/DC", "AC／DC"},
        {"tab\there\r\nnext\x7F\u0085", "tabherenext"},
        {"  .hidden  ", "．hidden"},
        {". .x.", "． ．x."},
        {"CON", "CON"},
        {"\t \n", ""},
        {longTitle, std::string(249, 'x')},
    };
    for (const auto& [title, name] : cases) {
        SCOPED_TRACE(title);
        // The result may be empty, as for a title of white space alone. The name is then chosen
        // elsewhere, from the URL as the test above shows.
        EXPECT_EQ(ImportedName(title), name);
    }
}

TEST(BookmarkImportTest, CancellingKeepsWhatWasWritten) {
    const TempFolder temp;
    BookmarkTree tree;
    for (int i = 0; i < 1000; ++i) {
        tree.AddBookmark(BookmarkTree::kTop, "b" + std::to_string(i), "http://a.test/");
    }
    std::size_t calls = 0;
    const ImportResult result =
        ImportBookmarks(tree, temp.Path(), "t", [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 1000u);
            // The first two calls return true and the third returns false, which asks the import
            // to stop.
            return ++calls < 3;
        });
    EXPECT_TRUE(result.cancelled);
    // How many bookmarks are written between two calls is left open, so the count is only bounded
    // on both sides.
    EXPECT_GT(result.imported, 0u);
    EXPECT_LT(result.imported, 1000u);
    // The extra line is the folder "t" itself. The titles differ from one another, so lines and
    // imported shortcuts match one to one.
    EXPECT_EQ(WrittenTree(temp.Path()).size(), result.imported + 1);
}

TEST(BookmarkImportTest, ExportThenImportGivesTheSameTree) {
    const TempFolder temp;
    const std::string favorites = temp.MakeFolder("fav");
    // The names and URLs carry quotes, ampersands, an angle bracket, a "#", percent escapes and an
    // encoded host, and one page lies three folders deep. Each has to survive being escaped on the
    // way out and decoded on the way in.
    for (const auto& [path, url] : std::vector<std::pair<std::string, std::string>>{
             {"新闻/本地/天气", "http://weather.test/"},
             {"新闻/A & B 'q' #1", "http://ab.test/?x=1&y=\"2\"<"},
             {"Zeta", "http://zeta.test/"},
             {"alpha", "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF"},
             {"空/深/更深/页", "http://deep.test/"}}) {
        temp.Write("fav/" + path + ".url", "[InternetShortcut]\r\nURL=" + url + "\r\n");
    }
    const std::string exported = temp / "bookmarks.html";
    EXPECT_EQ(ExportFavorites(favorites, exported), 5u);
    const BookmarkReading reading = ReadBookmarksFile(exported);
    ASSERT_EQ(reading.error, "");
    // The export must not write something its own reader would pass over.
    EXPECT_EQ(reading.tree.SkippedCount(), 0u);
    const ImportResult result = ImportBookmarks(reading.tree, temp.MakeFolder("again"), "back");

    const FavoriteMenu before = BuildFavoriteMenuModel(favorites);
    const FavoriteMenu after = BuildFavoriteMenuModel(result.folder);
    // These lines are sorted, so they prove equal content but say nothing about order; the label
    // comparison below covers that.
    EXPECT_EQ(WrittenTree(result.folder), WrittenTree(favorites));
    EXPECT_EQ(after.favoriteUrls, before.favoriteUrls);
    // Stops on unequal sizes, because the loop indexes both lists by the length of the first.
    ASSERT_EQ(after.entries.size(), before.entries.size());
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        EXPECT_EQ(after.entries[i].label, before.entries[i].label);
    }
}

TEST(BookmarkImportTest, ExportEscapesEveryText) {
    const TempFolder temp;
    // The same special characters stand in the name and in the URL, as one ends up in element text
    // and the other inside a quoted attribute.
    temp.Write("fav/a<b>&\"c.url", "[InternetShortcut]\r\nURL=http://x.test/?a=1&b=\"<>\r\n");
    const std::string exported = temp / "out.html";
    ASSERT_TRUE(ExportFavorites(temp / "fav", exported));
    std::ifstream file(exported, std::ios::binary);
    const std::string html(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(html.find("<!DOCTYPE NETSCAPE-Bookmark-file-1>"), std::string::npos);
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
    // Matches the link as a whole, so an unescaped character in either place makes the search
    // fail.
    EXPECT_NE(
        html.find(
            "<DT><A HREF=\"http://x.test/?a=1&amp;b=&quot;&lt;&gt;\">a&lt;b&gt;&amp;&quot;c</A>"),
        std::string::npos)
        << html;
}

// Where an export goes and what it leaves: a file only the user reads, a link the user chose
// kept and the file it leads to written, a link that leads nowhere neither followed nor
// replaced.
TEST(BookmarkImportTest, AnExportIsPersonalAndKeepsTheLinkTheUserChose) {
    namespace fs = std::filesystem;
    const TempFolder temp;
    temp.Write("fav/Page.url", "[InternetShortcut]\r\nURL=http://page.test/\r\n");
    const std::string plain = temp / "plain.html";
    const std::string target = temp.Write("elsewhere/synced.html", "old export");
    // Starts out readable by others, so the 0600 checked later must come from the export and not
    // from the old file.
    fs::permissions(target, fs::perms(0644));
    const std::string chosen = temp / "chosen.html";
    fs::create_symlink(target, chosen);
    const std::string dangling = temp / "dangling.html";
    // Even the folder this link points into does not exist, so following it would have to create
    // both folder and file.
    fs::create_symlink(temp / "nowhere/x.html", dangling);

    for (const std::string& path : {plain, chosen}) {
        ASSERT_EQ(ExportFavorites(temp / "fav", path), 1u) << path;
    }
    EXPECT_FALSE(ExportFavorites(temp / "fav", dangling));

    EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0600));
    EXPECT_TRUE(fs::is_symlink(chosen));
    // The link must still be there and unchanged; replacing it with a regular file would cut the
    // user's synced copy off from later exports.
    EXPECT_EQ(fs::read_symlink(chosen), target);
    // The permissions belong to the file behind the link, and the old loose ones must not survive
    // the new content.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    std::ifstream file(target, std::ios::binary);
    const std::string html(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(html.find("http://page.test/"), std::string::npos) << html;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(temp / "nowhere"));
    // No temporary file stays beside either.
    const auto count = [](const std::string& folder) {
        // Directory iteration includes names that start with a dot, so a hidden temporary file
        // would be counted as well.
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    EXPECT_EQ(count(temp.Path()), 5);  // fav, plain, chosen, dangling, elsewhere
    EXPECT_EQ(count(temp / "elsewhere"), 1);
}

TEST(BookmarkImportTest, AnExportThatCannotBeWrittenLeavesNoFile) {
    const TempFolder temp;
    EXPECT_FALSE(ExportFavorites(temp.Path(), temp / "missing/out.html"));
    // The listing includes folders, so an empty result shows that the missing folder was not
    // created either.
    EXPECT_TRUE(WrittenTree(temp.Path()).empty());
}

}  // namespace
}  // namespace favorites
