#pragma once

#include <string>
#include <vector>

#include "platform/FileOps.h"

namespace favorites {

// One entry of a favourites folder as the dialogs show it.
struct FavoriteItem {
    std::string label;  // the name as it shows (DisplayName), for a shortcut without ".url"
    std::string path;   // full path
    bool isFolder = false;
};

// The folder's sub-folders sorted by name, then (when asked for) its shortcuts sorted by label,
// with the menu's rules: hidden files and names not ending in ".url" are left out, hidden
// folders are kept. Empty when the folder cannot be listed.
std::vector<FavoriteItem> ListFavoriteItems(const std::string& folder, bool withShortcuts);

// Makes a new folder in `parent` named `name` (made safe), or "name (2)", "name (3)"... when
// that is taken; its path, or "" when none could be made.
std::string MakeNewFolder(const std::string& parent, const std::string& name);

using platform::MoveResult;

// Renames or moves a file or folder to `to`, never over something already there, on file
// systems without the kernel's no-replace rename too.
MoveResult MoveFavorite(const std::string& from, const std::string& to);

}  // namespace favorites
