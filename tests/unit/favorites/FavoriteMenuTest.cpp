/*
 * Writes folders of shortcuts to disk, builds the menu model from them and compares it with one
 * line of expected text per case. MenuCases holds the table, and RunMenuCases runs it, rendering
 * each menu and also checking how its indices are numbered. Mismatches are collected as text
 * because RunWithoutRoot may run the cases in a child process, which hands its result back through
 * a pipe; an empty text means success. The last test covers the step after the menu, from an index
 * to a command id and back to a URL.
 */
#include "favorites/FavoriteMenu.h"

#include "TempFolder.h"
#include "res/ResourceIds.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

namespace favorites {
namespace {

using test::TempFolder;

// The address goes in byte for byte, so a case can pass GBK as well as UTF-8.
std::string Shortcut(std::string_view url) {
    return "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
}

// "Folder{...}" for a folder, "label=url" for a shortcut, blank-separated, in display order;
// "+n" ends a level with n entries left out.
std::string Render(const std::vector<FavoriteMenuEntry>& entries,
                   const std::vector<std::string>& urls, std::size_t leftOut) {
    std::string text;
    for (const FavoriteMenuEntry& entry : entries) {
        text += text.empty() ? "" : " ";
        if (entry.isFolder) {
            text += entry.label + "{" + Render(entry.children, urls, entry.leftOut) + "}";
        } else {
            // An index past the table prints as "?" and shows up as a mismatch instead of reading
            // out of bounds.
            text += entry.label + "=" + (entry.index < urls.size() ? urls[entry.index] : "?");
        }
    }
    if (leftOut > 0) {
        text += (text.empty() ? "+" : " +") + std::to_string(leftOut);
    }
    return text;
}

// Indices run depth-first without gaps: a level's shortcuts take consecutive indices in display
// order, before any index of its sub-folders. Returns the next index, or nothing on a breach.
std::optional<std::size_t> CheckIndices(const std::vector<FavoriteMenuEntry>& entries,
                                        std::size_t next, std::size_t total) {
    // Because of the short circuit, next moves on only for shortcuts; folders take no index of
    // their own.
    for (const FavoriteMenuEntry& entry : entries) {
        if (!entry.isFolder && entry.index != next++) {
            return std::nullopt;
        }
    }
    // Nothing here requires sub-folders to be numbered in display order, only that each fills one
    // unbroken run. They are therefore put in order by their lowest index before the runs are
    // checked.
    std::vector<std::pair<std::size_t, const FavoriteMenuEntry*>> byFirstIndex;
    // A std::function, since the lambda calls itself. It searches all depths, because a folder may
    // hold nothing but folders, and gives nothing when there is no shortcut below.
    std::function<std::optional<std::size_t>(const FavoriteMenuEntry&)> lowest =
        [&](const FavoriteMenuEntry& folder) -> std::optional<std::size_t> {
        std::optional<std::size_t> low;
        for (const FavoriteMenuEntry& child : folder.children) {
            const std::optional<std::size_t> candidate =
                child.isFolder ? lowest(child) : std::optional(child.index);
            if (candidate && (!low || *candidate < *low)) {
                low = candidate;
            }
        }
        return low;
    };
    for (const FavoriteMenuEntry& entry : entries) {
        if (entry.isFolder) {
            const std::optional<std::size_t> low = lowest(entry);
            if (!low) {
                return std::nullopt;  // an empty folder must have been left out
            }
            byFirstIndex.emplace_back(*low, &entry);
        }
    }
    std::ranges::sort(byFirstIndex);
    for (const auto& [low, folder] : byFirstIndex) {
        // A run has to start exactly where the one before ended. With two shortcuts on this level
        // at 0 and 1 and a folder of three from 2, the next folder must start at 5; a gap or an
        // overlap fails.
        if (low != next) {
            return std::nullopt;
        }
        const std::optional<std::size_t> after = CheckIndices(folder->children, next, total);
        if (!after) {
            return std::nullopt;
        }
        next = *after;
    }
    // Returns the first unused index, which the level above goes on from. The outermost caller
    // compares it with the table size, so a URL that no entry refers to is noticed too.
    return next <= total ? std::optional(next) : std::nullopt;
}

// One row of the table: make fills a fresh folder and expected is its menu as Render writes it.
// The fields with defaults come last, so a row that sets only levelLimit still has to spell out
// nullptr and "" before it.
struct MenuCase {
    const char* name;
    std::function<void(const TempFolder&)> make;
    std::string expected;
    std::function<void(const TempFolder&)> edit = nullptr;  // then built again
    std::string expectedAfterEdit = "";
    std::size_t levelLimit = kMenuLevelLimit;
};

// The folder is a plain prefix, so it needs its trailing slash, or is empty for the top level.
// Each shortcut opens an address made from its own name.
void WriteShortcuts(const TempFolder& f, const std::string& folder,
                    std::initializer_list<const char*> names) {
    for (const char* name : names) {
        f.Write(folder + name + ".url", Shortcut(std::string("http://") + name + "/"));
    }
}

// Writes the files and returns the expected text, or with files false just returns the text; only
// then may folder be null. The same loop serves both, so names and addresses cannot drift apart.
std::string ManyShortcuts(int count, bool files, const TempFolder* folder) {
    std::string expected;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // Zero padding makes the order by name equal the order by number, up to 999.
        std::snprintf(name, sizeof name, "s%03d", i);
        const std::string url = "http://s.test/" + std::to_string(i);
        if (files) {
            folder->Write(std::string(name) + ".url", Shortcut(url));
        }
        expected += (expected.empty() ? "" : " ") + std::string(name) + "=" + url;
    }
    return expected;
}

const std::vector<MenuCase>& MenuCases() {
    // Built once, on the first call, and then shared by reference.
    static const std::vector<MenuCase> cases = {
        {"empty folder", [](const TempFolder&) {}, ""},
        {"only other files and upper-case extensions",
         [](const TempFolder& f) {
             // Only the lower-case extension counts, so neither Big.URL nor Mixed.Url is listed,
             // and a sub-folder with no shortcut at any depth disappears.
             f.Write("notes.txt", "URL=http://x/");
             f.Write("Big.URL", Shortcut("http://big/"));
             f.Write("Mixed.Url", Shortcut("http://mixed/"));
             f.Write("sub/readme.txt", "x");
             f.MakeFolder("sub/deeper");
         },
         ""},
        {"folders b A c above shortcuts b A",
         [](const TempFolder& f) {
             // Written out of order on purpose of the case: folders come before shortcuts, and
             // within each group the case of letters is ignored, giving A, b, c.
             f.Write("b.url", Shortcut("http://b/"));
             f.Write("A.url", Shortcut("http://a/"));
             for (const char* folder : {"b", "A", "c"}) {
                 f.Write(std::string(folder) + "/in" + folder + ".url",
                         Shortcut(std::string("http://") + folder + "/in"));
             }
         },
         "A{inA=http://A/in} b{inb=http://b/in} c{inc=http://c/in} A=http://a/ b=http://b/"},
        {"hidden file skipped, hidden folder kept",
         [](const TempFolder& f) {
             f.Write(".secret.url", Shortcut("http://secret/"));
             f.Write(".stash/kept.url", Shortcut("http://kept/"));
             f.Write("shown.url", Shortcut("http://shown/"));
         },
         ".stash{kept=http://kept/} shown=http://shown/"},
        {"a file named .url has an empty label",
         [](const TempFolder& f) { f.Write(".url", Shortcut("http://bare/")); }, "=http://bare/"},
        {"URL outside the section opens the empty URL",
         [](const TempFolder& f) {
             // The URL line stands before the section header and does not count. The shortcut is
             // still listed, only with an empty address.
             f.Write("loose.url", "URL=http://loose/\r\n[InternetShortcut]\r\nIconIndex=0\r\n");
         },
         "loose="},
        {"sub-folder holding only sub-folders is shown",
         [](const TempFolder& f) {
             f.Write("outer/inner/deep.url", Shortcut("http://deep/"));
             f.MakeFolder("outer/empty");
         },
         "outer{inner{deep=http://deep/}}"},
        {"Chinese names in GBK order, GBK and UTF-8 URLs",
         [](const TempFolder& f) {
             // In GBK 百 is B0 D9 and 新 is D0 C2, both after Latin letters, hence zz, 百度, 新浪. The
             // address below holds raw GBK bytes and must come out as UTF-8.
             f.Write("新浪.url", Shortcut("http://sina.test/"));
             f.Write("百度.url", Shortcut("http://b.test/\xB0\xD9\xB6\xC8"));
             f.Write("zz.url", Shortcut("http://z.test/中文"));
         },
         "zz=http://z.test/中文 百度=http://b.test/百度 新浪=http://sina.test/"},
        {"edited file between two builds",
         [](const TempFolder& f) { f.Write("page.url", Shortcut("http://old/")); },
         "page=http://old/",
         [](const TempFolder& f) { f.Write("page.url", Shortcut("http://new/")); },
         "page=http://new/"},
        {"symbolic-link loop visited once",
         [](const TempFolder& f) {
             f.Write("a/x.url", Shortcut("http://x/"));
             // Link targets are relative to the folder of the link, so both links lead back to the
             // top folder. Neither may appear as an entry, and the walk has to end.
             ASSERT_EQ(symlink("..", (f / "a/up").c_str()), 0);
             ASSERT_EQ(symlink(".", (f / "self").c_str()), 0);
         },
         "a{x=http://x/}"},
        {"unreadable shortcuts listed opening nothing, a FIFO and an unreadable folder not",
         [](const TempFolder& f) {
             f.Write("locked/x.url", Shortcut("http://locked/"));
             // Taken away after the file inside was written, since nothing could be created there
             // afterwards. The folder then vanishes from the menu, while a shortcut that cannot be
             // read stays, with an empty address.
             chmod((f / "locked").c_str(), 0);
             chmod(f.Write("closed.url", Shortcut("http://closed/")).c_str(), 0);
             ASSERT_EQ(symlink("nowhere", (f / "dangling.url").c_str()), 0);
             // Opening a FIFO for reading blocks until someone writes to it, so building the menu
             // must not open this one, neither directly nor through the link made next.
             ASSERT_EQ(mkfifo((f / "pipe.url").c_str(), 0600), 0);
             ASSERT_EQ(symlink("pipe.url", (f / "to pipe.url").c_str()), 0);
             f.Write("open/y.url", Shortcut("http://open/"));
             f.Write("z.url", Shortcut("http://z/"));
         },
         "open{y=http://open/} closed= dangling= z=http://z/"},
        {"GBK names shown as text and sorted by their characters",
         [](const TempFolder& f) {
             // The order follows the GBK codes of the characters: 北 B1, 名 C3, 中 D6 as first bytes.
             // Sorting the names as stored would put 名字GBK first and 中国 before 北京.
             f.Write("\xC3\xFB\xD7\xD6GBK.url", Shortcut("http://gbk/"));  // 名字GBK
             f.Write("北京.url", Shortcut("http://bj/"));
             f.Write("中国.url", Shortcut("http://cn/"));
             f.Write("\xCE\xC4\xBC\xFE\xBC\xD0/in.url", Shortcut("http://in/"));  // 文件夹
         },
         "文件夹{in=http://in/} 北京=http://bj/ 名字GBK=http://gbk/ 中国=http://cn/"},
        {"right-to-left override dropped from a name",
         [](const TempFolder& f) { f.Write("\u202Egpj.exe.url", Shortcut("http://x/")); },
         "gpj.exe=http://x/"},
        {"600 shortcuts all listed without a limit",
         [](const TempFolder& f) { ManyShortcuts(600, true, &f); },
         ManyShortcuts(600, false, nullptr), nullptr, "", kNoLevelLimit},
        {"a level past its limit keeps its first folders, then its first shortcuts",
         [](const TempFolder& f) {
             // The limit of 3 holds for each level separately. At the top, folders A and B leave
             // room for s0 and three shortcuts are left out; inside A three of four fit. Entries
             // left out get no URL either, or the index check would fail.
             WriteShortcuts(f, "", {"s3", "s1", "s2", "s0"});
             WriteShortcuts(f, "B/", {"b"});
             WriteShortcuts(f, "A/", {"a2", "a0", "a3", "a1"});
         },
         "A{a0=http://a0/ a1=http://a1/ a2=http://a2/ +1} B{b=http://b/} s0=http://s0/ +3", nullptr,
         "", 3},
        {"folders past the limit are left out whole",
         [](const TempFolder& f) {
             // Four folders and a shortcut against a limit of 2: a and b stay, and c, d and s make
             // "+3". A folder left out counts as one, whatever it holds.
             WriteShortcuts(f, "d/", {"x"});
             WriteShortcuts(f, "c/", {"x"});
             WriteShortcuts(f, "b/", {"x"});
             WriteShortcuts(f, "a/", {"x"});
             WriteShortcuts(f, "", {"s"});
         },
         "a{x=http://x/} b{x=http://x/} +3", nullptr, "", 2},
        {"a level of exactly the limit is whole",
         [](const TempFolder& f) {
             // Two entries at a limit of 2 leave nothing out, so no "+" may appear.
             WriteShortcuts(f, "", {"b", "a"});
         },
         "a=http://a/ b=http://b/", nullptr, "", 2},
    };
    return cases;
}

// Runs the cases and describes every mismatch.
std::string RunMenuCases() {
    std::string failures;
    for (const MenuCase& c : MenuCases()) {
        const TempFolder folder;
        c.make(folder);
        const auto check = [&](const std::string& expected, const char* step) {
            // Reads the folder anew at each step. A model kept from the first build would show the
            // old address after the edit.
            const FavoriteMenu menu = BuildFavoriteMenuModel(folder.Path(), c.levelLimit);
            const std::string got = Render(menu.entries, menu.favoriteUrls, menu.leftOut);
            if (got != expected) {
                failures += std::string(c.name) + step + ": expected \"" + expected + "\", got \"" +
                            got + "\"\n";
            }
            // An empty optional equals no number, so this one comparison catches both a breach in
            // the numbering and a table longer than the menu.
            if (CheckIndices(menu.entries, 0, menu.favoriteUrls.size()) !=
                menu.favoriteUrls.size()) {
                failures += std::string(c.name) + step + ": indices not depth-first without gaps\n";
            }
        };
        check(c.expected, "");
        if (c.edit) {
            c.edit(folder);
            check(c.expectedAfterEdit, " (after the edit)");
        }
    }
    return failures;
}

// Permissions do not stop root, so as root the cases run in a child that has given root up.
std::string RunWithoutRoot(std::string (*body)()) {
    if (geteuid() != 0) {
        return body();
    }
    // Carries the text of the child back, since memory written after the fork is not shared with
    // the parent.
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe\n";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
        const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
        // Sent if any step of giving up root fails, so the test fails with a reason instead of
        // running as root.
        std::string result = "could not give up root\n";
        // The order matters: once the user id is given up, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0) {
            result = body();
        }
        const ssize_t ignored = write(channel[1], result.data(), result.size());
        static_cast<void>(ignored);
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // which would otherwise act twice.
        _exit(0);
    }
    // The parent has to close its own writing end, or the read loop would never see the end of the
    // data.
    close(channel[1]);
    std::string result;
    char buffer[4096];
    // Reads to the end before waiting for the child. The other way round, a child with more text
    // than the pipe holds would block in its write, and both would wait for ever.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

