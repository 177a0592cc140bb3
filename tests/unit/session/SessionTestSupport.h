/*
 * Gives session tests a temporary directory that lives for one test, binary file reading and
 * writing, a polling wait and a sample session. Paths from PathOf lie under dir, which SetUp fills
 * and TearDown deletes with its contents, so they are of use only while the test runs.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/SessionFile.h"

namespace sessiontest {

// A fresh temporary directory for one test.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/tabrino-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Polls until the condition holds, for at most ten seconds.
inline bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline platform::Session ThreePages(std::size_t active = 1) {
    platform::Session session;
    // The last history starts with a NUL byte; without the explicit length of 4 it would become an
    // empty string.
    session.pages = {{"http://127.0.0.1:8080/a.html", "甲", "A-history"},
                     {"https://example.org/b?q=1#x", "乙 page", ""},
                     {"about:blank", "", std::string("\0\1\2\xff", 4)}};
    session.active = active;
    return session;
}

}  // namespace sessiontest
