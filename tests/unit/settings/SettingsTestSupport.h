/*
 * Provides the fixture shared by the settings tests: a temporary root directory with the profile
 * directory and file path below it, and helpers that write, read and list what is there. SetUp
 * creates just the root, so tests can tell whether the code under test made the rest; WriteFile
 * creates the directory when a test wants a file first.
 */
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace settings_testing {

// A private directory standing in for $XDG_CONFIG_HOME, gone after the test.
class ProfileDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        dir = root + "/Zentrop";
        path = dir + "/Tabrino.conf";
    }

    void TearDown() override {
        // Errors go into this variable instead of being thrown, since many tests end without a
        // file at path.
        std::error_code ignored;
        // A test may have taken away the file's permissions, so the owner's are given back before
        // the removal.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    void WriteFile(const std::string& bytes) const {
        std::filesystem::create_directories(dir);
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string ReadFile() const { return ReadFile(path); }
    static std::string ReadFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Names of the unreadable files set aside in the profile directory, in order.
    std::vector<std::string> SetAside() const {
        std::vector<std::string> names;
        for (const std::string& name : DirEntries()) {
            if (name.starts_with("Tabrino.conf.bad-")) {
                names.push_back(name);
            }
        }
        return names;
    }

    // Every name in the profile directory, hidden ones included.
    std::set<std::string> DirEntries() const {
        std::set<std::string> names;
        std::error_code error;
        // A missing directory sets error and yields no entries, so the result is an empty set.
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            names.insert(entry.path().filename());
        }
        return names;
    }

    // Gives 0 when the path cannot be examined; a symbolic link is followed to its target.
    ino_t Inode() const {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    std::string root;
    std::string dir;
    std::string path;
};

}  // namespace settings_testing
