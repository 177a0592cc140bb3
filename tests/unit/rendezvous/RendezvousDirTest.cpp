/*
 * Checks where the sockets for finding a running window live and which directories are refused.
 * The runtime directory is preferred, and the user's cache stands in when that is unusable; in
 * both places the directory must belong to the user and be closed to others. The tests build real
 * directories with set modes, and some go on to start a listener or hand over a URL, to show that
 * these follow the same choice. The last tests cover socket names, which carry the window class
 * and the process id.
 */
#include "platform/RendezvousDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/Rendezvous.h"
#include "platform/RendezvousStart.h"
#include "tests/unit/rendezvous/RendezvousTestSupport.h"

namespace platform {
namespace {

using testing::RecordingHandler;
using testing::RuntimeDirTest;

// Uses lstat so that a symbolic link is described itself and not its target. The zeroed struct
// makes a missing path give mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode;
}

class RendezvousDirectoryTest : public RuntimeDirTest {};

TEST_F(RendezvousDirectoryTest, IsMadePrivateInTheRuntimeDir) {
    // Whatever the umask lets through, nobody else may get in.
    const mode_t oldMask = umask(0);
    // The umask belongs to the whole process, so it is put back before the first check that could
    // leave the test.
    const auto directory = RendezvousDirectory();
    umask(oldMask);
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(*directory, SocketDir());
    // The mask removes the file type bits and keeps the permissions with the special bits.
    EXPECT_EQ(ModeOf(*directory) & 07777, 0700u);
}

// Points the cache at a path inside the test's runtime directory, so the fallback doesn't touch
// the user's real cache. The path is not created here, which leaves each test to arrange it.
class RendezvousFallbackTest : public RuntimeDirTest {
  protected:
    void SetUp() override {
        // The base class goes first because it provides runtimeDir_, which the cache path is built
        // from.
        RuntimeDirTest::SetUp();
        if (const char* old = std::getenv("XDG_CACHE_HOME")) {
            // Copied into a string, since the pointer from getenv may not survive the setenv
            // below.
            oldCache_ = old;
        }
        cache_ = runtimeDir_ + "/cache";
        setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    }
    void TearDown() override {
        if (oldCache_) {
            setenv("XDG_CACHE_HOME", oldCache_->c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        RuntimeDirTest::TearDown();
    }

    std::string cache_;

  private:
    std::optional<std::string> oldCache_;
};

TEST_F(RendezvousFallbackTest, IsInTheUsersCacheWhenTheRuntimeDirIsUnusable) {
    // Nothing in /tmp, where another user could make the directory before us.
    const std::string fallback = cache_ + "/tabrino/run";
    const std::string shared = runtimeDir_ + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // The mode given to mkdir is reduced by the umask, so chmod sets the open mode for certain.
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const char* const cases[] = {nullptr, "", "relative/run", "/nonexistent/run", shared.c_str()};
    for (const char* value : cases) {
        SCOPED_TRACE(value == nullptr ? "(unset)" : value);
        // setenv needs a string, so the unset variable has its own branch.
        if (value == nullptr) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", value, 1);
        }
        EXPECT_EQ(RendezvousDirectory(), fallback);
        EXPECT_EQ(ModeOf(fallback) & 07777, 0700u);
    }
    // And a start finds a window there.
    RecordingHandler handler;
    // The loop leaves the variable at its last value, the shared directory, so the listener and
    // the start must both arrive at the fallback.
    auto listener = RendezvousListener::Listen("RivudFrame", handler);
    ASSERT_NE(listener, nullptr);
    // Declared after the handler, so it is destroyed first and the handler outlives the listener.
    const testing::ServedListener served(std::move(listener));
    EXPECT_EQ(HandOverUrl("RivudFrame", "http://a/", "", std::chrono::seconds(10)),
              HandOff::HandedOver);
    EXPECT_EQ(handler.Records().size(), 1u);
}

TEST_F(RendezvousFallbackTest, IsRefusedUnderADirectoryOthersCouldRearrange) {
    // Without a runtime directory the fallback is the one place left, so refusing it leaves no
    // directory at all.
    unsetenv("XDG_RUNTIME_DIR");
    const std::string ours = cache_ + "/tabrino";
    struct Case {
        const char* what;
        std::function<bool()> arrange;
    };
    const Case cases[] = {
        {"a cache open to all",
         [&] { return mkdir(cache_.c_str(), 0700) == 0 && chmod(cache_.c_str(), 0777) == 0; }},
        {"our folder open to the group",
         [&] {
             return mkdir(cache_.c_str(), 0700) == 0 && mkdir(ours.c_str(), 0700) == 0 &&
                    chmod(ours.c_str(), 0770) == 0;
         }},
        {"our folder another user's",
         [&] {
             // Handing a directory to another user needs root. That is tested first, so other
             // users skip the case before anything is made.
             return geteuid() == 0 && mkdir(cache_.c_str(), 0700) == 0 &&
                    mkdir(ours.c_str(), 0700) == 0 && chown(ours.c_str(), 4242, 4242) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Each case needs the cache gone, or its mkdir would fail on what the previous one left.
        std::filesystem::remove_all(cache_, ignored);
        if (!c.arrange()) {
            continue;  // only root can hand a directory to another user
        }
        EXPECT_FALSE(RendezvousDirectory().has_value());
        std::error_code missing;
        // Refusal must come before creation: no run folder may be left under a directory that
        // others can change.
        EXPECT_FALSE(std::filesystem::exists(ours + "/run", missing));
    }
}

// Each setup leaves something at the socket directory's place that must not be used.
TEST_F(RendezvousDirectoryTest, RefusesADirectoryThatIsNotPrivateAndLeavesItAlone) {
    // The target of the symbolic link. It is private itself, so the link alone must be the reason
    // for refusal.
    const std::string elsewhere = runtimeDir_ + "/elsewhere";
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> arrange;
    };
    const Case cases[] = {
        {"readable by all",
         [](const std::string& dir) {
             return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0755) == 0;
         }},
        {"open to the group",
         [](const std::string& dir) {
             return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0770) == 0;
         }},
        {"a symbolic link to a private directory",
         [&](const std::string& dir) {
             return mkdir(elsewhere.c_str(), 0700) == 0 &&
                    symlink(elsewhere.c_str(), dir.c_str()) == 0;
         }},
        {"a plain file", [](const std::string& dir) { return std::ofstream(dir).good(); }},
        {"another user's",
         [](const std::string& dir) {
             return geteuid() == 0 && mkdir(dir.c_str(), 0700) == 0 &&
                    chown(dir.c_str(), 4242, 4242) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = SocketDir();
        std::error_code ignored;
        // Removing a link doesn't remove its target, so the target is cleared separately below.
        std::filesystem::remove_all(dir, ignored);
        std::filesystem::remove_all(elsewhere, ignored);
        if (!c.arrange(dir)) {
            continue;  // only root can hand a directory to another user
        }
        // Taken before the calls, to prove later that none of them repaired or replaced what they
        // found.
        const mode_t before = ModeOf(dir);
        RecordingHandler handler;
        EXPECT_FALSE(RendezvousDirectory().has_value());
        EXPECT_EQ(RendezvousListener::Listen("RivudFrame", handler), nullptr);
        // No window can be found there, nor can a start wait for one.
        EXPECT_EQ(HandOverUrl("RivudFrame", "http://a/", "", std::chrono::seconds(1)),
                  HandOff::NoWindow);
        EXPECT_FALSE(WindowRunning("RivudFrame"));
        // The lock is refused as well, or two starts could each believe they hold it.
        EXPECT_FALSE(StartLock::Take("RivudFrame", StartLock::Kind::Exclusive,
                                     std::chrono::steady_clock::now() + std::chrono::seconds(1))
                         .Held());
        EXPECT_EQ(ModeOf(dir), before);
        std::error_code missing;
        // Passes if the link's target is empty or, in the other cases, doesn't exist. is_empty
        // sets the error code, so it has to stand before the test of it.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere, missing) || missing);
    }
}

// A name is the class, a pid and a number, joined by dashes and ending in .sock. The class must
// match whole, so neither RivudFrameX nor Rivud passes. Pid 0 names no process, and 99999999999
// doesn't fit in a 32-bit pid. Names ending in .new are not taken for sockets.
TEST(SocketNameTest, OnlyNamesOfTheClassGiveAPid) {
    struct Case {
        const char* name;
        std::optional<pid_t> pid;
    };
    const Case cases[] = {
        {"RivudFrame-12-0.sock", 12},
        {"RivudFrame-4194304-17.sock", 4194304},
        {"RivudFrameX-12-0.sock", std::nullopt},
        {"Rivud-12-0.sock", std::nullopt},
        {"RivudFrame-12-0.sock.new", std::nullopt},
        {".RivudFrame-12-0.sock.new", std::nullopt},
        {"RivudFrame-12.sock", std::nullopt},
        {"RivudFrame-12-.sock", std::nullopt},
        {"RivudFrame--12-0.sock", std::nullopt},
        {"RivudFrame-0-0.sock", std::nullopt},
        {"RivudFrame-12-0-1.sock", std::nullopt},
        {"RivudFrame-99999999999-0.sock", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rendezvous::PidFromSocketName("RivudFrame", c.name), c.pid);
    }
    // Ties the writer of names to the reader, so a change to one alone shows up here.
    EXPECT_EQ(
        rendezvous::PidFromSocketName("RivudFrame", rendezvous::SocketName("RivudFrame", 31, 2)),
        31);
}

// A dash is refused because it separates the parts of a socket name; dots and slashes could lead
// to another path.
TEST(SocketNameTest, ClassNamesAreFileNameSafe) {
    EXPECT_TRUE(rendezvous::IsValidClassName("RivudFrame"));
    EXPECT_TRUE(rendezvous::IsValidClassName("Frame_2"));
    for (const char* bad : {"", "Rivud-Frame", "../x", "a/b", "a b", "a.b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rendezvous::IsValidClassName(bad));
    }
}

}  // namespace
}  // namespace platform
