// Feeds arbitrary bytes to the readers of bookmarks files: the HTML one and the JSON ones of
// Chromium profiles. Whatever comes in, the tree they give must be one the import can write in
// one pass: every entry's folder stands before it and is a folder, depths follow their folders
// and stay within the limit, the counts stay within theirs, and every title is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "favorites/BookmarkHtml.h"
#include "favorites/BookmarkTree.h"
#include "favorites/ChromiumBookmarks.h"
#include "favorites/JsonText.h"
#include "platform/Utf8.h"

namespace {

using favorites::BookmarkTree;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckTree(const BookmarkTree& tree) {
    const auto& entries = tree.Entries();
    std::size_t bookmarks = 0;
    std::size_t folders = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BookmarkTree::Entry& entry = entries[i];
        if (entry.parent == BookmarkTree::kTop) {
            Require(entry.depth == 0);
        } else {
            Require(entry.parent >= 0 && static_cast<std::size_t>(entry.parent) < i);
            Require(entries[entry.parent].isFolder);
            Require(entry.depth == entries[entry.parent].depth + 1);
        }
        Require(entry.depth <= BookmarkTree::kMaxFolderDepth);
        Require(platform::IsValidUtf8(entry.title));
        if (entry.isFolder) {
            Require(entry.depth < BookmarkTree::kMaxFolderDepth);
            ++folders;
        } else {
            Require(!favorites::IsSkippedBookmarkUrl(entry.url));
            ++bookmarks;
        }
    }
    Require(bookmarks == tree.BookmarkCount() && bookmarks <= BookmarkTree::kMaxBookmarks);
    Require(folders <= BookmarkTree::kMaxFolders);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckTree(favorites::ReadBookmarksHtml(bytes));
    const favorites::BookmarkReading chromium = favorites::ReadChromiumBookmarks(bytes);
    Require(chromium.error.empty() || chromium.tree.Entries().empty());
    CheckTree(chromium.tree);
    if (const auto json = favorites::JsonDocument::Parse(bytes)) {
        Require(json->KindOf(favorites::JsonDocument::Root()) ==
                    favorites::JsonDocument::Kind::Object ||
                !chromium.error.empty());
    }
    for (const auto& [folder, name] : favorites::ReadChromiumProfileNames(bytes)) {
        Require(platform::IsValidUtf8(name));
    }
    return 0;
}
