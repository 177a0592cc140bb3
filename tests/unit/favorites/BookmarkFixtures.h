/*
 * Supplies the import tests with the same bookmarks in three source formats, and with helpers that
 * turn a folder of shortcuts into sorted lines to compare. The HTML and JSON sources are plain
 * text, while the places database is built through SQLite in a file. ToolbarTree gives the lines
 * expected for the toolbar folder whatever the source, and WrittenTree produces lines of the same
 * form from the disk. A change to one source therefore has to be matched in the others and in the
 * expected tree.
 */
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites/ShortcutFile.h"

namespace favorites::test {

// One bookmarks tree in each source format: a toolbar folder holding a sub-folder with a
// nested folder, a name with "&", a repeated name, a script, a query, a separator and Chinese
// titles; and one bookmark outside it.
inline const char* const kBookmarksHtml = R"html(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is written by hand. -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>
<DL><p>
    <DT><H3 ADD_DATE="1" PERSONAL_TOOLBAR_FOLDER="true">书签栏</H3>
    <DL><p>
        <DT><H3>新闻</H3>
        <DL><p>
            <DT><A HREF="http://news.test/sina" ADD_DATE="1">新浪</A>
            <DT><H3>本地</H3>
            <DL><p>
                <DT><A HREF='http://weather.test/'>天气</A>
            </DL><p>
        </DL><p>
        <DT><A HREF="http://ab.test/?x=1&amp;y=2">A &amp; B</A>
        <HR>
        <DT><A HREF="javascript:alert(1)">脚本</A>
        <DT><A HREF="place:sort=8">最近</A>
        <DT><A HREF="http://ab.test/second">A &amp;
            B</A>
        <DD>A description that is no bookmark
        <DT><A HREF=http://例子.测试/>中文 &#26631;&#x9898;</A>
    </DL><p>
    <DT><A HREF="http://top.test/">Top</A>
</DL><p>
)html";

inline const char* const kChromiumJson = R"json({
  "checksum": "0",
  "roots": {
    "bookmark_bar": {"children": [
        {"children": [
            {"name": "新浪", "type": "url", "url": "http://news.test/sina"},
            {"children": [{"name": "天气", "type": "url", "url": "http://weather.test/"}],
             "name": "本地", "type": "folder"}],
         "name": "新闻", "type": "folder"},
        {"name": "A & B", "type": "url", "url": "http://ab.test/?x=1&y=2"},
        {"name": "脚本", "type": "url", "url": "javascript:alert(1)"},
        {"name": "A \u0026 B", "type": "url", "url": "http://ab.test/second"},
        {"meta_info": {"k": [1, 2.5e3, true, null]}, "name": "中文 \u6807\u9898",
         "type": "url", "url": "http://例子.测试/"}],
      "name": "Bookmarks bar", "type": "folder"},
    "other": {"children": [{"name": "Top", "type": "url", "url": "http://top.test/"}],
              "name": "Other bookmarks", "type": "folder"},
    "synced": {"children": [], "name": "Mobile bookmarks", "type": "folder"}
  },
  "version": 1
})json";

// The written tree: folders end in "/", shortcuts show their URL.
inline std::vector<std::string> ToolbarTree(const std::string& toolbar) {
    // The second "A & B" of the source gets " (2)", because two shortcuts in a folder cannot share
    // a file name. The Chinese host name is expected in its ASCII form. The five shortcuts here
    // and "Top" outside the toolbar make the six that the import tests count.
    return {toolbar + "/",
            toolbar + "/A & B (2).url=http://ab.test/second",
            toolbar + "/A & B.url=http://ab.test/?x=1&y=2",
            toolbar + "/中文 标题.url=http://xn--fsqu00a.xn--0zwm56d/",
            toolbar + "/新闻/",
            toolbar + "/新闻/新浪.url=http://news.test/sina",
            toolbar + "/新闻/本地/",
            toolbar + "/新闻/本地/天气.url=http://weather.test/"};
}

// Uses the same byte order as WrittenTree, so expected lists can be written in whatever order
// reads best.
inline std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::ranges::sort(lines);
    return lines;
}

// Every folder and shortcut under `root`, relative to it, sorted.
inline std::vector<std::string> WrittenTree(const std::string& root) {
    std::vector<std::string> lines;
    std::error_code error;
    // The error code replaces exceptions, so a root that does not exist gives an empty list.
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = std::filesystem::relative(it->path(), root).string();
        if (it->is_directory()) {
            lines.push_back(relative + "/");
        } else {
            // Anything that is not a folder is read as a shortcut, so a stray file would also
            // appear as a line and fail the comparison.
            lines.push_back(relative + "=" + ReadShortcutKeyed(it->path().string()));
        }
    }
    // Directory iteration has no defined order, so the lines must be sorted before they are
    // compared.
    std::ranges::sort(lines);
    return lines;
}

