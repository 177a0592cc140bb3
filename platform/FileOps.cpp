#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/UniqueFd.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

// The errors with which a file system says it does not do the no-replace rename at all.
bool RefusesTheFlag(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The errors with which a file system says it has no hard links.
bool RefusesLinks(int error) {
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Takes `to` with an empty stand-in made exclusively, then renames over it: the rename can
// only replace what was made here a moment before. A folder replaces an empty folder, a file
// an empty file.
MoveResult MoveOverStandIn(const std::string& from, const std::string& to, bool folder) {
    if (folder) {
        if (mkdir(to.c_str(), 0700) != 0) {
            return errno == EEXIST ? MoveResult::Exists : MoveResult::Failed;
        }
    } else {
        const UniqueFd made(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!made) {
            return errno == EEXIST ? MoveResult::Exists : MoveResult::Failed;
        }
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        return MoveResult::Moved;
    }
    if (folder) {
        rmdir(to.c_str());
    } else {
        unlink(to.c_str());
    }
    return MoveResult::Failed;
}

MoveResult MoveWithoutTheFlag(const std::string& from, const std::string& to) {
    struct stat info {};
    if (lstat(from.c_str(), &info) != 0) {
        return MoveResult::Failed;
    }
    if (S_ISDIR(info.st_mode)) {
        return MoveOverStandIn(from, to, true);
    }
    // A hard link fails on an existing name, which is what the flag would have done.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::Exists;
    }
    return RefusesLinks(errno) ? MoveOverStandIn(from, to, false) : MoveResult::Failed;
}

// Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// ".<name>.XXXXXX", the name cut so that the whole fits in a file name.
std::string TemporaryPattern(const std::string& path) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    const std::string name = NameOf(path);
    // With a NAME_MAX of 255, up to 247 bytes of the name are kept: 1 for the leading dot and 7
    // for the suffix fill the rest.
    const std::string_view kept = Utf8Prefix(name, NAME_MAX - 1 - kSuffix.size());
    const std::size_t slash = path.rfind('/');
    // The folder is the target's own, because rename works only within one file system.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + "." + std::string(kept) + std::string(kSuffix);
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

WriteResult MoveIntoPlace(const std::string& from, const std::string& to, Replace replace) {
    switch (replace) {
        case Replace::Never:
            switch (MoveNoReplace(from, to)) {
                case MoveResult::Moved:
                    return WriteResult::Written;
                case MoveResult::Exists:
                    return WriteResult::Exists;
                case MoveResult::Failed:
                    return WriteResult::Failed;
            }
            return WriteResult::Failed;
        case Replace::NotALink:
            // Checked beforehand because rename would replace the link itself, not write to what
            // it points at.
            if (IsLink(to)) {
                return WriteResult::Failed;
            }
            break;
        case Replace::Anything:
            break;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? WriteResult::Written : WriteResult::Failed;
}

// The stamp is 15 characters in UTC, largest unit first, so sorting names by text also sorts them
// by time.
std::string UtcStamp(std::time_t now) {
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &parts);
    return text.data();
}

// Gives the file a second name, or moves it there, never over another file.
MoveResult NameAside(const std::string& path, const std::string& target, Aside how) {
    if (how == Aside::SecondName) {
        if (link(path.c_str(), target.c_str()) == 0) {
            return MoveResult::Moved;
        }
        if (errno == EEXIST) {
            return MoveResult::Exists;
        }
        if (errno == ENOENT) {
            return MoveResult::Failed;
        }
    }
    // Where the file system has no second names the file is moved instead.
    return MoveNoReplace(path, target);
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // One write may take only part of the bytes, hence the loop. A count of 0 is treated as
        // failure, as retrying it could go on forever.
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
    const UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        fsync(fd.Get());
    }
}

