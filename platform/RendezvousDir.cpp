/*
 * Chooses the directory that holds a user's window sockets, and names, lists and removes the
 * sockets in it. RendezvousDirectory picks a place, creates it and returns it only if it passes
 * the privacy check. SocketName and PidFromSocketName are the two directions of one file name
 * format, and ListSockets uses the second to pick out one class's sockets. The device and inode it
 * records let RemoveStaleSocket recognise the same file later. Nothing is cached, so each call
 * looks at the file system afresh.
 */
#include "platform/RendezvousDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "platform/XdgDirs.h"

namespace platform {
namespace {

constexpr std::string_view kSocketSuffix = ".sock";

// A base others cannot rearrange under us: ours or root's, and if others may write to it,
// sticky so they cannot rename or remove what is ours.
bool IsSafeBase(const std::string& path) {
    struct stat info {};
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || access(path.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    const bool ownerTrusted = info.st_uid == getuid() || info.st_uid == 0;
    // Group write counts too: mode 0775 fails without the sticky bit, while a root-owned 1777
    // passes.
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return ownerTrusted && (!othersMayWrite || (info.st_mode & S_ISVTX) != 0);
}

bool IsPrivateDirectory(const std::string& path) {
    struct stat info {};
    // lstat makes a symbolic link fail here, even one to a private directory. Mode 0700 passes;
    // 0750 does not.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0 && (info.st_mode & S_IRWXU) == S_IRWXU;
}

std::optional<std::string> ChosenDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && IsSafeBase(runtime)) {
        return std::string(runtime) + "/tabrino";
    }
    // Under the user's own cache, where no other user can make the directory first, as one
    // could with a name in /tmp.
    const std::string cache = CacheHome();
    const std::string ours = cache + "/tabrino";
    if (!MakeDirs(cache) || !IsSafeBase(cache)) {
        return std::nullopt;
    }
    // The result is ignored because the directory usually exists already; the check that follows
    // decides.
    mkdir(ours.c_str(), 0700);
    if (!IsSafeBase(ours)) {
        return std::nullopt;
    }
    // The extra level lets the cache directory itself have a looser mode such as 0755, while the
    // sockets' own directory must be 0700.
    return ours + "/run";
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<std::string> RendezvousDirectory() {
    const auto directory = ChosenDirectory();
    if (!directory) {
        return std::nullopt;
    }
    // An existing entry is never changed here, only checked.
    mkdir(directory->c_str(), 0700);
    if (!IsPrivateDirectory(*directory)) {
        return std::nullopt;
    }
    return directory;
}

}  // namespace platform

namespace platform::rendezvous {

// Leaving out '-', '.' and '/' keeps the class distinct from the separators in a socket name and
// the name within its directory.
bool IsValidClassName(std::string_view windowClass) {
    return !windowClass.empty() && std::all_of(windowClass.begin(), windowClass.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string SocketName(std::string_view windowClass, pid_t pid, unsigned serial) {
    return std::string(windowClass) + "-" + std::to_string(pid) + "-" + std::to_string(serial) +
           std::string(kSocketSuffix);
}

std::optional<pid_t> PidFromSocketName(std::string_view windowClass, std::string_view name) {
    if (!name.starts_with(windowClass) || !name.ends_with(kSocketSuffix)) {
        return std::nullopt;
    }
    // What is left must be "-<pid>-<serial>".
    const std::string_view middle =
        name.substr(windowClass.size(), name.size() - windowClass.size() - kSocketSuffix.size());
    const char* const end = middle.data() + middle.size();
    // The shortest possible middle is four characters, such as "-1-0".
    if (middle.size() < 4 || middle[0] != '-') {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto [afterPid, pidError] = std::from_chars(middle.data() + 1, end, pid);
    // from_chars accepts a minus sign for the signed pid, so "-5" parses and is dropped by the
    // range test; a number too large gives an error.
    if (pidError != std::errc{} || pid <= 0 || afterPid == end || *afterPid != '-') {
        return std::nullopt;
    }
    unsigned serial = 0;
    const auto [afterSerial, serialError] = std::from_chars(afterPid + 1, end, serial);
    if (serialError != std::errc{} || afterSerial != end) {
        return std::nullopt;
    }
    return pid;
}

std::vector<SocketEntry> ListSockets(const std::string& directory, std::string_view windowClass) {
    std::vector<SocketEntry> entries;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir) {
        return entries;
    }
    while (const dirent* item = readdir(dir.get())) {
        const std::string_view name = item->d_name;
        const auto pid = PidFromSocketName(windowClass, name);
        struct stat info {};
        // Links are not followed, so a link to a socket is not listed.
        if (pid && fstatat(dirfd(dir.get()), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISSOCK(info.st_mode)) {
            entries.push_back({std::string(name), *pid, info.st_dev, info.st_ino});
        }
    }
    // The order is by text, not number: "A-10-1.sock" comes before "A-9-1.sock".
    std::sort(entries.begin(), entries.end(),
              [](const SocketEntry& a, const SocketEntry& b) { return a.name < b.name; });
    return entries;
}

void RemoveStaleSocket(const std::string& directory, const SocketEntry& entry) {
    const std::string path = directory + "/" + entry.name;
    struct stat info {};
    // A different file may have taken the name since the listing; a mismatch leaves it alone.
    if (lstat(path.c_str(), &info) == 0 && info.st_dev == entry.device &&
        info.st_ino == entry.inode) {
        unlink(path.c_str());
    }
}

}  // namespace platform::rendezvous
