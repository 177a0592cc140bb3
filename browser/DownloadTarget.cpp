/*
 * Reserves a place for a download by creating its part file, then moves that file to its final
 * name or removes it. Claim and ClaimReplacing share ClaimFirstFree, whose successful open
 * supplies the first descriptor in ours; Adopt may add more. IsOurs compares a path with those
 * descriptors before a replacing rename or an unlink. A successful Complete, like Abandon, empties
 * ours, so a later Abandon finds nothing of its own to delete.
 */
#include "browser/DownloadTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "browser/DownloadName.h"
#include "platform/FileOps.h"

namespace browser {
namespace {

// Enough numbers for any folder a person keeps; past them the download gives up.
constexpr unsigned kMaxNumber = 10000;

constexpr const char* kPartSuffix = ".part";

}  // namespace

DownloadTarget::DownloadTarget(std::string dir, std::string name, unsigned number, Fd part)
    : dir(std::move(dir)), name(std::move(name)), number(number) {
    // The members are read through this-> because the parameters of the same names have already
    // been moved from.
    finalPath = this->dir + "/" + NumberedName(this->name, number);
    partPath = finalPath + kPartSuffix;
    // Asking the descriptor describes the file just created even if its path has changed since. If
    // fstat fails, partId stays all zeros.
    if (struct stat info{}; fstat(part.Get(), &info) == 0) {
        partId = IdOf(info);
    }
    ours.push_back(std::move(part));
}

DownloadTarget::FileId DownloadTarget::IdOf(const struct stat& info) {
    constexpr long long kNsPerSecond = 1000000000;
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    return {info.st_dev, info.st_ino,
            static_cast<long long>(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec};
}

bool DownloadTarget::IsOurs(const std::string& path) const {
    struct stat there {};
    // lstat looks at the path itself, so a symbolic link there is not ours even when it points to
    // our file.
    if (lstat(path.c_str(), &there) != 0 || !S_ISREG(there.st_mode)) {
        return false;
    }
    for (const auto& fd : ours) {
        struct stat mine {};
        if (fstat(fd.Get(), &mine) == 0 && mine.st_dev == there.st_dev &&
            mine.st_ino == there.st_ino) {
            return true;
        }
    }
    return false;
}

std::optional<DownloadTarget> DownloadTarget::Claim(const std::string& dir, const std::string& name,
                                                    const std::vector<std::string>& partCompanions,
                                                    Refusal* refusal) {
    return ClaimFirstFree(dir, name, partCompanions, false, refusal);
}

std::optional<std::string> DownloadTarget::FreeName(
    const std::string& dir, const std::string& name,
    const std::vector<std::string>& partCompanions) {
    // Both ends are included: the plain name, then " (1)" up to " (10000)". The answer reserves
    // nothing, so another process may take the name before a claim is made.
    for (unsigned n = 0; n <= kMaxNumber; ++n) {
        const std::string candidate = NumberedName(name, n);
        const std::string path = dir + "/" + candidate;
        bool taken = platform::NameIsTaken(path) || platform::NameIsTaken(path + kPartSuffix);
        for (const auto& companion : partCompanions) {
            taken = taken || platform::NameIsTaken(path + kPartSuffix + companion);
        }
        if (!taken) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<DownloadTarget> DownloadTarget::ClaimReplacing(
    const std::string& dir, const std::string& name, const std::vector<std::string>& partCompanions,
    Refusal* refusal) {
    auto target = ClaimFirstFree(dir, name, partCompanions, true, refusal);
    if (target) {
        // The constructor derived finalPath from the number, which may not be 0 here. If
        // "a.pdf.part" was taken, the data go to "a (1).pdf.part", yet finalPath must be "a.pdf"
        // again.
        target->replaces = true;
        target->finalPath = dir + "/" + name;
    }
    return target;
}

std::optional<DownloadTarget> DownloadTarget::ClaimFirstFree(
    const std::string& dir, const std::string& name, const std::vector<std::string>& partCompanions,
    bool replacing, Refusal* refusal) {
    const auto refuse = [refusal](Refusal why) -> std::optional<DownloadTarget> {
        if (refusal != nullptr) {
            *refusal = why;
        }
        return std::nullopt;
    };
    for (unsigned n = 0; n <= kMaxNumber; ++n) {
        const std::string candidate = dir + "/" + NumberedName(name, n);
        const std::string part = candidate + kPartSuffix;
        // The name itself is taken, unless it is the one to be replaced.
        bool taken = !(replacing && n == 0) && platform::NameIsTaken(candidate);
        // The part file itself is not looked up here: the exclusive open below tests and creates
        // it in one step, leaving no gap between the two.
        for (const auto& companion : partCompanions) {
            taken = taken || platform::NameIsTaken(part + companion);
        }
        if (taken) {
            continue;
        }
        const int fd =
            open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Somebody else has this part file, so the next number is tried. Any other error ends
            // the search.
            if (errno == EEXIST) {
                continue;
            }
            return refuse(errno == ENOSPC || errno == EDQUOT ? Refusal::kFull
                                                             : Refusal::kNotWritable);
        }
        return DownloadTarget(dir, name, n, Fd(fd));
    }
    return refuse(Refusal::kNoFreeName);
}

void DownloadTarget::Adopt() {
    // O_NONBLOCK keeps the open from waiting if a pipe stands at this path. When the open fails,
    // partId and ours stay as they were; when it succeeds, earlier descriptors are kept beside the
    // new one.
    Fd part(open(partPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (part) {
        if (struct stat info{}; fstat(part.Get(), &info) == 0) {
            partId = IdOf(info);
        }
        ours.push_back(std::move(part));
    }
}

std::optional<std::string> DownloadTarget::Complete() {
    if (replaces) {
        // A plain rename overwrites its target, so the part path must still be one of our files
        // before it may replace the chosen one.
        if (!IsOurs(partPath)) {
            return std::nullopt;
        }
        if (rename(partPath.c_str(), finalPath.c_str()) != 0) {
            return partPath;
        }
        ours.clear();
        return finalPath;
    }
    // Counting resumes at the claimed number: a download claimed as " (2)" tries " (2)", then "
    // (3)", and never goes back to a lower one.
    for (unsigned n = number; n <= kMaxNumber; ++n) {
        const std::string candidate = dir + "/" + NumberedName(name, n);
        switch (platform::MoveNoReplace(partPath, candidate)) {
            case platform::MoveResult::Moved:
                finalPath = candidate;
                ours.clear();
                return candidate;
            case platform::MoveResult::Exists:
                continue;
            case platform::MoveResult::Failed:
                // The data are still at the part path if something is there; otherwise there is no
                // place to report.
                return platform::NameIsTaken(partPath) ? std::optional(partPath) : std::nullopt;
        }
    }
    return partPath;
}

void DownloadTarget::Abandon() {
    if (IsOurs(partPath)) {
        unlink(partPath.c_str());
    }
    ours.clear();
}

}  // namespace browser
