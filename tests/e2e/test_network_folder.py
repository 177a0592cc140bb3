"""The favourites folder on a file system that does not do the kernel's no-replace rename, as
network and user-space file systems do not: adding a page and renaming in the organiser
work, and never replace a file."""

import os
import unittest

import fusefolder
import harness
import test_favorites


def shortcut(url):
    return f"[InternetShortcut]\r\nURL={url}\r\n".encode()


@unittest.skipUnless(fusefolder.available(), "no user-space file systems here")
class NetworkFolderTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        # What the user's folder holds, seen by the test past the file system.
        self.backing = os.path.join(self.tmp, "server")
        fuse = fusefolder.FuseFolder(self.backing, os.path.join(self.x.home, "收藏夹"),
                                     os.path.join(self.tmp, "fuse.log"))
        self.addCleanup(fuse.close)
        config = self.x.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
            dirs.write('XDG_FAVORITES_DIR="$HOME/收藏夹"\n')

    # Driven as the favourites tests drive the program.
    open_on = test_favorites.FavoritesTest.open_on
    keys = test_favorites.FavoritesTest.keys
    focus = test_favorites.FavoritesTest.focus
    named_window = test_favorites.FavoritesTest.named_window
    until = test_favorites.FavoritesTest.until

    def backing_names(self, relative=""):
        return sorted(os.listdir(os.path.join(self.backing, relative)))

    def test_adding_a_page_writes_its_shortcut(self):
        program = self.open_on("/a.html")
        self.keys("alt+a", "a")
        dialog = self.named_window("添加到收藏夹", program)
        self.x.screenshot("add-favourite")
        self.focus(dialog)
        # The file it was written as gets the name by a second name, then loses its own.
        self.until(lambda: self.backing_names() == ["Page A.url"], "Return",
                   what="the new shortcut file alone")
        with open(os.path.join(self.backing, "Page A.url"), "rb") as file:
            self.assertEqual(file.read(), shortcut(self.server.url("/a.html")))

    def test_the_organiser_renames_a_folder_and_a_shortcut(self):
        os.makedirs(os.path.join(self.backing, "旧文件夹"))
        with open(os.path.join(self.backing, "旧文件夹", "Inside.url"), "wb") as file:
            file.write(shortcut(self.server.url("/b.html")))
        with open(os.path.join(self.backing, "Old name.url"), "wb") as file:
            file.write(shortcut(self.server.url("/b.html")))
        program = self.open_on("/a.html")
        self.keys("alt+a", "o")
        dialog = self.named_window("整理收藏夹", program)
        self.focus(dialog)
        # The tree lists the folder itself, then 旧文件夹 and Old name. A folder takes its new
        # name as an empty stand-in first, a shortcut as a second name: each rename is over
        # once the folder holds exactly what follows it. The new names are typed in ASCII:
        # xdotool may drop a character it has to map to a key of its own.
        for row, name, after in ((1, "Folder", ["Folder", "Old name.url"]),
                                 (2, "Renamed", ["Folder", "Renamed.url"])):
            self.keys("Home", *["Down"] * row, "alt+r")
            self.x.screenshot(f"organiser-renaming-{row}")
            self.keys("ctrl+a")
            self.x.run(["xdotool", "type", "--delay", "20", name])
            self.keys("Return")
            harness.wait_for(lambda: self.backing_names() == after, what=f"the renamed {name}")
        self.assertEqual(self.backing_names("Folder"), ["Inside.url"])
        self.keys("Escape")
