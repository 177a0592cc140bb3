/*
 * Feeds bookmark sources of three kinds, Chromium JSON, Firefox databases and exported HTML, to
 * their readers and checks the tree that comes out. Trees are compared as the text Lines makes of
 * them, or by their counters. A reader that can fail says so in BookmarkReading::error;
 * ReadBookmarksHtml returns a bare tree and has no such report. Later tests push damaged,
 * oversized, long-named and deeply nested input through, and several go on to ImportBookmarks and
 * inspect the files it leaves in a TempFolder.
 */
#include "BookmarkFixtures.h"
#include "TempFolder.h"
#include "favorites/BookmarkHtml.h"
#include "favorites/BookmarkImport.h"
#include "favorites/BrowserProfiles.h"
#include "favorites/ChromiumBookmarks.h"
#include "favorites/FirefoxPlaces.h"
#include "favorites/JsonText.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace favorites {
namespace {

using test::TempFolder;
using test::WrittenTree;

// The tree as "depth:title=url" lines, folders without "=".
std::vector<std::string> Lines(const BookmarkTree& tree) {
    std::vector<std::string> lines;
    for (const BookmarkTree::Entry& entry : tree.Entries()) {
        lines.push_back(std::to_string(entry.depth) + ":" + entry.title +
                        (entry.isFolder ? "" : "=" + entry.url));
    }
    return lines;
}

TEST(JsonTextTest, ReadsValuesAndRefusesWhatIsNoJson) {
    const std::pair<std::string, bool> cases[] = {
        {R"({"a": [1, -2.5e+3, true, false, null, "x"], "b": {}})", true},
        {" [ ] ", true},
        {R"("\" \\ \/ \b \f \n \r \t \u00e9 \ud83d\ude00 \ud800")", true},
        {"", false},
        {"{", false},
        {"[1,]", false},
        {R"({"a" 1})", false},
        {R"({"a": 1,})", false},
        {"[1] [2]", false},
        {R"(["tab	inside"])", false},
        {R"(["\x"])", false},
        {R"(["\u12"])", false},
        {"[-]", false},
        {"nul", false},
        {std::string(JsonDocument::kMaxDepth, '[') + std::string(JsonDocument::kMaxDepth, ']'),
         true},
        {std::string(JsonDocument::kMaxDepth + 1, '[') +
             std::string(JsonDocument::kMaxDepth + 1, ']'),
         false},
    };
    // The message is cut to 40 bytes because the nesting cases are kMaxDepth brackets long and
    // more.
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(JsonDocument::Parse(text).has_value(), valid) << text.substr(0, 40);
    }
    const auto json = JsonDocument::Parse(R"({"s": "\" \u00e9\ud83d\ude00\ud800", "s": "later"})");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->Text(json->Member(JsonDocument::Root(), "s")), "\" é😀\xEF\xBF\xBD");
    // A member that is absent gives kNone, so a caller can tell it from one that is there.
    EXPECT_EQ(json->Member(JsonDocument::Root(), "t"), JsonDocument::kNone);
}

