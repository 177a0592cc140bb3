#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;

namespace platform {

struct UrlHistoryOptions {
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // The time of visits and typing; the system clock when empty.
    Clock clock;
    // Beyond this many addresses the oldest are dropped, only-visited ones first.
    std::size_t maxEntries = 20000;
};

// The addresses the user typed into the address box and the pages visited, kept in one small
// SQLite database so the address box can suggest them. Writes are single transactions in WAL
// mode, so a process killed mid-write leaves the file consistent. A file that is not a sound
// database is renamed to "<path>.corrupt-<time>" and a fresh one takes its place.
//
// No call waits for another process's lock. A write is made at once when the database is free
// and nothing is waiting before it; otherwise it waits, in order, for a writer thread that
// retries with growing pauses (the oldest are dropped beyond a few thousand waiting). A file
// locked when the history is opened is opened by that thread as soon as it can be; until then
// writes wait and suggestions are empty. A read that finds the database busy gives the
// suggestions found so far. Writes still waiting when the history is closed get one more
// second.
//
// Suggestions are ordered by:
//   1. typed addresses before addresses that were only visited;
//   2. frecency = (visits + times typed) x recency weight, where the weight of the last use is
//      100 within 4 days, 70 within 14, 50 within 31, 30 within 90 and 10 beyond;
//   3. the more recent last use, then the address itself.
// Typed text matches an address when it is a prefix of the address without its scheme, with or
// without a leading "www.", or, when the text carries a scheme ("http:", "https://www.ex"), of
// the whole address, again with or without "www.". Scheme and host match case-insensitively.
//
// Start pages, blank pages, data: and javascript: URLs, overlong addresses (8 KiB) and text
// that is not UTF-8 or holds control characters are never stored.
class UrlHistory {
  public:
    struct Suggestion {
        std::string url;
        std::string title;
        bool typed = false;
    };

    // Null only when not even a fresh database can be made at the path.
    static std::unique_ptr<UrlHistory> Open(const std::string& path,
                                            UrlHistoryOptions options = {});
    // $XDG_DATA_HOME/Zentrop/Tabrino/history.sqlite
    static std::string DefaultPath();

    ~UrlHistory();
    UrlHistory(const UrlHistory&) = delete;
    UrlHistory& operator=(const UrlHistory&) = delete;

    // True for addresses that are kept; false for the ones listed above.
    static bool Storable(const std::string& url);

    void AddTyped(const std::string& url);
    // A title that is empty leaves the one already known.
    void AddVisit(const std::string& url, const std::string& title);
    // Only for an address already in the history.
    void SetTitle(const std::string& url, const std::string& title);

    std::vector<Suggestion> Suggest(const std::string& typed, std::size_t limit);
    // The addresses the user typed, the most recently used first; at most limit of them.
    std::vector<std::string> TypedAddresses(std::size_t limit);

    struct Visited {
        std::string url;
        std::string title;
        std::int64_t lastVisit = 0;  // seconds since the epoch
    };
    // Every address visited in the history file at the path, the latest visit first. Read on a
    // connection of its own, so that it runs on any thread without holding up the writes and
    // suggestions of the history; empty when the file cannot be read.
    static std::vector<Visited> ReadVisited(const std::string& path);
    const std::string& Path() const { return path_; }
    // Forgets the addresses with their visits and typing, also from the suggestions.
    void Remove(const std::vector<std::string>& urls);

    // Forgets everything, waiting writes included, and wipes it from the file; true when it is
    // gone. While another process holds the lock it is done by the writer thread, later.
    bool Clear();

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    using Connection = std::unique_ptr<sqlite3, Closer>;
    // Lets Open make the object through make_unique while nobody else can.
    struct Token {};

  public:
    // A null connection is made by the writer thread when the file's lock allows.
    UrlHistory(Token, std::string path, UrlHistoryOptions options, Connection db);

  private:
    struct Change {
        enum class Kind { Typed, Visit, Title, Remove, Clear };
        Kind kind;
        std::string url;
        std::string title;
        std::int64_t when = 0;
    };

    // A connection to a sound database at the path: the existing one, else a fresh one after
    // the damaged file was set aside. Null when neither works; *locked tells whether only
    // another process's lock was in the way.
    static Connection Connect(const std::string& path, std::int64_t now, bool* locked);
    // Closes a damaged database leaving its file and log as they are, to be set aside.
    static void CloseAsItIs(Connection& db);
    std::int64_t Now() const;

    // Makes the change now, or queues it behind the ones already waiting.
    void Submit(Change change);
    // The writer thread: opens a locked file, makes the waiting changes, retries when busy.
    void WriteWaiting();
    // With mutex_ held, from here on. A result code of SQLite.
    int Apply(const Change& change);
    int Write(const Change& change);
    int Wipe();
    // Drops the oldest rows beyond the bound, inside the caller's transaction.
    int Prune();
    void Reconnect(std::int64_t now);
    // When a result code reports damage: set the file aside and start afresh.
    void RecoverFrom(int result, std::int64_t now);

    std::string path_;
    UrlHistoryOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Connection db_;
    std::size_t rows_ = 0;
    std::deque<Change> waiting_;
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace platform
