/*
 * Finds the user's directories from the environment, the user-dirs.dirs file and the password
 * database. Nothing is cached, so a changed variable or file shows in the next call. HomeDir is
 * the base the other lookups fall back on; for downloads and documents, UserDir reads the file
 * under ConfigHome, has UserDirFromDirsFile pick the value and then tests the folder. MakeDirs is
 * the one function that changes the disk.
 */
#include "platform/XdgDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string FromEnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // Relative values are invalid by the XDG rules and ignored.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return fallback;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts as one.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text of a double-quoted value, with backslash escapes undone; empty unless the value
// is one quoted string and nothing but a comment follows it.
std::optional<std::string> Unquoted(std::string_view value) {
    if (value.empty() || value.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t at = 1; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '"') {
            const auto rest = value.substr(at + 1);
            // The "\r" lets files with CRLF line ends through, since std::getline leaves it on the
            // line. A value such as "a"b is rejected.
            const auto next = rest.find_first_not_of(" \t\r");
            if (next != std::string_view::npos && rest[next] != '#') {
                return std::nullopt;
            }
            return text;
        }
        // The character after a backslash is appended without the quote test above, so an escaped
        // quote does not end the value.
        if (c == '\\' && at + 1 < value.size()) {
            ++at;
        }
        text += value[at];
    }
    return std::nullopt;
}

std::optional<std::string> WithHomeExpanded(const std::string& path, const std::string& home) {
    constexpr std::string_view kHome = "$HOME";
    if (path.starts_with('/')) {
        return path;
    }
    // The next character has to be a slash or the end, or "$HOMEWORK/x" would be taken for a path
    // in home.
    if (path.starts_with(kHome) && (path.size() == kHome.size() || path[kHome.size()] == '/')) {
        return home + path.substr(kHome.size());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UserDirFromDirsFile(std::string_view text, std::string_view key,
                                               const std::string& home) {
    std::optional<std::string> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::string_view rest = line;
        // On a blank line the search gives npos; std::min turns that into the line's size, since
        // removing more than the view holds is undefined.
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        if (!rest.starts_with(key) || rest.substr(key.size(), 1) != "=") {
            continue;
        }
        // Later lines win, as when the shell reads the file.
        if (const auto value = Unquoted(rest.substr(key.size() + 1))) {
            // A well-quoted value that is neither absolute nor under $HOME empties an earlier
            // result, while a badly quoted line leaves it alone.
            found = WithHomeExpanded(*value, home);
        }
    }
    return found;
}

namespace {

// One of the user's folders: named by the user-dirs.dirs file (or the variable of the key when
// the file names none) while it is a folder, else the usual one in home, else home.
std::string UserDir(const char* key, const char* usual) {
    const std::string home = HomeDir();
    std::ifstream file(ConfigHome() + "/user-dirs.dirs", std::ios::binary);
    std::ostringstream text;
    // If the file cannot be opened, nothing is inserted and the text stays empty, which leads on
    // to the variable.
    text << file.rdbuf();
    auto named = UserDirFromDirsFile(text.str(), key, home);
    // A file entry that names a missing folder does not bring the variable into play; the usual
    // folder is tried next.
    if (!named) {
        if (const char* variable = std::getenv(key)) {
            named = WithHomeExpanded(variable, home);
        }
    }
    if (named && IsDirectory(*named)) {
        return *named;
    }
    if (const std::string folder = home + "/" + usual; IsDirectory(folder)) {
        return folder;
    }
    return home;
}

}  // namespace

std::string DownloadDir() {
    return UserDir("XDG_DOWNLOAD_DIR", "Downloads");
}

std::string DocumentsDir() {
    return UserDir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string HomeDir() {
    // An empty HOME counts as unset. Unlike the XDG variables, a relative one is accepted.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::string ConfigHome() {
    return FromEnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config");
}
std::string DataHome() {
    return FromEnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share");
}
std::string CacheHome() {
    return FromEnvOr("XDG_CACHE_HOME", HomeDir() + "/.cache");
}

std::string ProfileDir(const std::string& base) {
    return base + "/Zentrop";
}

bool MakeDirs(const std::string& path, unsigned mode) {
    // Starting at 1 skips the leading slash: "/a/b" makes "/a", then "/a/b" when the search gives
    // npos and the prefix is the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // EEXIST also covers a plain file of that name, so the last component is checked with stat
        // below. Directories that already exist keep their mode.
        if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform
