#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace favorites {

// One entry of the favourites drop-down: a folder with its entries, or a shortcut whose URL
// stands at `index` of the menu's URL table.
struct FavoriteMenuEntry {
    std::string label;  // the folder's name, or the shortcut's name without ".url"
    bool isFolder = false;
    std::vector<FavoriteMenuEntry> children;  // folders only
    std::size_t index = 0;                    // shortcuts only
};

// The drop-down as read from disk: every level lists its folders sorted by name, then its
// shortcuts sorted by label; shortcut indices run depth-first from 0 without gaps.
struct FavoriteMenu {
    std::vector<FavoriteMenuEntry> entries;
    std::vector<std::string> favoriteUrls;  // the URL of the shortcut with index i at i
};

// Walks the favourites folder. Folders whose subtree holds no shortcut are left out; a folder
// reached a second time (a link loop, a bind mount) and anything that cannot be read adds
// nothing.
FavoriteMenu BuildFavoriteMenuModel(const std::string& folder);

// The command of the shortcut with the given index: the first 512 take 3584..4095, later ones
// the further favourites range; 0 (no command) past both.
int FavoriteCommandId(std::size_t index);
// The index a favourites command stands for; nothing for any other command.
std::optional<std::size_t> FavoriteIndexOfCommand(int commandId);
// The URL a favourites command opens; nothing when the command is not one of the table's or its
// URL is empty, so that such an entry opens nothing.
std::optional<std::string> FavoriteUrlForCommand(const std::vector<std::string>& favoriteUrls,
                                                 int commandId);

}  // namespace favorites
