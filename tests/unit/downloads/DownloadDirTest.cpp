#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/XdgDirs.h"

namespace {

namespace fs = std::filesystem;
using platform::UserDirFromDirsFile;

TEST(DownloadDirTest, ReadsTheDownloadFolderFromTheUserDirsFile) {
    const std::string home = "/home/u";
    const struct {
        std::string text;
        std::optional<std::string> dir;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", "/home/u/下载"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"/data/dl\"\n",
         "/data/dl"},
        {"  XDG_DOWNLOAD_DIR=\"$HOME/a\"  # trailing comment\n", "/home/u/a"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/u"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\\\"\"\n", "/home/u/with \"quote\""},
        {"XDG_DOWNLOAD_DIR=\"$HOME/first\"\nXDG_DOWNLOAD_DIR=\"$HOME/second\"\n", "/home/u/second"},
        // Not a value this file may hold.
        {"XDG_DOWNLOAD_DIR=\"relative/dir\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\" extra\n", std::nullopt},
        {"XDG_DOWNLOAD_DIRS=\"$HOME/other\"\n", std::nullopt},
        {"# XDG_DOWNLOAD_DIR=\"$HOME/commented\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserDirFromDirsFile(c.text, "XDG_DOWNLOAD_DIR", home), c.dir) << c.text;
    }
}

class DownloadDirFallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "download-dir-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        fs::create_directories(home + "/.config");
        Keep("HOME");
        Keep("XDG_CONFIG_HOME");
        Keep("XDG_DOWNLOAD_DIR");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("XDG_DOWNLOAD_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(home);
    }
    void Keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void WriteDirsFile(const std::string& text) const {
        std::ofstream(home + "/.config/user-dirs.dirs") << text;
    }

    std::string home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DownloadDirFallbackTest, FallsBackToDownloadsThenHome) {
    EXPECT_EQ(platform::DownloadDir(), home);
    fs::create_directory(home + "/Downloads");
    EXPECT_EQ(platform::DownloadDir(), home + "/Downloads");
    // A named folder that does not exist is passed over.
    WriteDirsFile("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    EXPECT_EQ(platform::DownloadDir(), home + "/Downloads");
    fs::create_directory(home + "/下载");
    EXPECT_EQ(platform::DownloadDir(), home + "/下载");
}

TEST_F(DownloadDirFallbackTest, TheVariableCountsOnlyWhenTheFileNamesNoFolder) {
    fs::create_directory(home + "/from-variable");
    fs::create_directory(home + "/from-file");
    setenv("XDG_DOWNLOAD_DIR", (home + "/from-variable").c_str(), 1);
    EXPECT_EQ(platform::DownloadDir(), home + "/from-variable");
    WriteDirsFile("XDG_DOWNLOAD_DIR=\"$HOME/from-file\"\n");
    EXPECT_EQ(platform::DownloadDir(), home + "/from-file");
}

}  // namespace