// A dangling link counts as taken, since lstat does not follow it. So does a name that cannot be
// examined, say for lack of permission: only ENOENT proves it free.
bool NameIsTaken(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Follows links, so a dangling one gives false here although NameIsTaken gives true for it.
bool PathLeadsSomewhere(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

MoveResult MoveNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::Exists;
    }
    return RefusesTheFlag(errno) ? MoveWithoutTheFlag(from, to) : MoveResult::Failed;
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                                Replace replace, Sync sync) {
    std::string temporary = TemporaryPattern(path);
    // mkostemp writes the chosen characters over the X's in place, so from here on `temporary` is
    // the real file name.
    UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return WriteResult::Failed;
    }
    flock(fd.Get(), LOCK_EX);
    // mkostemp creates the file with mode 0600, and fchmod sets the wanted mode without the umask.
    // The sync comes before the rename, lest a crash leave the final name on a file whose bytes
    // never reached the disk.
    const bool written = fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) &&
                         (sync == Sync::ByCaller || fsync(fd.Get()) == 0);
    // A network file system may tell of a failed write only when the file is closed.
    const bool closed = close(fd.Release()) == 0;
    const WriteResult result =
        written && closed ? MoveIntoPlace(temporary, path, replace) : WriteResult::Failed;
    if (result != WriteResult::Written) {
        unlink(temporary.c_str());
    } else if (sync == Sync::Now) {
        // The rename is an entry in the folder, which needs its own sync to outlast a crash. A
        // failure here does not change the result.
        SyncDirectory(DirectoryOf(path));
    }
    return result;
}

// Tries the plain stamped name, then "-1" to "-999" while names are taken. Returns the name used,
// an empty string if the file is already gone, and nullopt if the move fails otherwise or all 1000
// names are taken.
std::optional<std::string> SetAside(const std::string& path, std::string_view label,
                                    std::time_t now, Aside how) {
    constexpr int kCopies = 1000;
    const std::string base = path + "." + std::string(label) + "-" + UtcStamp(now);
    for (int copy = 0; copy < kCopies; ++copy) {
        const std::string target = copy == 0 ? base : base + "-" + std::to_string(copy);
        switch (NameAside(path, target, how)) {
            case MoveResult::Moved:
                return target;
            case MoveResult::Exists:
                continue;
            case MoveResult::Failed:
                if (!NameIsTaken(path)) {
                    return std::string();
                }
                return std::nullopt;
        }
    }
    return std::nullopt;
}

FileRead ReadBounded(const std::string& path, const ReadLimits& limits) {
    return ReadBoundedAt(AT_FDCWD, path.c_str(), limits);
}

FileRead ReadBoundedAt(int folderFd, const char* name, const ReadLimits& limits) {
    // O_NOFOLLOW concerns only the last component of the name; links in the folders before it are
    // still followed.
    const int noFollow = limits.followLinks ? 0 : O_NOFOLLOW;
    const UniqueFd fd(
        openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow));
    if (!fd) {
        if (errno == ENOENT) {
            return {ReadState::Missing, {}};
        }
        // Under O_NOFOLLOW, ELOOP is how open reports a link; when links are followed it means too
        // many of them, so the name is merely unreadable.
        return {errno == ELOOP && !limits.followLinks ? ReadState::NotAFile : ReadState::Unreadable,
                {}};
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) {
        return {ReadState::Unreadable, {}};
    }
    if (!S_ISREG(info.st_mode)) {
        return {ReadState::NotAFile, {}};
    }
    const auto told = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (told > limits.bytes && !limits.cutAtLimit) {
        return {ReadState::TooLarge, {}};
    }
    // Sized by what the file says it holds, one byte more to see its end, grown should it
    // have grown since; never past one byte over the limit.
    const std::size_t room = limits.bytes + (limits.cutAtLimit ? 0 : 1);
    // With a limit of 100 and no cutting, room is 101: a 40-byte file gets a 41-byte buffer, and
    // the spare byte lets the next read return 0 without growing it. Should the file grow, the
    // buffer goes to 82, then 101, and a 101st byte means TooLarge. With cutting, room is 100 and
    // reading stops there.
    std::string bytes(std::min(told + 1, room), '\0');
    std::size_t filled = 0;
    while (filled < room) {
        if (filled == bytes.size()) {
            bytes.resize(std::min(bytes.size() * 2, room));
        }
        const ssize_t got = read(fd.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {ReadState::Unreadable, {}};
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > limits.bytes) {
        return {ReadState::TooLarge, {}};
    }
    bytes.resize(filled);
    return {ReadState::Read, std::move(bytes)};
}

}  // namespace platform
