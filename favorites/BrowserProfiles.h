#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "favorites/BookmarkTree.h"

namespace favorites {

// A browser profile found on this machine whose bookmarks can be imported.
struct BrowserProfile {
    enum class Kind { Firefox, Chromium };
    Kind kind;
    std::string browser;    // "Firefox", "Google Chrome"...
    std::string name;       // the profile's own name
    std::string bookmarks;  // its places.sqlite or Bookmarks file
};

// The profiles of the browsers of the Firefox kind under `home` (their profiles.ini) and of the
// Chromium kind under `configHome` (their "Local State", or their profile folders when it names
// none), each only when its bookmarks file is there.
std::vector<BrowserProfile> FindBrowserProfiles(const std::string& home,
                                                const std::string& configHome);

// The (section, Name, Path, IsRelative) of every profile a profiles.ini text lists.
struct IniProfile {
    std::string name;
    std::string path;
    bool relative = true;
};
std::vector<IniProfile> ParseProfilesIni(std::string_view text);

// The profile's bookmarks.
BookmarkReading ReadBrowserProfile(const BrowserProfile& profile);

// A bookmarks file of the HTML kind, read whole up to kMaxBookmarkFileSize.
BookmarkReading ReadBookmarksFile(const std::string& path);

constexpr std::size_t kMaxBookmarkFileSize = 256u << 20;

}  // namespace favorites