TEST(FavoriteMenuTest, BuildsTheMenuCasesFromDisk) {
    EXPECT_EQ(RunWithoutRoot(RunMenuCases), "");
}

TEST(FavoriteMenuTest, AMissingOrUnnamedFolderGivesAnEmptyMenu) {
    const TempFolder folder;
    EXPECT_TRUE(BuildFavoriteMenuModel(folder / "missing").entries.empty());
    EXPECT_TRUE(BuildFavoriteMenuModel("").entries.empty());
    // A path that exists but is a file, not a folder, gives an empty menu as well.
    const std::string file = folder.Write("plain", "x");
    EXPECT_TRUE(BuildFavoriteMenuModel(file).entries.empty());
}

// Indices 0 to 511 use the first id range and those from 512 on the second, so 599 is 87 past the
// start of the second. Beyond both ranges the id is 0, which stands for no command and is not
// turned back into an index.
TEST(FavoriteMenuTest, CommandsServeEveryShortcutAndNothingElse) {
    using namespace res;
    const std::size_t more = ID_FAVORITE_MORE_LAST - ID_FAVORITE_MORE_FIRST + 1;
    const std::pair<std::size_t, int> ids[] = {
        {0, ID_FAVORITE_FIRST},
        {511, ID_FAVORITE_LAST},
        {512, ID_FAVORITE_MORE_FIRST},
        {599, ID_FAVORITE_MORE_FIRST + 87},
        {511 + more, ID_FAVORITE_MORE_LAST},
        {512 + more, 0},
    };
    for (const auto& [index, id] : ids) {
        SCOPED_TRACE(index);
        EXPECT_EQ(FavoriteCommandId(index), id);
        if (id != 0) {
            EXPECT_EQ(FavoriteIndexOfCommand(id), index);
        }
    }
    // The ids just outside both ranges, and that of the menu itself, must not be taken for a
    // shortcut.
    for (const int other : {ID_FAVORITE_FIRST - 1, ID_FAVORITE_LAST + 1, ID_FAVORITE_MORE_FIRST - 1,
                            ID_FAVORITE_MORE_LAST + 1, ID_FAVORITES}) {
        EXPECT_EQ(FavoriteIndexOfCommand(other), std::nullopt) << other;
    }

    std::vector<std::string> urls(600);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        urls[i] = "http://s.test/" + std::to_string(i);
    }
    // An entry with an empty address has a valid id but must open nothing.
    urls[3].clear();
    // The last of the 600 addresses, reached through the second id range.
    EXPECT_EQ(FavoriteUrlForCommand(urls, FavoriteCommandId(599)), "http://s.test/599");
    EXPECT_EQ(FavoriteUrlForCommand(urls, ID_FAVORITE_FIRST), "http://s.test/0");
    EXPECT_EQ(FavoriteUrlForCommand(urls, ID_FAVORITE_FIRST + 3), std::nullopt);   // empty URL
    EXPECT_EQ(FavoriteUrlForCommand(urls, FavoriteCommandId(600)), std::nullopt);  // past the table
    EXPECT_EQ(FavoriteUrlForCommand(urls, ID_FAVORITES), std::nullopt);
}

}  // namespace
}  // namespace favorites
