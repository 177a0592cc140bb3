/*
 * Finds the folder that holds the user's favourites. ReadFavoritesFolder works out the home and
 * configuration folders, reads user-dirs.dirs and passes its text to ParseFavoritesDir, which
 * takes each matching line through ShellWord and ExpandHome. When that gives no path, the answer
 * is Favorites below the home folder. Nothing is cached between calls.
 */
#include "favorites/FavoritesFolder.h"

#include "platform/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace favorites {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kHomeReference = "$HOME";

// HOME comes first and the user's password entry second; an empty value counts as unset in both.
std::optional<std::string> KnownHome() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid());
        entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
        return entry->pw_dir;
    }
    return std::nullopt;
}

// The shell word of an assignment's right side: double-quoted (a backslash keeps the next
// character as it is) or bare up to a blank or a comment.
std::string ShellWord(std::string_view text) {
    std::string word;
    if (text.starts_with('"')) {
        for (std::size_t at = 1; at < text.size() && text[at] != '"'; ++at) {
            // A backslash that ends the text has nothing to protect and is kept as it is. A
            // missing closing quote lets the word run to the end.
            if (text[at] == '\\' && at + 1 < text.size()) {
                ++at;
            }
            word.push_back(text[at]);
        }
        return word;
    }
    return std::string(text.substr(0, text.find_first_of(" \t#")));
}

// With home "/srv/me", "$HOME/Fav" becomes "/srv/me/Fav" and "/data/Fav" stays as it is.
// "$HOMES/Fav" gives nothing, as it names another variable.
std::optional<std::string> ExpandHome(const std::string& value, const std::string& home) {
    if (!value.starts_with(kHomeReference)) {
        return value;
    }
    const std::string rest = value.substr(kHomeReference.size());
    if (!rest.empty() && rest.front() != '/') {
        return std::nullopt;
    }
    if (home.empty()) {
        return std::nullopt;
    }
    return home + rest;
}

}  // namespace

// The file is a list of shell assignments XDG_NAME_DIR="$HOME/path" or "/path"; lines starting
// with "#" are comments and, as in the shell, the last assignment counts.
std::optional<std::string> ParseFavoritesDir(std::string_view dirsFile, const std::string& home) {
    constexpr std::string_view kName = "XDG_FAVORITES_DIR";
    std::optional<std::string> found;
    std::istringstream lines{std::string(dirsFile)};
    for (std::string line; std::getline(lines, line);) {
        std::string_view text = line;
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        const std::size_t start = text.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) {
            continue;
        }
        text.remove_prefix(start);
        // The "=" must follow the name directly, which rules out longer names that merely start
        // with it.
        if (!text.starts_with(kName) || text.substr(kName.size()).find('=') != 0) {
            continue;
        }
        // A value that cannot be expanded leaves an earlier good one in force.
        if (std::optional<std::string> path =
                ExpandHome(ShellWord(text.substr(kName.size() + 1)), home)) {
            found = std::move(path);
        }
    }
    return found;
}

std::optional<std::string> ReadFavoritesFolder() {
    const std::optional<std::string> home = KnownHome();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored, just like an unset one.
    if (configHome != nullptr && configHome[0] == '/') {
        config = configHome;
    } else if (home) {
        config = *home + "/.config";
    }
    if (!config.empty()) {
        std::ifstream file(config + "/user-dirs.dirs", std::ios::binary);
        std::ostringstream text;
        // A file that could not be opened adds no text, so the parser finds nothing and the
        // fallback below applies.
        text << file.rdbuf();
        // An unknown home is passed as "", with which an absolute path is still accepted but
        // "$HOME" is not.
        if (std::optional<std::string> folder = ParseFavoritesDir(text.str(), home.value_or(""))) {
            return folder;
        }
    }
    if (!home) {
        return std::nullopt;
    }
    return *home + "/Favorites";
}

bool IsHiddenName(std::string_view name) {
    return name.starts_with('.') && name != ".url";
}

bool EnsureFavoritesFolder(const std::string& path) {
    return !path.empty() && platform::MakeDirs(path, 0755);
}

}  // namespace favorites
