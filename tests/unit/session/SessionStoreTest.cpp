/*
 * Exercises the store that saves a session in the background, and the functions that take over
 * sessions whose owner has ended. Tests hand updates to a store and poll its write count or file,
 * because writes happen apart from the caller. A forked child supplies an owner that can be ended
 * on demand; other orphans get a made-up owner and a chosen modification time. Taking over has an
 * order: find the orphans, claim them, store the joined session, and remove the claimed files once
 * it is on disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "platform/SessionStore.h"

namespace {

using namespace std::chrono_literals;
using platform::Session;
using platform::SessionStore;
using sessiontest::Eventually;
using sessiontest::ReadAll;
using sessiontest::TempDirTest;
using sessiontest::ThreePages;
using sessiontest::WriteText;

Session OnePage(const std::string& url) {
    Session session;
    session.pages = {{url, "", ""}};
    return session;
}

// Decodes the text itself, because ReadSessionFile would rename a file it cannot read and so
// disturb the store under test.
bool Holds(const std::string& path, const std::string& url) {
    const auto session = platform::DecodeSession(ReadAll(path));
    return session && session->pages.size() == 1 && session->pages[0].url == url;
}

// Compares the pages alone, because the store writes its own owner into the session.
bool Holds3(const std::string& path) {
    const auto session = platform::DecodeSession(ReadAll(path));
    return session && session->pages == ThreePages().pages;
}

// Counts dot files and set-aside files too. The folder must exist, or the iterator throws.
std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class SessionStoreTest : public TempDirTest {
  protected:
    // With the default hour no interval ends during a test, so a second write has to come from
    // FlushNow or destruction.
    SessionStore::Options Options(std::chrono::milliseconds interval = 1h) const {
        return {dir.string(), interval, {}};
    }
};

TEST_F(SessionStoreTest, WritesTheFirstChangeAtOnceAndLaterOnesOncePerInterval) {
    SessionStore store(Options(1h));
    store.Update(OnePage("http://127.0.0.1/first"));
    // The first write has to be over before the loop, or later updates could be merged into it.
    ASSERT_TRUE(Eventually([&] { return store.Writes() == 1; }));
    for (int n = 0; n < 50; ++n) {
        store.Update(OnePage("http://127.0.0.1/" + std::to_string(n)));
    }
    store.FlushNow();
    // Waits for file and counter together, since they need not change at the same moment. The 50
    // updates must cost one write, of the last.
    ASSERT_TRUE(Eventually(
        [&] { return Holds(store.Path(), "http://127.0.0.1/49") && store.Writes() >= 2; }));
    EXPECT_EQ(store.Writes(), 2U);
}

TEST_F(SessionStoreTest, WritesWhatCameDuringTheIntervalWhenItEnds) {
    SessionStore store(Options(20ms));
    store.Update(OnePage("http://127.0.0.1/first"));
    ASSERT_TRUE(Eventually([&] { return store.Writes() == 1; }));
    store.Update(OnePage("http://127.0.0.1/second"));
    // No flush follows, so the end of the interval must bring the write. It may also end between
    // the two updates, so nothing is asked about the second page.
    store.Update(OnePage("http://127.0.0.1/third"));
    EXPECT_TRUE(Eventually([&] { return Holds(store.Path(), "http://127.0.0.1/third"); }));
}

TEST_F(SessionStoreTest, KeepsThePendingPagesWhenDestroyedWithoutACleanClose) {
    std::string path;
    {
        SessionStore store(Options(1h));
        path = store.Path();
        store.Update(OnePage("http://127.0.0.1/first"));
        ASSERT_TRUE(Eventually([&] { return store.Writes() == 1; }));
        store.Update(OnePage("http://127.0.0.1/last"));
    }
    // Checked without waiting, so the destructor has to finish the pending write before it
    // returns.
    EXPECT_TRUE(Holds(path, "http://127.0.0.1/last"));
    const auto session = platform::ReadSessionFile(path);
    ASSERT_TRUE(session.has_value());
    // OnePage leaves the owner at its default, so the store must have filled it in.
    EXPECT_EQ(session->owner, platform::ThisProcess());
}

TEST_F(SessionStoreTest, ACleanCloseRemovesTheFileForGood) {
    SessionStore store(Options(1h));
    store.Update(ThreePages());
    ASSERT_TRUE(Eventually([&] { return store.Writes() == 1; }));
    store.Update(OnePage("http://127.0.0.1/pending"));
    // Drops the update still waiting for the interval and shuts out later ones, so neither the
    // next Update nor the flush may bring the file back.
    store.RemoveOnCleanClose();
    store.Update(OnePage("http://127.0.0.1/after"));
    store.FlushNow();
    EXPECT_EQ(FilesIn(dir), 0U);
    EXPECT_EQ(store.Writes(), 1U);
}

TEST_F(SessionStoreTest, TwoStoresInOneFolderKeepToTheirOwnFiles) {
    SessionStore first(Options());
    SessionStore second(Options());
    // Both stores share one pid, so the rest of the name has to keep them apart.
    ASSERT_NE(first.Path(), second.Path());
    first.Update(OnePage("http://127.0.0.1/first"));
    second.Update(OnePage("http://127.0.0.1/second"));
    ASSERT_TRUE(Eventually([&] { return first.Writes() == 1 && second.Writes() == 1; }));
    EXPECT_TRUE(Holds(first.Path(), "http://127.0.0.1/first"));
    EXPECT_TRUE(Holds(second.Path(), "http://127.0.0.1/second"));
    first.RemoveOnCleanClose();
    EXPECT_FALSE(std::filesystem::exists(first.Path()));
    EXPECT_TRUE(Holds(second.Path(), "http://127.0.0.1/second"));
    // A live window's file is nobody's orphan.
    EXPECT_TRUE(platform::FindOrphans(dir.string()).empty());
}

// A child process that writes a session file under its own identity, then waits until the
// test lets it end.
class Child {
  public:
    // The child blocks on the pipe until the parent closes its end. If pipe fails, both members
    // stay -1, and End and Reap do nothing.
    Child(const std::string& path, const std::string& url) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // A write end left open here would keep the pipe alive after the parent closed its
            // own, and the read below would not return.
            close(fds[1]);
            Session session = OnePage(url);
            // Taken after the fork, so it names the child and not the test process.
            session.owner = platform::ThisProcess();
            const bool written = platform::WriteSessionFile(path, session);
            char byte = 0;
            [[maybe_unused]] const auto got = read(fds[0], &byte, 1);
            // Skips the exit handlers and static destructors the child inherited from the test
            // program.
            _exit(written ? 0 : 1);
        }
        close(fds[0]);
        release_ = fds[1];
    }
    ~Child() {
        // End comes first, as waitpid would otherwise wait for a child still blocked on the pipe.
        End();
        Reap();
    }

    bool Wrote(const std::string& path) const {
        return Eventually([&] { return platform::ReadSessionFile(path).has_value(); });
    }
    void End() {
        if (release_ >= 0) {
            close(release_);
            // Lets the destructor call End again without closing a descriptor number that may have
            // been reused.
            release_ = -1;
        }
    }
    // Ended but not reaped: the pid and its start time are still there.
    bool IsZombie() const {
        return Eventually([&] {
            std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            // The state letter follows the name in parentheses, as in 4242 (name) Z 1.
            return text.find(") Z ") != std::string::npos;
        });
    }
    void Reap() {
        // Also keeps a failed fork's -1 from waitpid, where it would mean any child.
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
};

std::vector<std::string> PathsOf(const std::vector<platform::Orphan>& orphans) {
    std::vector<std::string> paths;
    for (const auto& orphan : orphans) {
        paths.push_back(orphan.path);
    }
    return paths;
}

using OrphanTest = SessionStoreTest;

TEST_F(OrphanTest, AFileIsAnOrphanOnlyOnceItsOwnerHasEnded) {
    // The 1 is not the child's pid: the owner stored in the file decides, not the number in its
    // name.
    const std::string path = PathOf(platform::NewSessionFileName(1));
    Child child(path, "http://127.0.0.1/child");
    ASSERT_TRUE(child.Wrote(path));
    EXPECT_TRUE(platform::FindOrphans(dir.string()).empty());

    child.End();
    ASSERT_TRUE(child.IsZombie());
    EXPECT_EQ(PathsOf(platform::FindOrphans(dir.string())), std::vector<std::string>{path});
    child.Reap();
    const auto orphans = platform::FindOrphans(dir.string());
    ASSERT_EQ(orphans.size(), 1U);
    EXPECT_EQ(orphans[0].session.pages[0].url, "http://127.0.0.1/child");
}

TEST_F(OrphanTest, AReusedPidIsNotTakenForTheOwner) {
    const auto self = platform::ThisProcess();
    struct Case {
        const char* name;
        platform::SessionOwner owner;
    };
    // Each owner differs from this running process in one field, so a matching pid alone must not
    // protect the file.
    const std::vector<Case> cases = {
        {"StartedLater", {self.pid, self.startTime + 1, self.bootId}},
        {"AnotherBoot", {self.pid, self.startTime, "0000-1111"}},
    };
    for (const auto& [name, owner] : cases) {
        Session session = ThreePages();
        session.owner = owner;
        const std::string path = PathOf(platform::NewSessionFileName(self.pid));
        ASSERT_TRUE(platform::WriteSessionFile(path, session));
        EXPECT_EQ(PathsOf(platform::FindOrphans(dir.string())), std::vector<std::string>{path})
            << name;
        std::filesystem::remove(path);
    }
}

TEST_F(OrphanTest, DamagedFilesAreSetAsideAndOtherFilesLeftAlone) {
    WriteText(PathOf("7-0123456789abcdef.session"), "tabrino-session 1\nowner\t7");
    WriteText(PathOf("notes.txt"), "not a session");
    EXPECT_TRUE(platform::FindOrphans(dir.string()).empty());
    EXPECT_TRUE(std::filesystem::exists(PathOf("notes.txt")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("7-0123456789abcdef.session")));
    // The two entries are the notes and the damaged session under its set-aside name.
    EXPECT_EQ(FilesIn(dir), 2U);
    EXPECT_TRUE(platform::FindOrphans(dir.string() + "/missing").empty());
}

// The boot id must be hex to be readable, which dead is, but it matches no running process.
// Setting the time by hand keeps the order of orphans independent of how fast they are written. A
// failed ASSERT leaves this helper, not the calling test.
void WriteOrphan(const std::string& path, Session session, std::time_t modified) {
    session.owner = {1, 1, "dead"};
    ASSERT_TRUE(platform::WriteSessionFile(path, session));
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(OrphanTest, ClaimJoinsOrphansOldestFirstWithTheNewestActivePageActive) {
    Session older = ThreePages(0);
    older.closed = {{"http://127.0.0.1/closed-old", "", ""}};
    Session newer;
    newer.pages = {{"http://127.0.0.1/n0", "", ""}, {"http://127.0.0.1/n1", "", ""}};
    newer.active = 1;
    newer.closed = {{"http://127.0.0.1/closed-new", "", ""}};
    // The names sort opposite to the times, so ordering by name would fail the checks below.
    WriteOrphan(PathOf("9-ffffffffffffffff.session"), older, 1000);
    WriteOrphan(PathOf("8-0000000000000000.session"), newer, 2000);
    // Left by a write that a crash cut short.
    WriteText(PathOf(".8-0000000000000000.session.Xy12Zw"), "tabrino-ses");

    const auto orphans = platform::FindOrphans(dir.string());
    ASSERT_EQ(orphans.size(), 2U);
    EXPECT_EQ(platform::PageCount(orphans), 5U);
    auto claimed = platform::Claim(orphans);
    const Session& restored = claimed.session;
    ASSERT_EQ(restored.pages.size(), 5U);
    EXPECT_EQ(restored.pages[0], ThreePages().pages[0]);
    EXPECT_EQ(restored.pages[4].url, "http://127.0.0.1/n1");
    // Three older pages come first, so the newer session's active page 1 becomes 3 + 1 = 4.
    EXPECT_EQ(restored.active, 4U);
    ASSERT_EQ(restored.closed.size(), 2U);
    EXPECT_EQ(restored.closed[1].url, "http://127.0.0.1/closed-new");
    EXPECT_EQ(claimed.files.size(), 2U);

    // Another start that found the same orphans gets none of them, nor finds them, nor
    // removes them when its user declines.
    EXPECT_TRUE(platform::Claim(orphans).session.pages.empty());
    EXPECT_TRUE(platform::FindOrphans(dir.string()).empty());
    platform::Discard(orphans);
    // Both claimed files and the cut-short write remain, since Discard must leave claimed orphans
    // alone.
    EXPECT_EQ(FilesIn(dir), 3U);

    // The dot file bears a claimed session's name and goes too, although claimed.files has two
    // entries.
    platform::RemoveClaimed(std::move(claimed.files));
    EXPECT_EQ(FilesIn(dir), 0U);
}

TEST_F(OrphanTest, ClaimedOrphansStayUntilTheRestoringWindowsFileHoldsTheirPages) {
    const std::string orphan = PathOf("9-0123456789abcdef.session");
    WriteOrphan(orphan, ThreePages(), 1000);
    const std::string blocked = PathOf("blocked");
    // A regular file where a folder is needed makes the store's writes fail until it is removed.
    WriteText(blocked, "a file where the store's folder would be");
    std::vector<bool> outcomes;
    // Declared before the store, like the list, so that both outlive it and its callback.
    std::mutex told;
    SessionStore::Options options{blocked + "/sessions", 1ms, [&](bool written) {
                                      const std::lock_guard lock(told);
                                      outcomes.push_back(written);
                                  }};
    const auto outcomesSoFar = [&] {
        const std::lock_guard lock(told);
        return outcomes;
    };
    SessionStore store(options);

    auto claimed = platform::Claim(platform::FindOrphans(dir.string()));
    ASSERT_EQ(claimed.session.pages.size(), 3U);
    store.Update(claimed.session);
    // The update comes first, so the write that lets the orphan go already holds its pages.
    store.RemoveOnceWritten(std::move(claimed.files));
    // Writes counts failed attempts too, which lets the test wait for a write that cannot succeed.
    ASSERT_TRUE(Eventually([&] { return store.Writes() == 1; }));
    for (std::size_t n = 2; n <= 4; ++n) {
        store.Update(claimed.session);
        store.FlushNow();
        ASSERT_TRUE(Eventually([&] { return store.Writes() == n; }));
    }
    // Its writes fail: the orphan is kept, and the failure told once.
    EXPECT_TRUE(std::filesystem::exists(orphan));
    // Four failed writes give one report, so the callback tells of a change and not of each
    // attempt.
    EXPECT_EQ(outcomesSoFar(), std::vector<bool>{false});

    std::filesystem::remove(blocked);
    store.Update(claimed.session);
    store.FlushNow();
    ASSERT_TRUE(Eventually([&] { return !std::filesystem::exists(orphan); }));
    EXPECT_TRUE(Holds3(store.Path()));
    // Read without waiting once the orphan is gone, so success has to be reported before the
    // orphan is removed.
    EXPECT_EQ(outcomesSoFar(), (std::vector<bool>{false, true}));
}

TEST_F(OrphanTest, OrphansOfAClaimerThatEndsBeforeItsFileHoldsThemAreOfferedAgain) {
    WriteOrphan(PathOf("9-0123456789abcdef.session"), ThreePages(), 1000);
    {
        SessionStore store(Options());
        auto claimed = platform::Claim(platform::FindOrphans(dir.string()));
        ASSERT_EQ(claimed.files.size(), 1U);
        EXPECT_TRUE(platform::FindOrphans(dir.string()).empty());
        // The store gets the claims but no session to write. Its end must release them and leave
        // the file, which is then found again with its 3 pages.
        store.RemoveOnceWritten(std::move(claimed.files));
    }
    EXPECT_EQ(platform::PageCount(platform::FindOrphans(dir.string())), 3U);
}

TEST_F(OrphanTest, ClaimKeepsToThePageBound) {
    Session many;
    for (std::size_t n = 0; n < platform::kMaxSessionPages; ++n) {
        many.pages.push_back({"http://127.0.0.1/" + std::to_string(n), "", ""});
    }
    WriteOrphan(PathOf("5-0000000000000001.session"), many, 1000);
    WriteOrphan(PathOf("6-0000000000000002.session"), ThreePages(2), 2000);
    const auto orphans = platform::FindOrphans(dir.string());
    EXPECT_EQ(platform::PageCount(orphans), platform::kMaxSessionPages);
    const Session restored = platform::Claim(orphans).session;
    EXPECT_EQ(restored.pages.size(), platform::kMaxSessionPages);
    // Joined oldest first, the second file's pages would start at index kMaxSessionPages, past the
    // limit, so the last kept page becomes active.
    EXPECT_EQ(restored.active, platform::kMaxSessionPages - 1);
}

TEST_F(OrphanTest, DiscardRemovesTheOrphansOnly) {
    const std::string orphan = PathOf("9-0123456789abcdef.session");
    WriteOrphan(orphan, ThreePages(), 1000);
    WriteText(PathOf(".9-0123456789abcdef.session.Ab12Cd"), "cut short");
    SessionStore live(Options());
    live.Update(ThreePages());
    ASSERT_TRUE(Eventually([&] { return live.Writes() == 1; }));

    platform::Discard(platform::FindOrphans(dir.string()));
    // Discard also takes the unfinished write that bears the orphan's name. The live store's file
    // stays, because its owner is this running process.
    EXPECT_EQ(FilesIn(dir), 1U);
    EXPECT_TRUE(std::filesystem::exists(live.Path()));
}

}  // namespace
