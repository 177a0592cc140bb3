#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "favorites/BookmarkTree.h"

namespace favorites {

// Reads the "Bookmarks" file of a browser profile of the Chromium kind: the JSON object
// "roots" with the folders "bookmark_bar", "other" and "synced", each a tree of nodes of type
// "folder" (with "children") or "url". Each root becomes a folder named as the Chinese
// interface names it.
BookmarkReading ReadChromiumBookmarks(std::string_view json);

// The profiles a "Local State" file names: (folder name, the profile's name), in the file's
// order; empty when the file is no such JSON.
std::vector<std::pair<std::string, std::string>> ReadChromiumProfileNames(std::string_view json);

}  // namespace favorites
