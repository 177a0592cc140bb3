"""The favourites with the sizes a large profile brings, on the real program: a folder of
100,000 shortcuts in the drop-down and the pane, and the import of a profile of 1,000,000
bookmarks. The fixtures are made here at run time, in memory where the machine has a tmpfs,
as a hundred thousand files cost a disk minutes to remove."""

import os
import shutil
import sqlite3
import tempfile
import unittest

import harness
import test_favorites
import test_import

SHORTCUTS = 100_000
BOOKMARKS = 1_000_000
LIMIT = 100_000  # the bookmarks one import takes


def load_tests(loader, tests, pattern):
    """Only the tests of this module: the classes take their helpers from the modules of the
    smaller favourites tests, whose own tests run there."""
    suite = unittest.TestSuite()
    for case in (LargeFolderTest, LargeImportTest):
        suite.addTests(case(name) for name in sorted(vars(case)) if name.startswith("test_"))
    return suite


def memory_folder(test):
    """A folder for a large fixture, removed when the test ends."""
    base = "/dev/shm" if os.path.isdir("/dev/shm") else test.tmp
    folder = tempfile.mkdtemp(prefix="tabrino-large-", dir=base)
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def name_favorites_folder(test, folder):
    with open(os.path.join(test.x.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w",
              encoding="utf-8") as dirs:
        dirs.write(f'XDG_FAVORITES_DIR="{folder}"\n')


class LargeFolderTest(test_favorites.FavoritesTest):
    def setUp(self):
        super().setUp()
        self.folder = memory_folder(self)
        name_favorites_folder(self, self.folder)

    def test_a_folder_of_100000_shortcuts_drops_down_capped_and_the_rest_is_in_the_pane(self):
        big = os.path.join(self.folder, "大文件夹")
        os.makedirs(big)
        # Links to a few files: a file takes some 65,000 links at most.
        for i in range(SHORTCUTS):
            path = os.path.join(big, f"网站 {i:06d}.url")
            if i % 50_000 == 0:
                first = self.write(path, test_favorites.shortcut(self.server.url("/a.html")))
            else:
                os.link(first, path)
        self.write("Alpha.url", test_favorites.shortcut(self.server.url("/b.html")))
        program = self.open_on("/blank.html")
        top = self.menu_level(program, None, "arrow")
        self.assertEqual(top, ["大文件夹", "Alpha"])
        opened = program.log.find("favorites-menu")[-1]
        level = self.menu_level(program, opened, "Down", "Right")
        self.assertEqual(len(level), 200 + 2)
        self.assertEqual(level[:2], ["网站 000000", "网站 000001"])
        self.assertEqual(level[-3:], ["网站 000199", "", "更多收藏…"])
        self.x.screenshot("large-folder-menu")

        # The last entry shows the folder whole in the pane.
        self.keys("End", "Return")
        shown = program.log.wait("pane-folder")
        self.assertEqual((shown["path"], shown["items"]), (big, SHORTCUTS))
        self.pane_window(program)
        self.x.screenshot("large-folder-pane")

        # The browser lives on: the drop-down opens a favourite again.
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        opened = program.log.find("favorites-menu")[-1]
        self.assertEqual(self.menu_level(program, opened, "arrow"), top)
        mark = program.log.find("before-navigate")[-1]
        self.keys("Down", "Down", "Return")
        self.wait_loaded(program, "/b.html", after=mark)


class LargeImportTest(test_import.ImportTest):
    def setUp(self):
        super().setUp()
        self.folder = memory_folder(self)
        name_favorites_folder(self, self.folder)

    def write_million(self, places):
        """A profile's bookmarks menu holding BOOKMARKS bookmarks of one page."""
        os.remove(places)
        test_import.write_places(places, [
            (1, 2, 0, 0, "", None, "root________"),
            (2, 2, 1, 0, "menu", None, "menu________"),
            (3, 1, 2, 0, "页 0", self.server.url("/b.html"), None),
        ])
        db = sqlite3.connect(places)
        db.executemany(
            "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid)"
            " VALUES (?, 1, 3, 2, ?, ?, ?)",
            ((4 + i, 1 + i, f"页 {1 + i}", f"g{4 + i}") for i in range(BOOKMARKS - 1)))
        db.commit()
        db.close()

    def test_a_profile_of_a_million_bookmarks_is_listed_whole_and_the_import_names_the_limit(self):
        self.write_million(os.path.join(self.x.home, ".mozilla", "firefox", "x1.default",
                                        "places.sqlite"))
        program = self.open_program()
        self.open_dialog(program)
        listed = program.log.wait("import-profiles")["lines"].split("\n")
        self.assertEqual(listed[0],
                         f"Firefox：default-release（{BOOKMARKS} 个书签，一次最多导入 {LIMIT} 个）")
        self.keys("alt+n")
        told = program.log.wait("import-message", timeout=120)["text"]
        self.x.screenshot("large-import-result")
        self.assertIn(f"已导入 {LIMIT} 个收藏", told)
        self.assertIn("跳过 0 个", told)
        self.assertIn(f"已达到一次导入 {LIMIT} 个书签的上限，另有 {BOOKMARKS - LIMIT} 个书签未导入。", told)
        self.close_message(program, "导入收藏")
        menu = os.path.join(self.folder, "从 Firefox 导入", "书签菜单")
        self.assertEqual(len(os.listdir(menu)), LIMIT)
