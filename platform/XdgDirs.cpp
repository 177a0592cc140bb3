#include "platform/XdgDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace

std::string HomeDir() {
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
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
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
