/*
 * Checks how the folders for downloads, saved pages and printed files are chosen. The first test
 * feeds text straight to the parser of the user-dirs file. The others run in a temporary home
 * folder: the fixture points the environment there, tests add folders, a dirs file or stored
 * settings, and the answer must follow. A remembered save folder comes first where a dialog is
 * concerned, then the named folder, then the standard one, then home; a folder that does not exist
 * is passed over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"
#include "platform/XdgDirs.h"

namespace {

namespace fs = std::filesystem;
using platform::UserDirFromDirsFile;

TEST(DownloadDirTest, ReadsTheDownloadFolderFromTheUserDirsFile) {
    const std::string home = "/home/u";
    // The last valid line wins, as the first and second rows of the same key show. $HOME is
    // replaced only when a slash or the closing quote follows, so $HOMEWORK is refused, and the
    // key must match in full, so XDG_DOWNLOAD_DIRS is another key.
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

// Gives each test an empty home of its own and puts the environment back afterwards, since
// variables are shared by the whole process.
class DownloadDirFallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "download-dir-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so pattern holds the real folder
        // name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        fs::create_directories(home + "/.config");
        // The old values must be kept before the first setenv below, or TearDown would restore the
        // test's own.
        Keep("HOME");
        Keep("XDG_CONFIG_HOME");
        Keep("XDG_DOWNLOAD_DIR");
        Keep("XDG_DOCUMENTS_DIR");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("XDG_DOWNLOAD_DIR");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            // No value means the variable was not set before, so it is removed and not set to an
            // empty text.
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
        // Copied into a string because the pointer from getenv may not survive a later setenv.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void WriteDirsFile(const std::string& text) const {
        // Replaces the whole file. The temporary stream closes at the end of the statement, so the
        // text is on disk before the next call reads it.
        std::ofstream(home + "/.config/user-dirs.dirs") << text;
    }

    std::string home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DownloadDirFallbackTest, FallsBackToDownloadsThenHome) {
    // Neither a dirs file nor a Downloads folder exists yet, so only home is left.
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
    // The variable is still set here, so this shows that the file goes before it.
    WriteDirsFile("XDG_DOWNLOAD_DIR=\"$HOME/from-file\"\n");
    EXPECT_EQ(platform::DownloadDir(), home + "/from-file");
}

TEST_F(DownloadDirFallbackTest, SaveDialogsStartWhereTheUserLastSavedAcrossRuns) {
    fs::create_directory(home + "/下载");
    WriteDirsFile("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    const std::string settings = home + "/.config/Zentrop/Tabrino.conf";
    fs::create_directories(home + "/saved/pages");
    {
        platform::ProfileStore store(settings);
        EXPECT_EQ(platform::SaveDialogFolder(store), home + "/下载");
        // Takes the path of the saved file and keeps the folder part; the page itself need not
        // exist.
        platform::RememberSaveFolder(store, home + "/saved/pages/page.html");
        EXPECT_EQ(platform::SaveDialogFolder(store), home + "/saved/pages");
        // The second store learns the folder only from the file on disk. The Zentrop folder was
        // not made by the test, so the store has to create it.
        ASSERT_TRUE(store.Flush());
    }
    platform::ProfileStore next(settings);
    EXPECT_EQ(platform::SaveDialogFolder(next), home + "/saved/pages");
    // A folder that went away counts as none remembered.
    fs::remove_all(home + "/saved");
    EXPECT_EQ(platform::SaveDialogFolder(next), home + "/下载");
}

TEST_F(DownloadDirFallbackTest, RemembersTheFolderOfAnAbsolutePathOnly) {
    fs::create_directory(home + "/kept");
    fs::create_directory(home + "/dir.d");
    std::ofstream(home + "/a-file") << "x";
    const struct {
        std::string chosen;
        std::string start;
    } cases[] = {
        {home + "/kept/name.html", home + "/kept"},
        {home + "/dir.d/no-extension", home + "/dir.d"},
        {"/file-at-root", "/"},
        // Not a path a dialog gives: the folder before stays.
        {"relative/name.html", home + "/kept"},
        {"name.html", home + "/kept"},
        {"", home + "/kept"},
        // Remembered, but no folder to start in.
        {home + "/a-file/name.html", home},
        {home + "/missing/name.html", home},
    };
    for (const auto& c : cases) {
        platform::ProfileStore store(home + "/.config/Zentrop/Tabrino.conf");
        // Each row starts from the same remembered folder, so a path that is ignored shows up as
        // kept and no row depends on the one before.
        platform::RememberSaveFolder(store, home + "/kept/before.html");
        platform::RememberSaveFolder(store, c.chosen);
        // For the last two rows the new path did replace kept; since it leads to no folder, the
        // answer falls through to home and does not go back to kept.
        EXPECT_EQ(platform::SaveDialogFolder(store), c.start) << c.chosen;
    }
}

TEST_F(DownloadDirFallbackTest, AStoredValueThatIsNoFolderFallsBack) {
    std::ofstream(home + "/a-file") << "x";
    // An output stream creates the settings file but not the folder it lies in.
    fs::create_directories(home + "/.config/Zentrop");
    // A relative path, a path to a plain file and a missing value. There is no Downloads folder,
    // so each falls back to home.
    for (const std::string& stored : {std::string("relative"), home + "/a-file", std::string()}) {
        std::ofstream(home + "/.config/Zentrop/Tabrino.conf") << "LastSaveDir=" << stored << "\n";
        const platform::ProfileStore store(home + "/.config/Zentrop/Tabrino.conf");
        EXPECT_EQ(platform::SaveDialogFolder(store), home) << stored;
    }
}

TEST_F(DownloadDirFallbackTest, PrintingToAFileStartsWhereTheUserLastSavedElseInTheDocuments) {
    const std::string settings = home + "/.config/Zentrop/Tabrino.conf";
    platform::ProfileStore store(settings);
    // Each step below adds a stronger candidate and leaves the weaker ones in place, so every
    // check proves an order: home, Documents, the folder the dirs file names, the remembered
    // folder.
    EXPECT_EQ(platform::PrintFileFolder(store), home);
    fs::create_directory(home + "/Documents");
    EXPECT_EQ(platform::PrintFileFolder(store), home + "/Documents");
    fs::create_directory(home + "/文档");
    WriteDirsFile("XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
    EXPECT_EQ(platform::PrintFileFolder(store), home + "/文档");
    fs::create_directories(home + "/saved");
    platform::RememberSaveFolder(store, home + "/saved/page.html");
    EXPECT_EQ(platform::PrintFileFolder(store), home + "/saved");
}

}  // namespace
