/*
 * Saves one window's session from a background thread and takes over the session files of
 * processes that have ended. Update leaves the newest session in a single pending slot under the
 * mutex, and the writer thread takes it from there, spacing its writes by the interval. At a
 * start, FindOrphans lists abandoned files, Claim locks them and merges their pages, and
 * RemoveOnceWritten deletes them only after a session handed over by then is on disk. Until that
 * point the old files are the only stored copy of those pages.
 */
#include "platform/SessionStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/DiagLog.h"

namespace platform {
namespace {

std::string NewFilePath(const std::string& dir) {
    std::string path;
    do {
        path = dir + "/" + NewSessionFileName(getpid());
    } while (access(path.c_str(), F_OK) == 0);
    return path;
}

struct Candidate {
    std::string path;
    std::timespec modified{};
};

std::vector<Candidate> SessionFilesIn(const std::string& dir) {
    std::vector<Candidate> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) {
        return files;
    }
    while (const dirent* entry = readdir(listing.get())) {
        struct stat info {};
        if (IsSessionFileName(entry->d_name) &&
            fstatat(dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            files.push_back({dir + "/" + entry->d_name, info.st_mtim});
        }
    }
    // Oldest first, with the path breaking ties so that the order does not depend on the directory
    // listing.
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.path) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.path);
    });
    return files;
}

// The file at path, locked for this process; nothing when another process holds it or the
// path no longer names the file that was locked (a claimer removed it meanwhile).
std::optional<ClaimedFile> Lock(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat locked {};
    struct stat there {};
    // The path is compared after the lock is won, because an earlier holder may have removed the
    // file between the open here and its own release.
    if (!fd || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.Get(), &locked) != 0 ||
        lstat(path.c_str(), &there) != 0 || locked.st_dev != there.st_dev ||
        locked.st_ino != there.st_ino) {
        return std::nullopt;
    }
    // The descriptor travels with the path, since closing it would give up the lock.
    return ClaimedFile{path, std::move(fd)};
}

// Whether a running start holds the file as claimed.
bool IsClaimed(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    // Shared locks do not exclude each other, so two starts probing at once do not take one
    // another for a claimer; only an exclusive lock makes this fail. The probe's lock ends with
    // the descriptor on return.
    return fd && flock(fd.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

SessionStore::SessionStore() : SessionStore(Options{}) {}

SessionStore::SessionStore(Options options)
    : path_(NewFilePath(options.dir)),
      interval_(options.interval),
      owner_(ThisProcess()),
      onOutcome_(std::move(options.onOutcome)) {
    // Started in the body, when all members are initialised, because Run uses them at once.
    writer_ = std::thread([this] { Run(); });
}

// Leaves the file in place. A session still pending is written before the thread ends, without
// waiting out the interval.
SessionStore::~SessionStore() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
}

void SessionStore::Update(Session session) {
    session.owner = owner_;
    {
        const std::lock_guard lock(mutex_);
        if (removed_) {
            return;
        }
        pending_ = std::move(session);
        // The number names this set of pages, so a finished write can tell which updates it
        // covers.
        pendingUpdate_ = ++updates_;
    }
    wake_.notify_one();
}

void SessionStore::RemoveOnceWritten(std::vector<ClaimedFile> files) {
    {
        const std::lock_guard lock(mutex_);
        if (removed_) {
            return;
        }
        // With updates 3 and written 2, the files wait for write 3 or a later one. Before the
        // first update they wait under number 0, which the first successful write satisfies.
        if (updates_ == 0 || writtenUpdate_ < updates_) {
            waiting_.push_back({updates_, std::move(files)});
            return;
        }
    }
    RemoveClaimed(std::move(files));
}

void SessionStore::FlushNow() {
    {
        const std::lock_guard lock(mutex_);
        // Set only when something is pending; otherwise the flag would linger and let a later
        // change skip the interval. The call does not wait for the write.
        urgent_ = pending_.has_value();
    }
    wake_.notify_one();
}

// The order matters: the pending session is dropped and the thread joined before the file is
// removed, or a write under way could put the file back. After the join no writer is left, so the
// waiting files are taken without the lock.
void SessionStore::RemoveOnCleanClose() {
    {
        const std::lock_guard lock(mutex_);
        removed_ = true;
        stopping_ = true;
        pending_.reset();
    }
    wake_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
    RemoveSessionFile(path_);
    for (Waiting& waiting : std::exchange(waiting_, {})) {
        RemoveClaimed(std::move(waiting.files));
    }
}

std::size_t SessionStore::Writes() const {
    const std::lock_guard lock(mutex_);
    return writes_;
}

void SessionStore::Run() {
    std::unique_lock lock(mutex_);
    std::optional<std::chrono::steady_clock::time_point> lastWrite;
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        // The first write goes out at once; later ones wait until the interval has passed since
        // the last attempt ended.
        if (lastWrite) {
            // Changes that come meanwhile replace the pending pages, so one write takes them all.
            wake_.wait_until(lock, *lastWrite + interval_, [this] { return urgent_ || stopping_; });
        }
        urgent_ = false;
        // RemoveOnCleanClose may have emptied the slot during the wait.
        if (!pending_) {
            if (stopping_) {
                return;
            }
            continue;
        }
        // Session and number are taken under one lock, which is then released so that Update never
        // waits for the disk.
        const Session session = std::move(*pending_);
        const std::size_t update = pendingUpdate_;
        pending_.reset();
        lock.unlock();
        const bool written = Write(session);
        Outcome(written);
        // After a failed write the claimed files keep waiting, so the older copies survive until a
        // later write succeeds.
        if (written) {
            lock.lock();
            std::vector<ClaimedFile> safe = Written(update);
            lock.unlock();
            RemoveClaimed(std::move(safe));
        }
        lock.lock();
        lastWrite = std::chrono::steady_clock::now();
        ++writes_;
    }
}

