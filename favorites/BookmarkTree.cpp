/*
 * Grows the flat list of bookmarks that the readers fill. A parent is an index into that same
 * list, so a folder must be added before anything it holds. Folders and bookmarks have separate
 * limits, and a bookmark that is not kept only moves a counter.
 */
#include "favorites/BookmarkTree.h"

#include "favorites/TextCodec.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace favorites {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case: "JavaScript:" matches
// "javascript:".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
           });
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    if (platform::IsValidUtf8(text)) {
        return std::string(text);
    }
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = DecodeUtf8Char(text, at);
        if (decoded.length == 0) {
            // The replacement takes three bytes for one, so "a\xFFb" grows from 3 bytes to 5 and
            // may pass the reserved size.
            valid += "\xEF\xBF\xBD";
            ++at;
        } else {
            valid.append(text.substr(at, decoded.length));
            at += decoded.length;
        }
    }
    return valid;
}

bool IsSkippedBookmarkUrl(std::string_view url) {
    const std::size_t start = url.find_first_not_of(" \t\r\n");
    url = start == std::string_view::npos ? std::string_view{} : url.substr(start);
    return url.empty() || StartsWithNoCase(url, "javascript:") || StartsWithNoCase(url, "place:");
}

int BookmarkTree::AddFolder(int parent, std::string_view title) {
    const int depth = parent == kTop ? 0 : entries_[parent].depth + 1;
    // Depths 0 to 63 are allowed. One level more, or one folder too many, hands back `parent`, so
    // the caller's next entries merge into it.
    if (depth >= kMaxFolderDepth || folders_ >= kMaxFolders) {
        return parent;
    }
    ++folders_;
    entries_.push_back({parent, ValidUtf8(title), {}, true, depth});
    return static_cast<int>(entries_.size() - 1);
}

void BookmarkTree::AddBookmark(int parent, std::string_view title, std::string_view url) {
    // Tested before the limit, so a script found past it still counts as skipped, not as left out.
    if (IsSkippedBookmarkUrl(url)) {
        ++skipped_;
        return;
    }
    if (bookmarks_ >= kMaxBookmarks) {
        ++leftOut_;
        return;
    }
    ++bookmarks_;
    const int depth = parent == kTop ? 0 : entries_[parent].depth + 1;
    entries_.push_back({parent, ValidUtf8(title), std::string(url), false, depth});
}

}  // namespace favorites
