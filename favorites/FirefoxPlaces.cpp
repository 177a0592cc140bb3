/*
 * Turns the bookmark tables of a Firefox profile into a BookmarkTree. ReadFirefoxPlaces copies the
 * database into a TemporaryFolder, ReadRows loads the rows from the copy into memory, and
 * BuildTree links them by parent id and walks down from the root. A failed copy or read ends the
 * work with a message in the result's error and no bookmarks.
 */
#include "favorites/FirefoxPlaces.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace favorites {
namespace {

// Bounds the memory taken by rows; bookmarks beyond it are only counted.
constexpr std::size_t kMaxRows = 2'000'000;
constexpr int kBookmark = 1;
constexpr int kFolder = 2;
// Guids are compared whole, so the underscores that pad them to 12 characters have to stay.
constexpr std::string_view kTagsRoot = "tags________";
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRootTitles{{
    {"menu________", "书签菜单"},
    {"toolbar_____", "书签工具栏"},
    {"unfiled_____", "其他书签"},
    {"mobile______", "移动设备书签"},
}};

// A private folder for the copy, removed with everything in it.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        const char* const base = getenv("TMPDIR");
        // mkdtemp replaces the six X in place and creates the folder for this user alone. When it
        // fails, path_ stays empty, which ReadFirefoxPlaces tests for.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tabrino-places-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder() {
        if (!path_.empty()) {
            // The error code keeps remove_all from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would delete the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

struct Row {
    std::int64_t id;
    std::int64_t parent;
    int type;
    std::string title;
    std::string url;
    std::string guid;
};

// The text is copied because SQLite's pointer lasts only until the next step. The byte count is
// asked for after the text, so it is the length of the UTF-8 form.
std::string Column(sqlite3_stmt* statement, int column) {
    const auto* const text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

bool CopyDatabase(const std::string& from, const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error) ||
        !std::filesystem::copy_file(from, folder + "/places.sqlite", error)) {
        return false;
    }
    // SQLite looks for the log under the database's name plus "-wal", so the copy has to be named
    // to match. A database without a log is normal and still counts as copied.
    const std::string wal = from + "-wal";
    if (std::filesystem::is_regular_file(wal, error)) {
        std::filesystem::copy_file(wal, folder + "/places.sqlite-wal", error);
    }
    return true;
}

// Every bookmark row in the order of their folders and places in them, up to kMaxRows, with
// the bookmarks past those counted in `unread`; nothing when the database cannot be read.
std::optional<std::vector<Row>> ReadRows(const std::string& path, std::string& error,
                                         std::size_t& unread) {
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the status is tested, as a failed open can still return a handle that must be
    // closed.
    const std::unique_ptr<sqlite3, SqliteClose> db(opened);
    if (status != SQLITE_OK) {
        error = opened ? sqlite3_errmsg(opened) : "";
        return std::nullopt;
    }
    sqlite3_stmt* prepared = nullptr;
    // The left join keeps folders, which have no row in moz_places. The order lets BuildTree
    // append children as they come, with the id settling equal positions.
    constexpr const char* kQuery =
        "SELECT b.id, b.parent, b.type, IFNULL(b.title, ''), IFNULL(p.url, ''), "
        "IFNULL(b.guid, '') FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
        "ORDER BY b.parent, b.position, b.id";
    if (sqlite3_prepare_v2(db.get(), kQuery, -1, &prepared, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db.get());
        return std::nullopt;
    }
    // Declared after db and so destroyed before it; sqlite3_close refuses to close while a
    // statement is open.
    const std::unique_ptr<sqlite3_stmt, SqliteFinalize> statement(prepared);
    std::vector<Row> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // Stepping goes on past the limit just to count. If 2,000,003 rows end in two bookmarks
        // and a folder, unread grows by 2.
        if (rows.size() == kMaxRows) {
            unread += sqlite3_column_int(statement.get(), 2) == kBookmark ? 1 : 0;
            continue;
        }
        rows.push_back({sqlite3_column_int64(statement.get(), 0),
                        sqlite3_column_int64(statement.get(), 1),
                        sqlite3_column_int(statement.get(), 2), Column(statement.get(), 3),
                        Column(statement.get(), 4), Column(statement.get(), 5)});
    }
    // Any end other than SQLITE_DONE is a failure, and the rows read so far are dropped.
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        error = sqlite3_errmsg(db.get());
        return std::nullopt;
    }
    return rows;
}

