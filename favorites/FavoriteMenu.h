#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace favorites {

// The entries one level of the drop-down shows at most. A toolkit menu is made and measured
// whole before it shows, so a folder of many thousand shortcuts would freeze the window (and
// a hundred thousand overflow the stack); the rest of such a folder is in the pane.
constexpr std::size_t kMenuLevelLimit = 200;
constexpr std::size_t kNoLevelLimit = std::numeric_limits<std::size_t>::max();

// One entry of the favourites drop-down: a folder with its entries, or a shortcut whose URL
// stands at `index` of the menu's URL table.
struct FavoriteMenuEntry {
    std::string label;  // the name as it shows (DisplayName), for a shortcut without ".url"
    bool isFolder = false;
    std::vector<FavoriteMenuEntry> children;  // folders only
    std::size_t index = 0;                    // shortcuts only
    std::string name;                         // folders only: the folder's name on disk
    std::size_t leftOut = 0;                  // folders only: its entries past the limit
};

// The drop-down as read from disk: every level lists its folders sorted by name, then its
// shortcuts sorted by label, at most the level limit of them; shortcut indices run depth-first
// from 0 without gaps.
struct FavoriteMenu {
    std::vector<FavoriteMenuEntry> entries;
    std::vector<std::string> favoriteUrls;  // the URL of the shortcut with index i at i
    std::size_t leftOut = 0;                // the top level's entries past the limit
};

// Walks the favourites folder. Folders whose subtree holds no shortcut are left out; a folder
// reached a second time (a link loop, a bind mount) and a folder that cannot be read add
// nothing. A shortcut that cannot be read is listed with the empty URL; a FIFO, a socket or a
// device named like a shortcut is left out. A level past `levelLimit` entries keeps its first
// ones, counting the others in `leftOut`; only the shortcuts kept are read.
FavoriteMenu BuildFavoriteMenuModel(const std::string& folder,
                                    std::size_t levelLimit = kMenuLevelLimit);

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
