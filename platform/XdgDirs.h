#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's base directories, from the XDG variables or their documented defaults.
std::string HomeDir();
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string DataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string CacheHome();   // $XDG_CACHE_HOME or ~/.cache

// The value of one key ("XDG_DOWNLOAD_DIR") in the text of a user-dirs.dirs file: a quoted
// absolute path or one that starts with $HOME, which becomes home. Empty when the key is
// missing or its value is neither.
std::optional<std::string> UserDirFromDirsFile(std::string_view text, std::string_view key,
                                               const std::string& home);

// Where downloads go: the user's download folder from $XDG_CONFIG_HOME/user-dirs.dirs (or
// the XDG_DOWNLOAD_DIR variable when the file names none), else ~/Downloads, else home; a
// named folder that does not exist is passed over.
std::string DownloadDir();
// The user's documents folder, found the same way (XDG_DOCUMENTS_DIR, else ~/Documents).
std::string DocumentsDir();

// Directory of the program's own files inside one of the above ("Zentrop" is the maker's key).
std::string ProfileDir(const std::string& base);

// Creates a directory and its parents with the given mode; true when it exists afterwards.
bool MakeDirs(const std::string& path, unsigned mode = 0700);

}  // namespace platform
