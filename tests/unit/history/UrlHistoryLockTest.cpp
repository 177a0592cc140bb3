/*
 * Checks that a history keeps working while another SQLite connection holds the database's lock.
 * LockHolder takes the lock on a connection of its own, the test calls the history meanwhile, and
 * the lock is then released. What was asked for under the lock may reach the file later, so the
 * tests poll with EventuallyHolds before they check the outcome.
 */
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "tests/unit/history/HistoryFixture.h"

namespace historytest {
namespace {

// Another process's connection holding the database's write lock until told to let go.
class LockHolder {
  public:
    // The sql must leave a transaction open, since the lock lasts as long as that transaction. A
    // new file is created if there is none.
    LockHolder(const std::string& path, const char* sql) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~LockHolder() { Release(); }

    // May be called twice: the null pointer makes the destructor's call do nothing after an
    // explicit release. The rollback also undoes the table that the sql created.
    void Release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            // Closing matters for the exclusive locking mode, in which SQLite keeps the file lock
            // even after the transaction has ended.
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
    bool Holding() const { return db_ != nullptr; }

  private:
    sqlite3* db_ = nullptr;
};

// The usual lock of a writer in WAL mode.
constexpr const char* kWalWriter = "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS holder(x);";

// Waits, in bounded polls, for the writer thread to have written what the test expects.
bool EventuallyHolds(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last look, as the condition may have come true during the final sleep.
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(HistoryTest, WritesUnderAnotherProcesssLockReturnAtOnceAndNoneIsLost) {
    constexpr int kVisits = 300;
    Open();
    history->AddTyped("http://before.example/");
    std::atomic<bool> callsDone = false;
    std::atomic<bool> heldThroughTheCalls = false;
    // The lock is held for seconds; the calls must all be made while it is.
    std::promise<void> taken;
    std::thread holder([&] {
        LockHolder lock(path, kWalWriter);
        taken.set_value();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Holds on until three seconds have passed and the calls are done, whichever comes later.
        while (std::chrono::steady_clock::now() < until || !callsDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        heldThroughTheCalls = lock.Holding();
    });
    // No write may start before the lock is really held.
    taken.get_future().wait();
    for (int visit = 0; visit < kVisits; ++visit) {
        const std::string url = "http://lock.example/" + std::to_string(visit);
        history->AddVisit(url, "Visit " + std::to_string(visit));
        // Visits 0, 10, 20 and so on up to 290 are also typed and retitled, 30 addresses in all.
        if (visit % 10 == 0) {
            history->AddTyped(url);
            history->SetTitle(url, "Titled " + std::to_string(visit));
        }
        // Reads must work under the lock too. How many visits show by now is left open; only the
        // limit of 100 is certain.
        EXPECT_LE(Urls("lock.example").size(), 100u);
    }
    // Must come before the join, because the holder's loop waits for it.
    callsDone = true;
    holder.join();
    EXPECT_TRUE(heldThroughTheCalls);

    ASSERT_TRUE(EventuallyHolds([&] { return Urls("lock.example", 1000).size() == kVisits; }));
    // The text matches visit 20 and also 200 to 209. Both 20 and 200 were typed, and the exact
    // address must lead.
    const auto suggestions = history->Suggest("lock.example/20", 10);
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(suggestions.front().url, "http://lock.example/20");
    EXPECT_EQ(suggestions.front().title, "Titled 20");
    EXPECT_TRUE(suggestions.front().typed);
    EXPECT_EQ(Urls("before.example"), std::vector<std::string>{"http://before.example/"});
}

struct HeldAtOpen {
    const char* name;
    bool existing;  // a history made earlier, else a new file
    const char* sql;
};

TEST_F(HistoryTest, AFileLockedAtOpenIsOpenedOnceTheLockGoes) {
    for (const auto& [name, existing, sql] :
         {HeldAtOpen{"WAL writer", true, kWalWriter},
          HeldAtOpen{"exclusive on a new file", false, "BEGIN EXCLUSIVE"},
          HeldAtOpen{
              "exclusive mode on a new file", false,
              "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE holder(x);"}}) {
        SCOPED_TRACE(name);
        // Each round starts from an empty directory, so no file of the round before has a say.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (existing) {
            Open();
            history->AddVisit("http://earlier.example/", "");
            history.reset();
        }
        LockHolder lock(path, sql);
        Open();
        history->AddTyped("http://typed.example/");
        // A locked file must not be mistaken for a damaged one and renamed away.
        EXPECT_TRUE(SetAsideFiles().empty());
        lock.Release();

        ASSERT_TRUE(EventuallyHolds([&] { return Urls("typed.example").size() == 1; }));
        EXPECT_EQ(Urls("earlier.example").size(), existing ? 1u : 0u);
        history->AddVisit("http://after.example/", "");
        EXPECT_EQ(Urls("after.example"), std::vector<std::string>{"http://after.example/"});
        EXPECT_TRUE(SetAsideFiles().empty());
        history.reset();
    }
}

TEST_F(HistoryTest, AClearUnderALockForgetsEverythingOnceTheLockGoes) {
    Open();
    history->AddTyped("http://old.example/");
    LockHolder lock(path, kWalWriter);
    history->AddVisit("http://waiting.example/", "");
    // False says that the clearing is not done yet, but it stays pending and takes effect after
    // the release.
    EXPECT_FALSE(history->Clear());
    lock.Release();
    ASSERT_TRUE(EventuallyHolds([&] { return Urls("old.example").empty(); }));
    // The visit made before the clear must not turn up after it, though it too was waiting for the
    // lock.
    EXPECT_TRUE(Urls("waiting.example").empty());
    history->AddTyped("http://new.example/");
    EXPECT_EQ(Urls("new.example").size(), 1u);
}

}  // namespace
}  // namespace historytest
