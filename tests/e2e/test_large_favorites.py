"""The favourites with the sizes a large profile brings, on the real program: a folder of
100,000 shortcuts in the drop-down and the pane. The fixtures are made here at run time, in memory where the machine has a tmpfs,
as a hundred thousand files cost a disk minutes to remove."""

import os
import shutil
import tempfile
import unittest

import harness
import test_favorites

SHORTCUTS = 100_000


def load_tests(loader, tests, pattern):
    """Only the tests of this module: the classes take their helpers from the module of the
    smaller favourites tests, whose own tests run there."""
    suite = unittest.TestSuite()
    for case in (LargeFolderTest,):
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