// The view points into row or into the constant table, so row must outlive it.
std::string_view RootTitle(const Row& row) {
    for (const auto& [guid, title] : kRootTitles) {
        if (row.guid == guid) {
            return title;
        }
    }
    return row.title;
}

// Builds the tree from the root row down, depth first without recursion; a row reached twice
// (a damaged database can name a folder its own ancestor) adds nothing the second time.
BookmarkTree BuildTree(const std::vector<Row>& rows) {
    // Maps a parent id to the indexes of its rows, which stay in the order of the query.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> children;
    std::optional<std::int64_t> root;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        children[rows[i].parent].push_back(i);
        // The root's guid decides wherever it turns up; without it the first row with parent 0 is
        // taken.
        if (rows[i].guid == "root________" || (!root && rows[i].parent == 0)) {
            root = rows[i].id;
        }
    }
    BookmarkTree tree;
    if (!root) {
        return tree;
    }
    // One open folder of the walk: its child rows, the next one to visit and the tree folder they
    // go into. The pointer stays good because the map is no longer changed once the walk begins.
    struct Level {
        const std::vector<std::size_t>* rows;
        std::size_t next;
        int folder;
    };
    static const std::vector<std::size_t> kNoRows;
    const auto childrenOf = [&](std::int64_t id) {
        const auto found = children.find(id);
        return found == children.end() ? &kNoRows : &found->second;
    };
    std::unordered_set<std::int64_t> seen{*root};
    std::vector<Level> levels{{childrenOf(*root), 0, BookmarkTree::kTop}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.rows->size()) {
            levels.pop_back();
            continue;
        }
        const Row& row = rows[(*level.rows)[level.next++]];
        // Copied out now, since the push_back below can move the levels and leave the reference
        // dangling.
        const int folder = level.folder;
        const bool top = levels.size() == 1;
        // The row is marked as seen by the test itself. The tags root is recognised only directly
        // below the root, and its children are never reached because no level is opened for it.
        if (!seen.insert(row.id).second || (top && row.guid == kTagsRoot)) {
            continue;
        }
        if (row.type == kFolder) {
            const int made = tree.AddFolder(folder, top ? RootTitle(row) : row.title);
            // The new level is handled next, so a folder's contents are added before its later
            // siblings.
            levels.push_back({childrenOf(row.id), 0, made});
        } else if (row.type == kBookmark) {
            tree.AddBookmark(folder, row.title, row.url);
        } else {
            tree.Skip();
        }
    }
    return tree;
}

}  // namespace

BookmarkReading ReadFirefoxPlaces(const std::string& placesPath) {
    BookmarkReading reading;
    // Lives until the function returns; ReadRows has closed the database by the time the folder is
    // removed.
    const TemporaryFolder copy;
    if (copy.Path().empty() || !CopyDatabase(placesPath, copy.Path())) {
        reading.error = "无法复制书签数据库“" + placesPath + "”。";
        return reading;
    }
    std::string detail;
    std::size_t unread = 0;
    const std::optional<std::vector<Row>> rows =
        ReadRows(copy.Path() + "/places.sqlite", detail, unread);
    if (!rows) {
        reading.error = "书签数据库已损坏，无法读取（" + detail + "）。";
        return reading;
    }
    reading.tree = BuildTree(*rows);
    reading.tree.LeaveOut(unread);
    return reading;
}

}  // namespace favorites