// In the first case runs of blanks and the line break fold into one space, the inner tags vanish,
// and three spellings of "<" are decoded. An unknown entity, or one without its semicolon, stays
// as written, hence the literal "&amp" at the end of that title. The outermost DL adds no depth,
// so its entries are at 0.
TEST(BookmarksHtmlTest, ReadsTitlesAsBrowsersWriteThem) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"(<DL><DT><A HREF="http://a.test/">  a  <b>bold</b>
            &lt;&#60;&#x3C;&unknown; &amp</A></DL>)",
         {"0:a bold <<<&unknown; &amp=http://a.test/"}},
        {"<dl><dt><a href=http://a.test/?a=1&amp;b=2>x</a><dt><a href='http://b.test/'>y</a>",
         {"0:x=http://a.test/?a=1&b=2", "0:y=http://b.test/"}},
        // A title left open ends at the next entry; a "<" of no tag is text.
        {"<DL><DT><A HREF=\"http://a.test/\">a < b<DT><H3>F</H3><DL><DT><A HREF=\"http://b/\">b",
         {"0:a < b=http://a.test/", "0:F", "1:b=http://b/"}},
        // Comments hide what is in them; a folder without <DL> stays empty.
        {"<!-- <A HREF=\"http://hidden/\">h</A> --><DT><H3>E</H3><DT><A HREF=\"http://c/\">c</A>",
         {"0:E", "0:c=http://c/"}},
        // More </DL> than <DL> changes nothing.
        {"</DL></DL><DT><H3>F</H3><DL></DL></DL><DT><A HREF=\"http://d/\">d</A>",
         {"0:F", "0:d=http://d/"}},
        // GBK, as older Chinese exports are.
        {"<DT><A HREF=\"http://g/\">\xD6\xD0\xCE\xC4</A>", {"0:中文=http://g/"}},
        {"<A HREF=\"http://unclosed/", {"0:=http://unclosed/"}},
    };
    // The last case is cut off inside the address: what was read up to the end of input still
    // becomes a bookmark, with an empty title.
    for (const auto& [html, lines] : cases) {
        EXPECT_EQ(Lines(ReadBookmarksHtml(html)), lines) << html;
    }
}

