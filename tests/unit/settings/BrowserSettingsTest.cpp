/*
 * Checks how BrowserSettings loads from and saves to a path: repeated groups, the copy kept after
 * the first read, oversized files and symbolic links. Each test writes raw bytes to its own
 * browserPath, goes through Load or Save, and compares either the loaded fields or the bytes left
 * on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/BrowserSettings.h"
#include "tests/unit/settings/SettingsTestSupport.h"

namespace {

using browser::BrowserSettings;

class BrowserSettingsTest : public settings_testing::ProfileDirTest {
  protected:
    void SetUp() override {
        // The base SetUp has to run first, because it fills in dir, from which browserPath is
        // built.
        ProfileDirTest::SetUp();
        // Each test its own file: what one process read is kept for that path.
        browserPath = dir + "/TabrinoBrowser.conf";
    }
    void WriteBrowserFile(const std::string& bytes) const {
        std::filesystem::create_directories(dir);
        std::ofstream(browserPath, std::ios::binary) << bytes;
    }

    std::string browserPath;
};

TEST_F(BrowserSettingsTest, ARepeatedGroupReadsWithTheLaterValueWinning) {
    // The header [..] climbs from X back to the root group, so the second StartPage lands on the
    // same entry as the first and replaces it.
    WriteBrowserFile(
        "StartPage=http://first.test/\n[X]\na=1\n[X]\nb=2\n[..]\nStartPage=http://later.test/\n");
    const BrowserSettings settings = BrowserSettings::Load(browserPath);
    EXPECT_EQ(settings.startPage, "http://later.test/");
    EXPECT_EQ(settings.searchPage, BrowserSettings::kDefaultSearchPage);
}

TEST_F(BrowserSettingsTest, IsReadOnceAndAgainOnlyAfterASave) {
    WriteBrowserFile("StartPage=http://start.test/\n");
    EXPECT_EQ(BrowserSettings::Load(browserPath).startPage, "http://start.test/");
    // The file changes behind the settings' back, and the next Load must still give the value from
    // the first read.
    WriteBrowserFile("StartPage=http://elsewhere.test/\n");
    EXPECT_EQ(BrowserSettings::Load(browserPath).startPage, "http://start.test/");

    BrowserSettings changed;
    changed.startPage = "http://saved.test/";
    ASSERT_TRUE(changed.Save(browserPath));
    EXPECT_EQ(BrowserSettings::Load(browserPath).startPage, "http://saved.test/");
}

TEST_F(BrowserSettingsTest, AHugeFileGivesTheDefaultsAndIsKeptAsideOnSave) {
    // 3 << 20 is 3,145,728 filler bytes after a well-formed first line, so the default start page
    // shows that the file was refused as a whole.
    const std::string huge = "StartPage=http://huge.test/\n" + std::string(3 << 20, ';');
    WriteBrowserFile(huge);
    EXPECT_EQ(BrowserSettings::Load(browserPath).startPage, BrowserSettings::kBuiltInStartPage);
    ASSERT_TRUE(BrowserSettings{}.Save(browserPath));
    EXPECT_LT(std::filesystem::file_size(browserPath), 1024u);
    std::size_t kept = 0;
    for (const std::string& name : DirEntries()) {
        if (name.starts_with("TabrinoBrowser.conf.bad-")) {
            // The copy set aside must hold the old file byte for byte.
            EXPECT_EQ(ReadFile(dir + "/" + name), huge);
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1u);
}

TEST_F(BrowserSettingsTest, SaveReplacesALinkAndLeavesWhatItPointsAt) {
    std::filesystem::create_directories(dir);
    const std::string target = root + "/other-file";
    std::ofstream(target) << "precious\n";
    std::filesystem::create_symlink(target, browserPath);
    BrowserSettings settings;
    settings.startPage = "http://saved.test/";
    // Writing through the link would overwrite the target; the checks below require a regular file
    // at browserPath and an unchanged target.
    ASSERT_TRUE(settings.Save(browserPath));
    EXPECT_FALSE(std::filesystem::is_symlink(browserPath));
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_NE(ReadFile(browserPath).find("StartPage=http://saved.test/"), std::string::npos);
}

}  // namespace
