// Which site a request belongs to, how it is asked, and the remembered answers on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "browser/Permission.h"
#include "browser/PermissionStore.h"

namespace {

using browser::OriginOf;
using browser::PermissionKind;
using browser::PermissionStore;
using browser::SiteLabel;

// The origin is the exact key for comparing and storing; the label is the shorter text shown to
// the user.
struct OriginCase {
    const char* name;
    const char* url;
    const char* origin;
    const char* label;
};

class OriginTest : public testing::TestWithParam<OriginCase> {};

TEST_P(OriginTest, IsSchemeHostAndPort) {
    EXPECT_EQ(OriginOf(GetParam().url), GetParam().origin);
    EXPECT_EQ(SiteLabel(GetParam().url), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginTest,
    testing::Values(OriginCase{"DefaultPortFilledIn", "https://www.example.com/a?b#c",
                               "https://www.example.com:443", "www.example.com"},
                    OriginCase{"OwnPortKept", "http://127.0.0.1:8080/a", "http://127.0.0.1:8080",
                               "127.0.0.1:8080"},
                    OriginCase{"DefaultPortWritten", "http://example.com:80/",
                               "http://example.com:80", "example.com"},
                    OriginCase{"CaseFolded", "HTTPS://Example.COM", "https://example.com:443",
                               "example.com"},
                    OriginCase{"UserInfoDropped", "http://me:pw@example.com:1/",
                               "http://example.com:1", "example.com:1"},
                    OriginCase{"Ipv6", "http://[::1]:81/x", "http://[::1]:81", "[::1]:81"},
                    OriginCase{"BadPort", "http://example.com:8x/", "", "http://example.com:8x/"},
                    OriginCase{"NoHost", "file:///tmp/a.html", "", "file:///tmp/a.html"},
                    OriginCase{"NotHierarchical", "about:blank", "", "about:blank"}),
    [](const testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// The asking page is named by its label, so port 81 shows and a default port doesn't. The third
// value is used for site data, where the question names a second site as well.
TEST(PermissionQuestionTest, NamesTheSiteAndWhatItWants) {
    EXPECT_EQ(
        browser::PermissionQuestion({PermissionKind::Geolocation, "http://127.0.0.1:81/a", ""}),
        "127.0.0.1:81 想要使用您的位置。");
    EXPECT_EQ(browser::PermissionQuestion(
                  {PermissionKind::SiteData, "https://news.example/", "video.example"}),
              "news.example 想要在此使用 video.example 的 Cookie 和网站数据。");
}

// The keys are what the store writes to disk, so every kind in this list must survive the way
// there and back. An unknown key gives nullopt instead of some default kind.
TEST(PermissionKindTest, KeysReadBack) {
    for (const auto kind :
         {PermissionKind::Geolocation, PermissionKind::Notifications, PermissionKind::Camera,
          PermissionKind::Microphone, PermissionKind::CameraAndMicrophone, PermissionKind::Screen,
          PermissionKind::Clipboard, PermissionKind::SiteData}) {
        EXPECT_EQ(browser::KindOfKey(browser::KindKey(kind)), kind) << browser::KindKey(kind);
    }
    EXPECT_EQ(browser::KindOfKey("teleport"), std::nullopt);
}

// Gives each test its own temporary directory. The folders in the path below it don't exist yet,
// so a store has to create them before its first write succeeds.
class PermissionStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/permission-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        path = root + "/Zentrop/Tabrino/permissions";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Binary mode hands back the exact bytes, so tabs and line ends can be compared.
    std::string ReadFile() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string root;
    std::string path;
};

TEST_F(PermissionStoreTest, AnswersSurviveAReadBackPerSiteAndKind) {
    {
        // The inner block destroys this store before the file is read, so the answers found below
        // can't come from its memory.
        PermissionStore store(path);
        ASSERT_TRUE(store.Remember("http://a.test:80", PermissionKind::Notifications, true));
        ASSERT_TRUE(store.Remember("http://a.test:80", PermissionKind::Geolocation, false));
        ASSERT_TRUE(store.Remember("http://a.test:8080", PermissionKind::Notifications, false));
        // A second answer replaces the first.
        ASSERT_TRUE(store.Remember("http://a.test:80", PermissionKind::Geolocation, true));
    }
    // The file tells which sites the user visits and what they may do, so only the owner may read
    // or write it.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const PermissionStore again(path);
    // Find gives an optional answer, so a remembered refusal (false) differs from a question not
    // answered yet (nullopt).
    EXPECT_EQ(again.Find("http://a.test:80", PermissionKind::Notifications), true);
    EXPECT_EQ(again.Find("http://a.test:80", PermissionKind::Geolocation), true);
    EXPECT_EQ(again.Find("http://a.test:8080", PermissionKind::Notifications), false);
    EXPECT_EQ(again.Find("https://a.test:443", PermissionKind::Notifications), std::nullopt);
    EXPECT_EQ(again.Find("http://a.test:80", PermissionKind::Camera), std::nullopt);
    // Four calls leave three answers, because the second one for geolocation replaced the first.
    EXPECT_EQ(again.Answers().size(), 3u);
}

// Forgetting the same answer twice fails the second time, as nothing is left to remove. The file
// then holds just the other site: origin, kind and answer, separated by tabs.
TEST_F(PermissionStoreTest, ForgettingWritesTheRest) {
    PermissionStore store(path);
    ASSERT_TRUE(store.Remember("http://a.test:80", PermissionKind::Camera, true));
    ASSERT_TRUE(store.Remember("http://b.test:80", PermissionKind::Camera, false));
    EXPECT_TRUE(store.Forget("http://a.test:80", PermissionKind::Camera));
    EXPECT_FALSE(store.Forget("http://a.test:80", PermissionKind::Camera));
    EXPECT_EQ(ReadFile(), "http://b.test:80\tcamera\tdeny\n");
}

TEST_F(PermissionStoreTest, DamagedLinesAreSkipped) {
    // An output stream doesn't create folders, so they have to be there before the file is
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the store reads it.
    std::ofstream(path, std::ios::binary)
        << "http://ok.test:80\tgeolocation\tallow\n"
           "http://ok.test\tcamera\tallow\n"       // no port: not as written by us
           "http://ok.test:80\tteleport\tallow\n"  // no such kind
           "http://ok.test:80\tcamera\tmaybe\n"
           "\tcamera\tallow\n"
           "garbage\n"
           "http://ok.test:80\tclipboard\tdeny";  // last line without its end
    const PermissionStore store(path);
    // Two of the seven lines are good, the first and the last. One bad line must not cost the
    // answers after it, and a last line without a line end still counts.
    ASSERT_EQ(store.Answers().size(), 2u);
    EXPECT_EQ(store.Find("http://ok.test:80", PermissionKind::Geolocation), true);
    EXPECT_EQ(store.Find("http://ok.test:80", PermissionKind::Clipboard), false);
}

TEST(PermissionMemoryTest, WithoutAPathAnswersHoldForTheRun) {
    PermissionStore store("");
    EXPECT_TRUE(store.Remember("http://a.test:80", PermissionKind::Camera, true));
    EXPECT_EQ(store.Find("http://a.test:80", PermissionKind::Camera), true);
    // The key must be an origin with a host and a port; a file URL has neither and is refused.
    EXPECT_FALSE(store.Remember("file:///x", PermissionKind::Camera, true));
}

}  // namespace
