/*
 * Covers turning a name and a URL into a .url file: the URL becomes pure ASCII, the name is made
 * fit for a file name, and the file is put into a folder. Written shortcuts are read back through
 * the keyed reader and the menu model, which holds writer and readers to one format. Counting the
 * folder's entries afterwards exposes leftover temporary files.
 */
#include "favorites/ShortcutWriter.h"

#include "TempFolder.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/ShortcutFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace favorites {
namespace {

using test::TempFolder;

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of throwing.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Host and remainder are treated differently: a host label with non-ASCII letters becomes punycode
// in lower case, while path and query get percent escapes of their UTF-8 bytes, as 路 becomes
// %E8%B7%AF. CR and LF are escaped as well, since a raw line break would end the URL line in the
// file.
TEST(ShortcutWriterTest, UrlsBecomeAscii) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.test/a?b=c#d", "http://example.test/a?b=c#d"},
        {"http://例子.测试/路径?查=询",
         "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84?%E6%9F%A5=%E8%AF%A2"},
        {"http://user:pw@例子.测试:8080/", "http://user:pw@xn--fsqu00a.xn--0zwm56d:8080/"},
        {"https://Bücher.example/", "https://xn--bcher-kva.example/"},
        {"http://a.test/with space\r\nnext", "http://a.test/with%20space%0D%0Anext"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"about:blank", "about:blank"},
        {"file:///home/u/文件.html", "file:///home/u/%E6%96%87%E4%BB%B6.html"},
        {"", ""},
    };
    for (const auto& [url, ascii] : cases) {
        EXPECT_EQ(AsciiUrl(url), ascii) << url;
    }
}

// The limit is 250 bytes, cut between characters: 249 x and the three bytes of 中 make 252, so the
// cut falls back to 249. Dots and blanks go from both ends, which leaves nothing of "...". A
// device name is caught with an extension too, as in COM1.txt, but not as the start of a longer
// word such as console.
TEST(ShortcutWriterTest, NamesAreSafeHereAndOnWindows) {
    const std::pair<std::string, std::string> cases[] = {
        {"新浪首页", "新浪首页"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"tab\there", "tab_here"},
        {"  ..hidden? ", "hidden_"},
        {"trailing dots...", "trailing dots"},
        {"...", ""},
        {"", ""},
        {"con", "con_"},
        {"COM1.txt", "COM1.txt_"},
        {"console", "console"},
        {std::string(300, 'x'), std::string(250, 'x')},
        {std::string(249, 'x') + "中", std::string(249, 'x')},  // never half a character
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(SafeShortcutName(name), safe) << name;
    }
}

TEST(ShortcutWriterTest, WritesTheShortcutTheReadersRead) {
    const TempFolder folder;
    ASSERT_EQ(WriteShortcut(folder.Path(), "百度", "http://例子.测试/?q=中", false),
              WriteResult::Written);
    const std::string path = folder / "百度.url";
    EXPECT_EQ(Contents(path),
              "[InternetShortcut]\r\nURL=http://xn--fsqu00a.xn--0zwm56d/?q=%E4%B8%AD\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    const FavoriteMenu menu = BuildFavoriteMenuModel(folder.Path());
    ASSERT_EQ(menu.entries.size(), 1u);  // and no temporary file is left beside it
    EXPECT_EQ(menu.entries[0].label, "百度");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(ShortcutWriterTest, AnExistingNameIsKeptUnlessReplaced) {
    const TempFolder folder;
    const std::string path = folder.Write("a.url", "old");
    EXPECT_EQ(WriteShortcut(folder.Path(), "a", "http://new/", false), WriteResult::Exists);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(WriteShortcut(folder.Path(), "a", "http://new/", true), WriteResult::Written);
    EXPECT_EQ(ReadShortcutKeyed(path), "http://new/");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The link itself counts as the taken name, so without replacing the answer is Exists. With
// replacing, a regular file takes the link's place; opening the path for writing would instead
// follow the link and overwrite outside.txt.
TEST(ShortcutWriterTest, ALinkInThePlaceIsReplacedNotFollowed) {
    const TempFolder folder;
    const std::string outside = folder.Write("outside.txt", "keep me");
    const std::string sub = folder.MakeFolder("fav");
    ASSERT_EQ(symlink(outside.c_str(), (sub + "/x.url").c_str()), 0);
    EXPECT_EQ(WriteShortcut(sub, "x", "http://x/", false), WriteResult::Exists);
    EXPECT_EQ(WriteShortcut(sub, "x", "http://x/", true), WriteResult::Written);
    EXPECT_EQ(Contents(outside), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(sub + "/x.url"));
    EXPECT_EQ(ReadShortcutKeyed(sub + "/x.url"), "http://x/");
}

TEST(ShortcutWriterTest, FailuresWriteNothing) {
    const TempFolder folder;
    EXPECT_EQ(WriteShortcut(folder / "missing", "a", "http://a/", false), WriteResult::Failed);
    EXPECT_EQ(WriteShortcut(folder.Path(), "", "http://a/", false), WriteResult::Failed);
    EXPECT_EQ(WriteShortcut(folder.Path(), "a/b", "http://a/", false), WriteResult::Failed);
    // A folder now holds the name dir.url, and a file cannot be renamed over a folder, so the
    // write fails even with replacing allowed. This folder is also the one entry counted at the
    // end.
    folder.MakeFolder("dir.url");
    EXPECT_EQ(WriteShortcut(folder.Path(), "dir", "http://a/", true), WriteResult::Failed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace favorites
