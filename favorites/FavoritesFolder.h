#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace favorites {

// The user's favourites folder: XDG_FAVORITES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Favorites. Read afresh at every call, so a changed setting counts at once. Nothing only
// when no home folder is known; the folder named may not exist.
std::optional<std::string> ReadFavoritesFolder();

// The value of XDG_FAVORITES_DIR in the text of a user-dirs.dirs file, "$HOME" expanded to home;
// nothing when the file does not set it (or sets it relative to an unknown home).
std::optional<std::string> ParseFavoritesDir(std::string_view dirsFile, const std::string& home);

// Names hidden from the favourites: those starting with ".", except a shortcut named just ".url".
bool IsHiddenName(std::string_view name);

// Creates the folder and its parents (mode 0755) when missing; true when it is a folder then.
bool EnsureFavoritesFolder(const std::string& path);

}  // namespace favorites