bool SessionStore::Write(const Session& session) {
    const bool written = WriteSessionFile(path_, session);
    DiagLog::Write(written ? "session-written" : "session-write-failed", {{"path", path_}},
                   {{"pages", static_cast<long long>(session.pages.size())},
                    {"active", static_cast<long long>(session.active)}});
    return written;
}

// Called with the mutex held. It only collects the files, and Run deletes them after unlocking. A
// write of update 5 also frees what waited for 3, as newer sessions replace older ones.
std::vector<ClaimedFile> SessionStore::Written(std::size_t update) {
    writtenUpdate_ = update;
    std::vector<ClaimedFile> safe;
    std::erase_if(waiting_, [&](Waiting& waiting) {
        if (waiting.update > update) {
            return false;
        }
        std::move(waiting.files.begin(), waiting.files.end(), std::back_inserter(safe));
        return true;
    });
    return safe;
}

void SessionStore::Outcome(bool written) {
    // Only the writer thread changes it.
    if (std::exchange(failing_, !written) != !written && onOutcome_) {
        onOutcome_(written);
    }
}

std::vector<Orphan> FindOrphans(const std::string& dir) {
    std::vector<Orphan> orphans;
    for (const auto& file : SessionFilesIn(dir)) {
        // Tested before reading, because ReadSessionFile may rename the file.
        if (IsClaimed(file.path)) {
            continue;
        }
        auto session = ReadSessionFile(file.path);
        if (session && !IsRunning(session->owner)) {
            orphans.push_back({file.path, std::move(*session)});
        }
    }
    return orphans;
}

void Discard(const std::vector<Orphan>& orphans) {
    for (const auto& orphan : orphans) {
        // A file claimed by another start is skipped, and the lock is held until the removal is
        // done.
        if (auto held = Lock(orphan.path)) {
            RemoveSessionFile(held->path);
        }
    }
}

ClaimedOrphans Claim(const std::vector<Orphan>& orphans) {
    ClaimedOrphans claimed;
    Session& merged = claimed.session;
    std::optional<std::size_t> active;
    for (const auto& orphan : orphans) {
        // Of two starts that found the same orphan, only one holds its file.
        auto held = Lock(orphan.path);
        if (!held) {
            continue;
        }
        claimed.files.push_back(std::move(*held));
        const auto& session = orphan.session;
        if (!session.pages.empty()) {
            // The last orphan with pages decides. After one with 3 pages, a second whose active
            // index is 1 gives 3 + 1 = 4.
            active = merged.pages.size() + session.active;
        }
        merged.pages.insert(merged.pages.end(), session.pages.begin(), session.pages.end());
        merged.closed.insert(merged.closed.end(), session.closed.begin(), session.closed.end());
    }
    merged.active = active.value_or(0);
    // Together the orphans can exceed the page bounds, so the merged session is cut again and its
    // active index moved to match.
    merged = Restorable(std::move(merged));
    return claimed;
}

// Takes the files by value, so their locks last until every one is deleted.
void RemoveClaimed(std::vector<ClaimedFile> files) {
    for (const ClaimedFile& file : files) {
        RemoveSessionFile(file.path);
    }
}

std::size_t PageCount(const std::vector<Orphan>& orphans) {
    std::size_t pages = 0;
    for (const auto& orphan : orphans) {
        pages += orphan.session.pages.size();
    }
    // Capped like the merged session, so the count does not promise more pages than Claim can
    // return.
    return std::min(pages, kMaxSessionPages);
}

}  // namespace platform
