/*
 * Pins down how the favorites folder is found, created, recognised and filtered. The parser is
 * checked on text alone, with the home path handed in; the reader then runs against temporary HOME
 * and XDG_CONFIG_HOME folders, so the tester's own settings are neither read nor changed. The
 * folder cases work on real directories, because links and parents only show through the file
 * system.
 */
#include "favorites/FavoritesFolder.h"
#include "favorites/FolderIdentity.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace favorites {
namespace {

using test::ScopedEnv;
using test::TempFolder;

struct DirsCase {
    const char* name;
    std::string text;
    // std::nullopt means that no usable setting was found, while an empty string is a setting that
    // is there with nothing in it; the cases keep the two apart.
    std::optional<std::string> folder;
};

TEST(FavoritesFolderTest, ParsesTheUserDirsFile) {
    const DirsCase cases[] = {
        {"home relative", "XDG_FAVORITES_DIR=\"$HOME/收藏夹\"\n", "/home/u/收藏夹"},
        {"absolute", "XDG_FAVORITES_DIR=\"/srv/fav\"\n", "/srv/fav"},
        {"home itself", "XDG_FAVORITES_DIR=\"$HOME\"\n", "/home/u"},
        {"empty value", "XDG_FAVORITES_DIR=\"\"\n", ""},
        {"escapes", "XDG_FAVORITES_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n", "/home/u/a \"b\" $c"},
        {"bare word", "XDG_FAVORITES_DIR=$HOME/Fav # note\n", "/home/u/Fav"},
        {"comments and others",
         "# XDG_FAVORITES_DIR=\"/commented\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
        {"last one counts", "XDG_FAVORITES_DIR=\"/one\"\nXDG_FAVORITES_DIR=\"/two\"\n", "/two"},
        {"CRLF and blanks", "  XDG_FAVORITES_DIR=\"/crlf\"\r\n", "/crlf"},
        {"longer name", "XDG_FAVORITES_DIRS=\"/no\"\n", std::nullopt},
        {"$HOMEX is no home", "XDG_FAVORITES_DIR=\"$HOMEX/a\"\n", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const DirsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseFavoritesDir(c.text, "/home/u"), c.folder);
    }
    // With an empty home there is nothing to put in place of $HOME, so the setting counts as
    // absent instead of turning into "/a".
    EXPECT_EQ(ParseFavoritesDir("XDG_FAVORITES_DIR=\"$HOME/a\"\n", ""), std::nullopt);
}

TEST(FavoritesFolderTest, ReadsTheSettingAfreshElseFallsBackToHomeFavorites) {
    TempFolder home;
    TempFolder config;
    const ScopedEnv homeEnv("HOME", home.Path().c_str());
    const ScopedEnv configEnv("XDG_CONFIG_HOME", config.Path().c_str());
    EXPECT_EQ(ReadFavoritesFolder(), home / "Favorites");

    config.Write("user-dirs.dirs", "XDG_FAVORITES_DIR=\"$HOME/收藏\"\n");
    EXPECT_EQ(ReadFavoritesFolder(), home / "收藏");

    // This guard saves the value configEnv has set and, being destroyed first, puts it back before
    // configEnv restores the caller's, so the two must stay nested in this order.
    const ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(ReadFavoritesFolder(), home / "Favorites");  // a relative setting is ignored
    home.Write(".config/user-dirs.dirs", "XDG_FAVORITES_DIR=\"/elsewhere\"\n");
    EXPECT_EQ(ReadFavoritesFolder(), "/elsewhere");
}

TEST(FavoritesFolderTest, HiddenNamesStartWithADotExceptTheBareShortcut) {
    EXPECT_TRUE(IsHiddenName(".hidden.url"));
    EXPECT_TRUE(IsHiddenName(".git"));
    EXPECT_TRUE(IsHiddenName(".URL"));
    EXPECT_FALSE(IsHiddenName(".url"));
    EXPECT_FALSE(IsHiddenName("a.url"));
    EXPECT_FALSE(IsHiddenName(""));
}

TEST(FavoritesFolderTest, EnsureMakesTheFolderAndItsParents) {
    TempFolder root;
    const std::string path = root / "a/b/Favorites";
    EXPECT_TRUE(EnsureFavoritesFolder(path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_TRUE(EnsureFavoritesFolder(path));  // already there
    // Write returns the path of a regular file, so the parent of "sub" exists but can hold no
    // folder.
    EXPECT_FALSE(EnsureFavoritesFolder(root.Write("file", "x") + "/sub"));
    EXPECT_FALSE(EnsureFavoritesFolder(""));
}

TEST(FavoritesFolderTest, AFolderReachedThroughALinkIsTheSameFolder) {
    TempFolder root;
    const std::string real = root.MakeFolder("real");
    const std::string link = root / "link";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const std::optional<FolderId> viaReal = IdentifyFolder(real);
    // Required before the comparison below, since two empty optionals are equal and would let the
    // link check pass without any id.
    ASSERT_TRUE(viaReal);
    EXPECT_EQ(IdentifyFolder(link), viaReal);
    EXPECT_NE(IdentifyFolder(root.Path()), viaReal);
    EXPECT_FALSE(IdentifyFolder(root / "missing"));
}

}  // namespace
}  // namespace favorites
