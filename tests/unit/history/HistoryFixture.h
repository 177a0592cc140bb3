/*
 * Gives the history tests a temporary directory, a clock they can move and short ways to open and
 * query a history. SetUp makes the directory before anything is opened. The tests then change now
 * between calls, and TearDown closes the history before deleting its files.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/UrlHistory.h"

namespace historytest {

using namespace std::chrono_literals;
using platform::UrlHistory;

// A history file in a fresh temporary directory, on a clock that the test sets.
class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The usual mask, under which new files are readable by everyone unless made otherwise.
        savedMask = umask(022);
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/tabrino-history-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "history.sqlite").string();
    }
    void TearDown() override {
        history.reset();
        std::filesystem::remove_all(dir);
        umask(savedMask);
    }

    // The clock reads now afresh at each call, so a test can move time under an open history. It
    // captures this, so the history must not outlive the fixture.
    std::unique_ptr<UrlHistory> OpenAt(const std::string& file, std::size_t maxEntries = 20000) {
        return UrlHistory::Open(file, {[this] { return now; }, maxEntries});
    }
    void Open(std::size_t maxEntries = 20000) {
        // On a reopen the new history is opened before the assignment destroys the old one, so
        // both briefly share the file.
        history = OpenAt(path, maxEntries);
        ASSERT_NE(history, nullptr);
    }

    std::vector<std::string> Urls(const std::string& typed, std::size_t limit = 100) {
        std::vector<std::string> urls;
        for (const auto& suggestion : history->Suggest(typed, limit)) {
            urls.push_back(suggestion.url);
        }
        return urls;
    }

    // Damaged databases renamed beside the history, without their logs.
    std::vector<std::filesystem::path> SetAsideFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("history.sqlite.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-journal")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Midnight UTC on 4 October 2024, 20000 days after the epoch.
    static constexpr std::chrono::system_clock::time_point kToday{std::chrono::hours(24 * 20000)};

    mode_t savedMask = 0;
    std::filesystem::path dir;
    std::string path;
    std::chrono::system_clock::time_point now = kToday;
    std::unique_ptr<UrlHistory> history;
};

}  // namespace historytest
