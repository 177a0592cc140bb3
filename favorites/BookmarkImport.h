#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "favorites/BookmarkTree.h"

namespace favorites {

// The folder an import from `source` goes to: "从 <source> 导入".
std::string ImportFolderName(std::string_view source);

// A title (valid UTF-8) as the file name an import gives it, keeping what a person reads: "/"
// becomes "／", control characters go, and so do blanks at either end; leading dots become "．"
// (a name starting with "." would be hidden from the favourites); it is cut at a character to
// leave room for ".url". Empty when nothing is left.
std::string ImportedName(std::string_view title);

struct ImportResult {
    std::string folder;  // the folder made for the import; empty when none could be made
    std::size_t imported = 0;
    std::size_t skipped = 0;  // what the source held that is no bookmark to keep
    std::size_t leftOut = 0;  // bookmarks past the limit of one import
    std::size_t failed = 0;   // bookmarks that could not be written
    bool cancelled = false;
};

// Told how many of the tree's entries are done; false cancels the import.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Writes the tree under a new folder `folderName` of `favoritesFolder` ("name (2)"... when it
// is taken): a folder per folder, a shortcut per bookmark, named by ImportedName, or by
// SafeShortcutName where the file system refuses that (a disk formatted for Windows refuses
// \ : * ? " < > |), numbered within their folder, nothing replaced. Folders nested too deep for a
// path take their entries into the deepest folder that fits. A cancelled import keeps what it
// wrote. Everything written reaches the disk before the call returns.
ImportResult ImportBookmarks(const BookmarkTree& tree, const std::string& favoritesFolder,
                             const std::string& folderName, const ImportProgress& progress = {});

// Writes the favourites folder's tree as a bookmarks HTML file at `path`, whole or not at all,
// readable by the user alone; the number of shortcuts written, nothing when the file could not
// be written. A symbolic link at `path`, the name the user chose, stays: the file it leads to
// is written. One that takes the name while the export is written is neither followed nor
// replaced: the export fails.
std::optional<std::size_t> ExportFavorites(const std::string& favoritesFolder,
                                           const std::string& path);

}  // namespace favorites