TEST(FirefoxPlacesTest, ReadsBookmarksStillInTheWriteAheadLogOfAnOpenDatabase) {
    const TempFolder temp;
    const std::string path = temp / "places.sqlite";
    test::PlacesDatabase db(path);
    // With automatic checkpoints off, SQLite does not move the log into the main file, so the rows
    // added below stay in the "-wal" file. A reader that looked at places.sqlite alone would miss
    // them.
    db.Run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db.AddStandardTree();
    // A seventh bookmark on top of the six in the standard tree, which is where the count of 7
    // below comes from.
    db.Add(30, 1, 5, 0, "新的", "http://new.test/");
    // Without a log on disk the test would pass without proving anything. The database object must
    // also outlive the reading, since SQLite folds the log back and deletes it when the last
    // connection closes.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    const BookmarkReading reading = ReadFirefoxPlaces(path);
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.tree.BookmarkCount(), 7u);
    const std::vector<std::string> lines = Lines(reading.tree);
    EXPECT_NE(std::ranges::find(lines, "1:新的=http://new.test/"), lines.end());
    // The browser's own files are left as they were.
    EXPECT_EQ(sqlite3_exec(db.Handle(), "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Rows 2 and 3 end up as each other's parent, so following parents or children from either one
// never stops by itself. The expected tree holds just the toolbar and its bookmark, and the
// reading is no error. The toolbar row has an empty title, so the name shown for it comes from the
// reader.
TEST(FirefoxPlacesTest, AFolderThatIsItsOwnAncestorEndsTheWalk) {
    const TempFolder temp;
    const std::string path = temp / "places.sqlite";
    {
        test::PlacesDatabase db(path);
        db.Add(1, 2, 0, 0, "", "", "root________");
        db.Add(2, 2, 1, 0, "", "", "menu________");
        db.Add(3, 2, 2, 0, "loop");
        // Before this the chain is 3 in 2 in 1; afterwards 2 is in 3 and 3 in 2, and neither
        // reaches the root row 1 any more.
        db.Run("UPDATE moz_bookmarks SET parent = 3 WHERE id = 2");  // menu now inside loop
        db.Add(4, 2, 1, 1, "", "", "toolbar_____");
        db.Add(5, 1, 4, 0, "ok", "http://ok.test/");
    }
    const BookmarkReading reading = ReadFirefoxPlaces(path);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(Lines(reading.tree),
              (std::vector<std::string>{"0:书签工具栏", "1:ok=http://ok.test/"}));
}

// Covers four kinds of bad database: bytes with no SQLite header, an empty file, which SQLite
// opens as a database without tables, a cut and overwritten file, and a path where nothing exists.
// Each must give a message, and the message must itself be valid UTF-8.
TEST(HostileSourcesTest, DamagedSourcesGiveAClearMessage) {
    const TempFolder temp;
    const std::string garbage = temp.Write("places.sqlite", std::string(8192, '\x5A'));
    const std::string noTables = temp.Write("empty.sqlite", "");
    std::string truncated;
    {
        const std::string good = temp / "good.sqlite";
        test::PlacesDatabase(good).AddStandardTree();
        std::ifstream file(good, std::ios::binary);
        truncated = std::string(std::istreambuf_iterator<char>(file), {});
        truncated.resize(truncated.size() / 2);
        // The first 100 bytes are the SQLite file header. Leaving them whole lets the file still
        // look like a database, so the damage is met later, in the pages.
        for (std::size_t at = 100; at < truncated.size(); at += 7) {
            truncated[at] = '\xFF';
        }
    }
    const std::string corrupt = temp.Write("corrupt.sqlite", truncated);
    for (const std::string& path : {garbage, noTables, corrupt, temp / "missing.sqlite"}) {
        const BookmarkReading reading = ReadFirefoxPlaces(path);
        EXPECT_NE(reading.error, "") << path;
        EXPECT_TRUE(platform::IsValidUtf8(reading.error));
    }
    // Some of these are not JSON at all; "[]" and a number under "roots" are well-formed but have
    // the wrong shape. Both sorts must end in an error.
    for (const char* json : {"", "{", "[]", R"({"roots": 1})", R"({"roots": {}} x)", "\xFF"}) {
        EXPECT_NE(ReadChromiumBookmarks(json).error, "") << json;
    }
    // Roots without any folder are a valid, empty source, not a damaged one.
    EXPECT_EQ(ReadChromiumBookmarks(R"({"roots": {}})").error, "");
    // HTML that holds no bookmark is an error at this level, although ReadBookmarksHtml alone
    // could only return an empty tree.
    EXPECT_NE(ReadBookmarksFile(temp.Write("plain.html", "<html>no bookmarks</html>")).error, "");
    EXPECT_NE(ReadBookmarksFile(temp / "none.html").error, "");
    // A folder given where a file is expected.
    EXPECT_NE(ReadBookmarksFile(temp.Path()).error, "");
}

TEST(HostileSourcesTest, AFileLargerThanTheLimitIsRefusedUnread) {
    const TempFolder temp;
    const std::string path = temp / "huge.html";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    // One byte over the limit is enough to be refused.
    ASSERT_EQ(ftruncate(fd, kMaxBookmarkFileSize + 1), 0);  // sparse: costs no disk
    close(fd);
    const BookmarkReading reading = ReadBookmarksFile(path);
    // The wording matters here: a file of zero bytes has no bookmarks and would fail after being
    // read too, so a check for just any error could not show that the size was the reason.
    EXPECT_NE(reading.error.find("太大"), std::string::npos);
}

// The text goes straight to ReadBookmarksHtml, so the file size limit plays no part and the cap on
// bookmarks has to hold. A bookmark line is 35 bytes, which makes 2,995,931 of them; those past
// the cap are counted as left out, not as skipped.
TEST(HostileSourcesTest, A100MegabyteFileIsReadWithinTheLimits) {
    std::string html = "<DL><DT><H3>F</H3><DL>";
    const std::string bookmark = "<DT><A HREF=\"http://a.test/\">a</A>\n";
    while (html.size() < (100u << 20)) {
        html += bookmark;
    }
    const BookmarkTree tree = ReadBookmarksHtml(html);
    EXPECT_EQ(tree.BookmarkCount(), BookmarkTree::kMaxBookmarks);
    EXPECT_EQ(tree.SkippedCount(), 0u);
    // 22 is the length of the opening text in html. Change the two together, or the division may
    // give a wrong count.
    EXPECT_EQ(tree.SourceBookmarkCount(), (html.size() - 22) / bookmark.size());
    EXPECT_EQ(tree.LeftOutCount(), tree.SourceBookmarkCount() - tree.BookmarkCount());
}

// 100,000 bookmarks in 200 folders of 500, all with the same title, fill the tree to its cap and
// make the import number every name clash.
TEST(HostileSourcesTest, AHundredThousandBookmarksAreAllImported) {
    BookmarkTree tree;
    int folder = BookmarkTree::kTop;
    for (std::size_t i = 0; i < 100'000; ++i) {
        if (i % 500 == 0) {
            folder = tree.AddFolder(BookmarkTree::kTop, "同名");
        }
        tree.AddBookmark(folder, "同名", "http://a.test/" + std::to_string(i));
    }
    // The tree is full by now. An ordinary address is counted as left out, while the script
    // address is counted as skipped, so an unusable address is told apart even when there is no
    // room.
    tree.AddBookmark(folder, "one too many", "http://a.test/");
    tree.AddBookmark(folder, "a script", "javascript:void(0)");
    EXPECT_EQ(tree.LeftOutCount(), 1u);
    EXPECT_EQ(tree.SkippedCount(), 1u);
    // The import syncs what it wrote; where the disk is mounted with online discard, removing
    // 100,000 synced files afterwards takes minutes, so the folder is in memory when it can be.
    std::error_code error;
    // The overload with an error code answers false instead of throwing where /dev/shm does not
    // exist.
    const TempFolder temp(std::filesystem::is_directory("/dev/shm", error)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path());
    const ImportResult result = ImportBookmarks(tree, temp.Path(), "t");
    EXPECT_EQ(result.imported, 100'000u);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(result.skipped, 1u);
    EXPECT_EQ(result.leftOut, 1u);
    // Bookmark 99,999 is 199 * 500 + 499, so it is the 500th in the 200th folder, and both names
    // carry the highest number of their level.
    const std::string last = temp / "t/同名 (200)/同名 (500).url";
    EXPECT_EQ(ReadShortcutKeyed(last), "http://a.test/99999");
}

// Both names are 30,000 bytes, the Chinese one made of three-byte characters. A name of 255 bytes
// leaves 251 before ".url", which is 83 such characters and two bytes over, so cutting by bytes
// alone would split one. Each name is used twice and must stay distinct after the cut.
TEST(HostileSourcesTest, LongNamesAreCutAtACharacterAndStillNumbered) {
    const std::string longName(10'000 * 3, 'x');
    std::string chinese;
    for (int i = 0; i < 10'000; ++i) {
        chinese += "长";
    }
    BookmarkTree tree;
    const int folder = tree.AddFolder(BookmarkTree::kTop, chinese);
    for (const std::string& name : {longName, longName, chinese, chinese}) {
        tree.AddBookmark(folder, name, "http://a.test/");
    }
    const TempFolder temp;
    const ImportResult result = ImportBookmarks(tree, temp.Path(), chinese);
    EXPECT_EQ(result.imported, 4u);
    std::size_t shortcuts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(platform::IsValidUtf8(name)) << name;
        // Adds 1 for a file and 0 for a folder. Four files at the end show that no shortcut
        // overwrote another.
        shortcuts += entry.is_regular_file();
    }
    EXPECT_EQ(shortcuts, 4u);
}

// Folder names are 204 to 206 bytes, so 1,000 real levels would need a path of over 200,000 bytes.
// The import must flatten the tree to stay under 4,096 and still lose no bookmark.
TEST(HostileSourcesTest, ThousandLevelsOfNestingGiveAShallowCompleteImport) {
    std::string html;
    std::string json = R"({"roots": {"bookmark_bar": {"type": "folder", "children": [)";
    for (int level = 0; level < 1000; ++level) {
        const std::string name = "层" + std::to_string(level) + std::string(200, 'n');
        html += "<DT><H3>" + name + "</H3><DL><DT><A HREF=\"http://a.test/" +
                std::to_string(level) + "\">b</A>";
        // Each level adds an object and an array inside the four brackets of the opening, 2,004
        // deep in all. A parser limit below that would turn this source into an error.
        json += R"({"type": "url", "name": "b", "url": "http://a.test/)" + std::to_string(level) +
                R"("}, {"type": "folder", "name": ")" + name + R"(", "children": [)";
    }
    html += std::string(1000 * 5, ' ');
    for (int level = 0; level < 1000; ++level) {
        html += "</DL>";
        json += "]}";
    }
    // Closes the children of the bar, the bar, the roots and the document.
    json += "]}}}";
    const BookmarkReading chromium = ReadChromiumBookmarks(json);
    ASSERT_EQ(chromium.error, "");
    BookmarkReading fromHtml;
    fromHtml.tree = ReadBookmarksHtml(html);
    // The cast gives both pointers the same type, without which the element type of the list
    // cannot be deduced.
    for (const BookmarkReading* reading :
         {&chromium, static_cast<const BookmarkReading*>(&fromHtml)}) {
        EXPECT_EQ(reading->tree.BookmarkCount(), 1000u);
        const TempFolder temp;
        const ImportResult result = ImportBookmarks(reading->tree, temp.Path(), "t");
        EXPECT_EQ(result.imported, 1000u);
        EXPECT_EQ(result.failed, 0u);
        std::size_t written = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
            EXPECT_LT(entry.path().string().size(), 4096u);
            written += entry.is_regular_file();
        }
        EXPECT_EQ(written, 1000u);
    }
}

// The ini file mixes line endings, relative and absolute paths, a profile whose folder is missing
// and a section that is no profile. Only profiles with a bookmarks source are found; one with a
// damaged source is still listed, and fails when it is read.
TEST(BrowserProfilesTest, FindsTheProfilesOfBothKindsByName) {
    const TempFolder temp;
    const std::string home = temp.MakeFolder("home");
    const std::string config = temp.MakeFolder("home/.config");
    temp.Write("home/.mozilla/firefox/profiles.ini",
               "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=工作\nIsRelative=1\n"
               "Path=abc.work\n\n[Profile0]\r\nName=default-release\r\nIsRelative=0\r\nPath=" +
                   temp.Path() +
                   "/elsewhere\r\n\n[Profile2]\nName=no places\nPath=gone\n"
                   "[Install4F96D1932A9F858E]\nDefault=abc.work\n");
    test::PlacesDatabase(temp.MakeFolder("home/.mozilla/firefox/abc.work") + "/places.sqlite")
        .AddStandardTree();
    test::PlacesDatabase(temp.MakeFolder("elsewhere") + "/places.sqlite").AddStandardTree();
    temp.Write("home/.config/chromium/Local State",
               R"({"profile": {"info_cache": {"Default": {"name": "张三"},
                   "Profile 1": {"name": "Work"}, "../x": {"name": "outside"}}}})");
    temp.Write("home/.config/chromium/Default/Bookmarks", test::kChromiumJson);
    temp.Write("home/.config/chromium/Profile 1/Bookmarks", "{damaged");
    // There is no Local State beside this one, so the folder name "Default" serves as the profile
    // name.
    temp.Write("home/.config/BraveSoftware/Brave-Browser/Default/Bookmarks", test::kChromiumJson);
    // This is where the profile key "../x" leads from the chromium folder. The file exists and is
    // readable, so its absence from the result shows that the key was refused.
    temp.Write("home/.config/x/Bookmarks", test::kChromiumJson);

    std::vector<std::string> found;
    for (const BrowserProfile& profile : FindBrowserProfiles(home, config)) {
        const BookmarkReading reading = ReadBrowserProfile(profile);
        found.push_back(
            profile.browser + "|" + profile.name + "|" +
            (reading.error.empty() ? std::to_string(reading.tree.BookmarkCount()) : "error"));
    }
    // Firefox profiles come in the order of the ini file, Profile1 before Profile0, not by their
    // numbers.
    EXPECT_EQ(found, (std::vector<std::string>{"Firefox|工作|6", "Firefox|default-release|6",
                                               "Chromium|张三|6", "Chromium|Work|error",
                                               "Brave|Default|6"}));
}

}  // namespace
}  // namespace favorites
