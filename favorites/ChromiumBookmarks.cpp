/*
 * Turns the JSON files of a Chromium profile into a bookmark tree and a list of profile names.
 * Both readers parse the whole text first, then walk node numbers in the parsed document, where
 * kNone stands for no node. Bookmarks pass from each known root through a stack of open folders
 * into the tree, which applies its own limits. Broken JSON gives an error message for bookmarks,
 * but merely an empty list for profile names.
 */
#include "favorites/ChromiumBookmarks.h"

#include <array>
#include <optional>

#include "favorites/JsonText.h"

namespace favorites {
namespace {

using Json = JsonDocument;

// This order, not the file's, decides how the top folders follow one another in the tree.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRoots{{
    {"bookmark_bar", "书签栏"},
    {"other", "其他书签"},
    {"synced", "移动设备书签"},
}};

// A missing key and a value that is no array both give kNone, so such a folder is treated as
// empty.
int FirstChildOf(const Json& json, int node, std::string_view key) {
    const int children = json.Member(node, key);
    return children != Json::kNone && json.KindOf(children) == Json::Kind::Array
               ? json.FirstChild(children)
               : Json::kNone;
}

// Adds the nodes of one root folder, depth first without recursion.
void AddRoot(const Json& json, int root, int folder, BookmarkTree& tree) {
    // Ties a place in the JSON to a folder in the tree: `next` is a node number, `folder` an index
    // among the tree's entries.
    struct Level {
        int next;  // the next node of this folder to add
        int folder;
    };
    std::vector<Level> levels{{FirstChildOf(json, root, "children"), folder}};
    while (!levels.empty()) {
        // A copy, since the push_back below may move the vector's contents.
        const Level level = levels.back();
        if (level.next == Json::kNone) {
            levels.pop_back();
            continue;
        }
        // Moved on before the node is handled, so that the walk resumes after a subfolder once its
        // level is popped. For x, B holding y, then z, the order added is x, B, y, z.
        levels.back().next = json.Next(level.next);
        const int node = level.next;
        if (json.KindOf(node) != Json::Kind::Object) {
            tree.Skip();
            continue;
        }
        const std::string_view type = json.Text(json.Member(node, "type"));
        const std::string_view name = json.Text(json.Member(node, "name"));
        if (type == "folder") {
            // If the tree makes no further folder, AddFolder returns `level.folder` and the
            // children are added there.
            levels.push_back(
                {FirstChildOf(json, node, "children"), tree.AddFolder(level.folder, name)});
        } else if (type == "url") {
            tree.AddBookmark(level.folder, name, json.Text(json.Member(node, "url")));
        } else {
            tree.Skip();
        }
    }
}

}  // namespace

BookmarkReading ReadChromiumBookmarks(std::string_view text) {
    BookmarkReading reading;
    const std::optional<Json> json = Json::Parse(text);
    const int roots = json ? json->Member(Json::Root(), "roots") : Json::kNone;
    if (roots == Json::kNone || json->KindOf(roots) != Json::Kind::Object) {
        reading.error = "书签文件已损坏，或不是浏览器的书签文件。";
        return reading;
    }
    for (const auto& [key, title] : kRoots) {
        const int root = json->Member(roots, key);
        // A root the file lacks is passed over; one that is present gets its folder even if it
        // holds nothing.
        if (root != Json::kNone && json->KindOf(root) == Json::Kind::Object) {
            AddRoot(*json, root, reading.tree.AddFolder(BookmarkTree::kTop, title), reading.tree);
        }
    }
    return reading;
}

std::vector<std::pair<std::string, std::string>> ReadChromiumProfileNames(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> names;
    const std::optional<Json> json = Json::Parse(text);
    if (!json) {
        return names;
    }
    const int cache = json->Member(json->Member(Json::Root(), "profile"), "info_cache");
    if (cache == Json::kNone || json->KindOf(cache) != Json::Kind::Object) {
        return names;
    }
    for (int profile = json->FirstChild(cache); profile != Json::kNone;
         profile = json->Next(profile)) {
        const std::string_view name = json->Text(json->Member(profile, "name"));
        // Each key of "info_cache" is a folder name: "Profile 1" with the name "Work" gives that
        // pair, and an empty name falls back to the key. Only the shown name is repaired, as the
        // key must still match the folder on disk.
        names.emplace_back(json->Key(profile),
                           ValidUtf8(name.empty() ? std::string_view(json->Key(profile)) : name));
    }
    return names;
}

}  // namespace favorites
