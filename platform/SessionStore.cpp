#include "platform/SessionStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <tuple>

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
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.path) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.path);
    });
    return files;
}

}  // namespace

SessionStore::SessionStore() : SessionStore(Options{}) {}

SessionStore::SessionStore(Options options)
    : path_(NewFilePath(options.dir)), interval_(options.interval), owner_(ThisProcess()) {
    writer_ = std::thread([this] { Run(); });
}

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
    }
    wake_.notify_one();
}

void SessionStore::FlushNow() {
    {
        const std::lock_guard lock(mutex_);
        urgent_ = pending_.has_value();
    }
    wake_.notify_one();
}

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
        if (lastWrite) {
            // Changes that come meanwhile replace the pending pages, so one write takes them all.
            wake_.wait_until(lock, *lastWrite + interval_, [this] { return urgent_ || stopping_; });
        }
        urgent_ = false;
        if (!pending_) {
            if (stopping_) {
                return;
            }
            continue;
        }
        const Session session = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        Write(session);
        lock.lock();
        lastWrite = std::chrono::steady_clock::now();
        ++writes_;
    }
}

void SessionStore::Write(const Session& session) {
    const bool written = WriteSessionFile(path_, session);
    DiagLog::Write(written ? "session-written" : "session-write-failed", {{"path", path_}},
                   {{"pages", static_cast<long long>(session.pages.size())},
                    {"active", static_cast<long long>(session.active)}});
}

std::vector<Orphan> FindOrphans(const std::string& dir) {
    std::vector<Orphan> orphans;
    for (const auto& file : SessionFilesIn(dir)) {
        auto session = ReadSessionFile(file.path);
        if (session && !IsRunning(session->owner)) {
            orphans.push_back({file.path, std::move(*session)});
        }
    }
    return orphans;
}

void Discard(const std::vector<Orphan>& orphans) {
    for (const auto& orphan : orphans) {
        RemoveSessionFile(orphan.path);
    }
}

Session Claim(const std::vector<Orphan>& orphans) {
    Session merged;
    std::optional<std::size_t> active;
    for (const auto& orphan : orphans) {
        // Of two starts that found the same orphan, only one removes its file.
        if (unlink(orphan.path.c_str()) != 0) {
            continue;
        }
        RemoveSessionFile(orphan.path);
        const auto& session = orphan.session;
        if (!session.pages.empty()) {
            active = merged.pages.size() + session.active;
        }
        merged.pages.insert(merged.pages.end(), session.pages.begin(), session.pages.end());
        merged.closed.insert(merged.closed.end(), session.closed.begin(), session.closed.end());
    }
    merged.active = active.value_or(0);
    return Restorable(std::move(merged));
}

std::size_t PageCount(const std::vector<Orphan>& orphans) {
    std::size_t pages = 0;
    for (const auto& orphan : orphans) {
        pages += orphan.session.pages.size();
    }
    return std::min(pages, kMaxSessionPages);
}

}  // namespace platform