// A places database with the tables and columns a profile of the Firefox kind has.
class PlacesDatabase {
  public:
    explicit PlacesDatabase(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        Run("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title "
            "LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER "
            "DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 "
            "NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT "
            "NULL, url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url "
            "TEXT, origin_id INTEGER);"
            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER "
            "DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id "
            "INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, "
            "syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT "
            "1);");
    }
    // Closing happens here, so a test that hands the file to a reader can simply let the object go
    // out of scope first.
    ~PlacesDatabase() { sqlite3_close(db_); }
    // The object owns its connection; a copy would close the same handle a second time.
    PlacesDatabase(const PlacesDatabase&) = delete;
    PlacesDatabase& operator=(const PlacesDatabase&) = delete;

    // Runs several statements separated by semicolons in one call, which the constructor uses to
    // create both tables.
    void Run(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // type 1 bookmark, 2 folder, 3 separator.
    void Add(int id, int type, int parent, int position, const std::string& title,
             const std::string& url = {}, const std::string& guid = {}) {
        // Folders and separators point to no page, so their fk stays NULL.
        std::string fk = "NULL";
        if (!url.empty()) {
            // The page row takes the bookmark's own id, so two bookmarks of one URL get separate
            // rows. Its title differs from the bookmark's, which exposes a reader that takes the
            // title from the wrong table.
            Run("INSERT INTO moz_places (id, url, title) VALUES (" + std::to_string(id) + ", " +
                Quoted(url) + ", 'page title')");
            fk = std::to_string(id);
        }
        // Without a given guid one is derived from the id, such as "guid10" for 10, so ordinary
        // rows stay distinct from the roots with their fixed guids.
        Run("INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES (" +
            std::to_string(id) + ", " + std::to_string(type) + ", " + fk + ", " +
            std::to_string(parent) + ", " + std::to_string(position) + ", " + Quoted(title) + ", " +
            Quoted(guid.empty() ? "guid" + std::to_string(id) : guid) + ")");
    }

    // The roots a new profile has, and the tree of the other formats in them.
    void AddStandardTree() {
        // The root is its own top with parent 0, and the five folders below it are told apart by
        // guid. Their stored titles, such as "toolbar", are not the names the import is expected
        // to write.
        Add(1, 2, 0, 0, "", "", "root________");
        Add(2, 2, 1, 0, "menu", "", "menu________");
        Add(3, 2, 1, 1, "toolbar", "", "toolbar_____");
        Add(4, 2, 1, 2, "tags", "", "tags________");
        Add(5, 2, 1, 3, "unfiled", "", "unfiled_____");
        Add(6, 2, 1, 4, "mobile", "", "mobile______");
        // Stored out of order: positions decide.
        Add(18, 1, 3, 6, "中文 标题", "http://例子.测试/");
        Add(10, 2, 3, 0, "新闻");
        Add(11, 1, 10, 0, "新浪", "http://news.test/sina");
        Add(12, 2, 10, 1, "本地");
        Add(13, 1, 12, 0, "天气", "http://weather.test/");
        Add(14, 1, 3, 1, "A & B", "http://ab.test/?x=1&y=2");
        Add(15, 3, 3, 2, "");
        Add(16, 1, 3, 3, "脚本", "javascript:alert(1)");
        Add(17, 1, 3, 4, "最近", "place:sort=8");
        // Position 5 puts this after the other "A & B" at position 1, so this one receives the
        // number.
        Add(19, 1, 3, 5, "A & B", "http://ab.test/second");
        Add(20, 1, 2, 0, "Top", "http://top.test/");
        // A tag is stored as a folder with a bookmark of the tagged page in it. None of this may
        // show up in the imported tree, nor in the skipped count.
        Add(21, 2, 4, 0, "标签");
        Add(22, 1, 21, 0, "", "http://news.test/sina");
    }

    // The connection stays owned by this object, so callers must not close it or use it after the
    // object is gone.
    sqlite3* Handle() const { return db_; }

  private:
    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        for (const char c : text) {
            // Doubles single quotes as SQL string literals require: it's becomes 'it''s'.
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        }
        return quoted + "'";
    }

    sqlite3* db_ = nullptr;
};

}  // namespace favorites::test
