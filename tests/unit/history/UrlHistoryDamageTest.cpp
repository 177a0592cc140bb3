#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/unit/history/HistoryFixture.h"

namespace historytest {
namespace {

namespace fs = std::filesystem;

std::string IntegrityOf(const std::string& file) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (opened != SQLITE_OK) {
        return sqlite3_errstr(opened);
    }
    std::string verdict;
    sqlite3_exec(
        db.get(), "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
            return 0;
        },
        &verdict, nullptr);
    return verdict;
}

class DamagedFile : public HistoryTest {
  protected:
    // A history of several pages, closed, so that everything is in the main file.
    void WriteSomeHistory() {
        Open();
        for (int visit = 0; visit < 300; ++visit) {
            history->AddVisit("http://old.example/" + std::to_string(visit), std::string(200, 't'));
        }
        history.reset();
    }

    // The database after damage: a fresh, working, empty history, and the damaged bytes kept
    // beside it under a new name.
    void ExpectSetAsideAndFresh(std::uintmax_t damagedSize) {
        Open();
        EXPECT_TRUE(Urls("old").empty());
        const auto aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), damagedSize);
        // Named after the time on the history's clock, in UTC.
        EXPECT_EQ(aside[0].filename(), "history.sqlite.corrupt-20241004-000000");

        history->AddVisit("http://new.example/", "");
        EXPECT_EQ(Urls("new"), std::vector<std::string>{"http://new.example/"});
        // The fresh file is sound: opening it again keeps it.
        Open();
        EXPECT_EQ(Urls("new"), std::vector<std::string>{"http://new.example/"});
        EXPECT_EQ(SetAsideFiles().size(), 1u);
    }
};

TEST_F(DamagedFile, JunkIsSetAside) {
    std::ofstream(path, std::ios::binary) << std::string(10000, 'x');
    ExpectSetAsideAndFresh(10000);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DamagedFile, ATruncatedDatabaseIsSetAside) {
    WriteSomeHistory();
    const auto half = fs::file_size(path) / 2;
    fs::resize_file(path, half);
    ExpectSetAsideAndFresh(half);
}

TEST_F(DamagedFile, ItsLogGoesWithIt) {
    WriteSomeHistory();
    Open();
    history->AddVisit("http://old.example/last", "");
    // The log of a running history, as a crash would leave it.
    fs::copy_file(path + "-wal", dir / "saved-wal");
    history.reset();
    const auto half = fs::file_size(path) / 2;
    fs::resize_file(path, half);
    fs::copy_file(dir / "saved-wal", path + "-wal");

    ExpectSetAsideAndFresh(half);
    const auto aside = SetAsideFiles();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(fs::file_size(aside[0].string() + "-wal"), fs::file_size(dir / "saved-wal"));
}

TEST_F(DamagedFile, SetAsideFilesAreNeverOverwritten) {
    for (int time = 0; time < 2; ++time) {
        std::ofstream(path, std::ios::binary) << std::string(5000 + time, 'x');
        Open();
        history.reset();
    }
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(fs::file_size(aside[0]), fs::file_size(aside[1]));
}

// A child writes visits in a loop and is killed at some point inside it, most likely in the
// middle of a transaction. Every visit it reported done must be there afterwards.
TEST_F(HistoryTest, AWriterKilledMidWriteLeavesASoundFile) {
    constexpr int kReported = 200;
    for (int round = 0; round < 3; ++round) {
        const std::string base = "http://crash.example/" + std::to_string(round) + "/";
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(done[0]);
            const auto writer = UrlHistory::Open(path);
            for (int visit = 0; writer != nullptr; ++visit) {
                writer->AddVisit(base + std::to_string(visit), "crash");
                if (write(done[1], "v", 1) != 1) {
                    break;
                }
            }
            _exit(0);
        }
        close(done[1]);
        int reported = 0;
        char byte = 0;
        while (reported < kReported && read(done[0], &byte, 1) == 1) {
            ++reported;
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(done[0]);
        ASSERT_EQ(reported, kReported);

        EXPECT_EQ(IntegrityOf(path), "ok");
        Open();
        EXPECT_GE(Urls(base.substr(7), 100000).size(), static_cast<std::size_t>(kReported));
        EXPECT_TRUE(SetAsideFiles().empty());
        history.reset();
    }
}

}  // namespace
}  // namespace historytest
