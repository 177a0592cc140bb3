#pragma once

#include <string>

namespace platform {

// The user's base directories, from the XDG variables or their documented defaults.
std::string HomeDir();
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string DataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string CacheHome();   // $XDG_CACHE_HOME or ~/.cache

// Directory of the program's own files inside one of the above ("Zentrop" is the maker's key).
std::string ProfileDir(const std::string& base);

// Creates a directory and its parents with the given mode; true when it exists afterwards.
bool MakeDirs(const std::string& path, unsigned mode = 0700);

}  // namespace platform
