#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SessionFile.h"

namespace platform {

// The session file of one main window. The caller hands over the window's pages whenever
// they change; a thread of the store's own writes them, so a slow disk (fsync) never holds up
// the caller. Writes come at most once per interval: the first change at once, later ones
// together when the interval is over.
class SessionStore {
  public:
    struct Options {
        std::string dir = SessionsDir();
        std::chrono::milliseconds interval{1000};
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
    // The window closed as the user asked: pending pages are dropped, the file is removed and
    // nothing is written any more. Waits for a write under way.
    void RemoveOnCleanClose();

    const std::string& Path() const { return path_; }
    // How many times the file has been written.
    std::size_t Writes() const;

  private:
    void Run();
    void Write(const Session& session);

    const std::string path_;
    const std::chrono::milliseconds interval_;
    const SessionOwner owner_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Session> pending_;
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
// call it where a slow disk cannot hold up the first page.
std::vector<Orphan> FindOrphans(const std::string& dir = SessionsDir());
// Removes the orphans' files: the user declined to restore them.
void Discard(const std::vector<Orphan>& orphans);
// Takes the orphans' pages for restoring and removes their files; an orphan that another
// start has claimed meanwhile is left out. The pages come in order, at most
// kMaxSessionPages, the newest orphan's active page active; closed pages are joined likewise.
Session Claim(const std::vector<Orphan>& orphans);
// How many pages a restore of these orphans would open.
std::size_t PageCount(const std::vector<Orphan>& orphans);

}  // namespace platform
