#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SessionFile.h"
#include "platform/UniqueFd.h"

namespace platform {

// An orphan's file taken by this process for restoring. It stays on disk, locked so that no
// other start takes it while this process lives, until its pages are safe in the file of
// the window that restored them; a crash before that leaves it to be offered again.
struct ClaimedFile {
    std::string path;
    UniqueFd lock;
};

// The session file of one main window. The caller hands over the window's pages whenever
// they change; a thread of the store's own writes them, so a slow disk (fsync) never holds up
// the caller. Writes come at most once per interval: the first change at once, later ones
// together when the interval is over.
class SessionStore {
  public:
    // Told on the store's own thread whenever its writes start to fail (false) and when one
    // succeeds again (true).
    using OutcomeWatch = std::function<void(bool written)>;

    struct Options {
        std::string dir = SessionsDir();
        std::chrono::milliseconds interval{1000};
        OutcomeWatch onOutcome;
    };

    SessionStore();
    explicit SessionStore(Options options);
    // Writes what is still pending and keeps the file: an ending without a clean close.
    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // The window's pages now; the owner is filled in by the store. Never waits for the disk.
    void Update(Session session);
    // Writes the latest pages without waiting for the interval (a tab opened or closed). Does
    // not wait for the write either.
    void FlushNow();
    // The claimed files go once the pages handed over by the last Update are in the file:
    // a write of them, or of later pages, has succeeded. Until then they stay, and if none
    // ever does they are let go for the next start to offer.
    void RemoveOnceWritten(std::vector<ClaimedFile> files);
    // The window closed as the user asked: pending pages are dropped, the file is removed and
    // nothing is written any more; so are the claimed files. Waits for a write under way.
    void RemoveOnCleanClose();

    const std::string& Path() const { return path_; }
    // How many times the file has been written.
    std::size_t Writes() const;

  private:
    struct Waiting {
        std::size_t update = 0;
        std::vector<ClaimedFile> files;
    };

    void Run();
    bool Write(const Session& session);
    // Under the lock, after a successful write of the pages of that update: the claimed
    // files that may go now.
    std::vector<ClaimedFile> Written(std::size_t update);
    void Outcome(bool written);

    const std::string path_;
    const std::chrono::milliseconds interval_;
    const SessionOwner owner_;
    const OutcomeWatch onOutcome_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Session> pending_;
    // Updates so far, the one pending_ holds, and the last one written.
    std::size_t updates_ = 0;
    std::size_t pendingUpdate_ = 0;
    std::size_t writtenUpdate_ = 0;
    std::vector<Waiting> waiting_;
    bool failing_ = false;
    bool urgent_ = false;
    bool stopping_ = false;
    bool removed_ = false;
    std::size_t writes_ = 0;
    std::thread writer_;
};

// A session file whose owner process is gone, with its pages.
struct Orphan {
    std::string path;
    Session session;
};

// The session files in dir whose owner is no longer running (this process's own files are
// never among them), oldest first. Damaged files met on the way are set aside. Reads files:
// call it where a slow disk cannot hold up the first page. A file another running start has
// claimed is no orphan.
std::vector<Orphan> FindOrphans(const std::string& dir = SessionsDir());
// Removes the orphans' files: the user declined to restore them. A file another start has
// claimed meanwhile stays.
void Discard(const std::vector<Orphan>& orphans);

// The pages of claimed orphans, and their files, held until the pages are safe elsewhere.
struct ClaimedOrphans {
    Session session;
    std::vector<ClaimedFile> files;
};
// Takes the orphans' pages for restoring and their files for this process; an orphan that
// another start has claimed meanwhile is left out. The pages come in order, at most
// kMaxSessionPages, the newest orphan's active page active; closed pages are joined likewise.
ClaimedOrphans Claim(const std::vector<Orphan>& orphans);
// Removes claimed files whose pages are safe elsewhere.
void RemoveClaimed(std::vector<ClaimedFile> files);
// How many pages a restore of these orphans would open.
std::size_t PageCount(const std::vector<Orphan>& orphans);

}  // namespace platform
