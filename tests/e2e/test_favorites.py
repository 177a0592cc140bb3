"""The favourites on the real program: the user's folder of shortcut files named by
user-dirs.dirs, the favourites button's drop-down and pane, and adding and organising
shortcuts through the 收藏 menu, all driven with real keys and clicks."""

import os
import re
import subprocess
import urllib.parse

import harness

TABS = "tab-added"
ROW_HEIGHT = 21


def rect(text):
    return tuple(int(v) for v in text.split(","))


def centre(area):
    x, y, w, h = area
    return x + w // 2, y + h // 2


def shortcut(url, encoding="utf-8", section="InternetShortcut"):
    return f"[{section}]\r\nURL={url}\r\nModified=0\r\n".encode(encoding)


class FavoritesTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.x.home, "收藏夹")
        os.makedirs(self.folder)
        config = self.x.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
            dirs.write('# written by the test\nXDG_FAVORITES_DIR="$HOME/收藏夹"\n')

    def write(self, relative, data):
        path = os.path.join(self.folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        return path

    def open_on(self, path):
        url = self.server.url(path)
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        self.layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if e.get("arrows")][-1:],
            what="a layout with the toolbar's buttons")[-1]
        self.window = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        return program

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", "--delay", "80", *keys])

    def click_at(self, point):
        self.x.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"])

    def press_favourites_arrow(self):
        self.click_at(centre(rect(self.layout["arrows"]["32779"])))

    def press_favourites_body(self):
        x, y, w, h = rect(self.layout["buttons"]["32779"])
        arrow = rect(self.layout["arrows"]["32779"])
        self.click_at((x + (w - arrow[2]) // 2, y + h // 2))

    def wait_loaded(self, program, path, after=None):
        return program.log.wait("document-complete", url=self.server.url(path), after=after)

    def named_window(self, name, program):
        def found():
            ids = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                              "--name", f"^{name}$"], check=False).split()
            return [int(i) for i in ids]
        return harness.wait_for(found, what=f"the window {name!r}")[0]

    def focus(self, window):
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])

    def until(self, done, *keys, what):
        """Presses the keys until done() holds: a dialog that has just come up may not take
        its first keys yet."""
        def pressed():
            if done():
                return True
            self.keys(*keys)
            return False
        harness.wait_for(pressed, what=what, interval=2.5)

    def test_drop_down_opens_a_sub_folders_shortcut_in_the_active_page(self):
        self.write("Alpha.url", shortcut(self.server.url("/a.html")))
        self.write("新闻/本地.url", shortcut(self.server.url("/gbk.html"), "gbk"))
        self.write("新闻/国际.url", shortcut(self.server.url("/b.html")))
        self.write("中文.url", shortcut(self.server.url("/frames.html"), "gbk"))
        program = self.open_on("/blank.html")
        self.press_favourites_arrow()
        self.x.screenshot("favourites-menu")
        # Folders first, then shortcuts, each in name order (Chinese in pinyin order):
        # 新闻 ▸ (本地, 国际), Alpha, 中文.
        mark = program.log.find("before-navigate")[-1]
        self.keys("Down", "Right", "Return")
        self.wait_loaded(program, "/gbk.html", after=mark)
        self.assertEqual(len(program.log.find(TABS)), 1, "a favourite opens in the active page")
        self.x.wait_for_window_name(lambda name: name.startswith(harness.GBK_TITLE))

        mark = program.log.find("document-complete")[-1]
        self.press_favourites_arrow()
        self.keys("Down", "Down", "Down", "Return")
        self.wait_loaded(program, "/frames.html", after=mark)
        self.assertEqual(len(program.log.find(TABS)), 1)

    def test_a_page_added_through_the_dialog_is_on_disk_and_in_the_next_drop_down(self):
        program = self.open_on("/a.html")
        self.keys("alt+a", "a")
        dialog = self.named_window("添加到收藏夹", program)
        self.x.screenshot("add-favourite")
        self.focus(dialog)
        path = os.path.join(self.folder, "Page A.url")
        self.until(lambda: os.path.exists(path), "Return", what="the new shortcut file")
        with open(path, "rb") as file:
            self.assertEqual(file.read(),
                             f"[InternetShortcut]\r\nURL={self.server.url('/a.html')}\r\n".encode())

        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        self.press_favourites_arrow()
        mark = program.log.find("before-navigate")[-1]
        self.keys("Down", "Return")
        self.wait_loaded(program, "/a.html", after=mark)

    def test_renames_and_deletions_in_the_organiser_reach_the_drop_down(self):
        self.write("Old name.url", shortcut(self.server.url("/b.html")))
        self.write("Doomed.url", shortcut(self.server.url("/frames.html")))
        program = self.open_on("/a.html")
        self.keys("alt+a", "o")
        dialog = self.named_window("整理收藏夹", program)
        self.focus(dialog)
        # The keys go to the tree, which lists the folder, then Doomed and Old name.
        self.until(lambda: not os.path.exists(os.path.join(self.folder, "Doomed.url")),
                   "Home", "Down", "alt+d", what="the deleted shortcut to go")
        self.keys("Home", "Down", "alt+r")
        self.x.screenshot("organiser-renaming")
        self.keys("ctrl+a")
        self.x.run(["xdotool", "type", "--delay", "20", "Renamed"])
        self.keys("Return")
        renamed = os.path.join(self.folder, "Renamed.url")
        harness.wait_for(lambda: os.path.exists(renamed), what="the renamed shortcut")
        self.assertEqual(sorted(os.listdir(self.folder)), ["Renamed.url"])
        trash = os.path.join(self.x.env["XDG_DATA_HOME"], "Trash", "files")
        self.assertIn("Doomed.url", os.listdir(trash), "deleting moves to the trash")
        self.keys("Escape")

        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        self.press_favourites_arrow()
        mark = program.log.find("before-navigate")[-1]
        self.keys("Down", "Return")
        self.wait_loaded(program, "/b.html", after=mark)

    def shown_panes(self, program):
        """The program's managed, shown windows without a caption: the pane."""
        managed = self.x.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        managed = {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", managed)}
        ids = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                          "--name", "^$"], check=False).split()
        frames = set(self.x.windows(visible_only=False))
        return [int(w) for w in ids if int(w) in managed and int(w) not in frames]

    def click_row(self, pane, row):
        # Rows of the tree are a line of the interface font high, from the pane's top.
        self.x.click(pane, 60, 12 + ROW_HEIGHT * row)

    def pane_window(self, program):
        return harness.wait_for(lambda: self.shown_panes(program), what="the pane")[0]

    def test_the_pane_opens_shortcuts_keeps_its_tree_and_comes_back_where_it_was_left(self):
        self.write("新闻/本地.url", shortcut(self.server.url("/gbk.html"), "gbk"))
        self.write("新闻/国际.url", shortcut(self.server.url("/b.html")))
        self.write("Alpha.url", shortcut(self.server.url("/frames.html")))
        program = self.open_on("/a.html")
        self.press_favourites_body()
        pane = self.pane_window(program)
        # Selecting the folder unfolds it; selecting its first shortcut opens it in the page.
        mark = program.log.find("before-navigate")[-1]
        self.click_row(pane, 0)
        self.click_row(pane, 1)
        self.wait_loaded(program, "/gbk.html", after=mark)
        self.x.screenshot("favourites-pane")
        self.assertEqual(len(program.log.find(TABS)), 1)

        self.keys("Escape")
        harness.wait_for(lambda: not self.shown_panes(program), what="the pane to hide")
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        self.press_favourites_body()
        pane = self.pane_window(program)
        # The folder is still open: the third row is its second shortcut.
        mark = program.log.find("before-navigate")[-1]
        self.click_row(pane, 2)
        self.wait_loaded(program, "/b.html", after=mark)

        before = self.x.window_geometry(pane)
        self.x.run(["xdotool", "windowmove", str(pane), "123", "234"])
        moved = harness.wait_for(
            lambda: (lambda now: now if now != before else None)(self.x.window_geometry(pane)),
            what="the pane to move")
        self.x.ask_to_close(pane)
        self.x.ask_to_close(self.window)
        program.popen.wait(harness.DEFAULT_TIMEOUT)
        self.finish(program)

        again = self.open_on("/a.html")
        self.press_favourites_body()
        pane = self.pane_window(again)
        harness.wait_for(lambda: self.x.window_geometry(pane) == moved,
                         what=f"the pane back at {moved}")

    def write_named(self, name, data):
        """A file whose name is given as bytes, in whatever encoding another system wrote."""
        path = os.path.join(os.fsencode(self.folder), name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)

    def menu_level(self, program, after, *keys):
        """Presses the keys and returns the labels of the menu level they open."""
        if keys and keys[0] == "arrow":
            self.press_favourites_arrow()
            keys = keys[1:]
        if keys:
            self.keys(*keys)
        return program.log.wait("favorites-menu", after=after)["labels"].split("\n")

    def test_names_in_the_drop_down_show_as_they_are_written(self):
        self.write_named("名字GBK.url".encode("gbk"), shortcut(self.server.url("/gbk.html")))
        self.write_named("文件夹/里面.url".encode("gbk"), shortcut(self.server.url("/a.html")))
        for name in ("北京", "中国", "A&B", "&&x", "\u202egpj.exe", "长" * 80):
            self.write(name + ".url", shortcut(self.server.url("/b.html")))
        # A link to nowhere is listed too, and opens nothing.
        os.symlink("nowhere", os.path.join(self.folder, "失效.url"))
        program = self.open_on("/blank.html")
        self.assertEqual(
            self.menu_level(program, None, "arrow"),
            ["文件夹", "&&x", "A&B", "gpj.exe", "北京", "长" * 30 + "…" + "长" * 29,
             "名字GBK", "失效", "中国"])
        self.x.screenshot("favourites-menu-names")
        mark = program.log.find("before-navigate")[-1]
        self.keys(*["Down"] * 7, "Return")
        self.wait_loaded(program, "/gbk.html", after=mark)

    def test_a_long_address_is_cut_between_characters(self):
        start = self.server.url("/b.html?q=中文")
        padding = "x" * (2046 - len(start.encode()))
        # 2046 bytes, then a character of three bytes across the cut at 2047.
        self.write("长地址.url", shortcut(start + padding + "中文"))
        program = self.open_on("/a.html")
        self.press_favourites_arrow()
        self.keys("Down", "Return")
        # Fails on a timeout when the page asked for is any other.
        self.server.wait_for_request("/b.html?q=" + urllib.parse.quote("中文") + padding)

    def test_the_pane_opens_a_shortcut_fifty_folders_down(self):
        # Each name is 90 bytes: the path of the deepest folder is longer than the kernel takes.
        name = "深" * 30
        fd = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for _ in range(50):
                os.mkdir(name, dir_fd=fd)
                inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = inner
            shortcut_fd = os.open("底.url", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
            os.write(shortcut_fd, shortcut(self.server.url("/b.html")))
            os.close(shortcut_fd)
        finally:
            os.close(fd)
        self.assertGreater(len(os.fsencode(self.folder)) + 50 * (len(name.encode()) + 1), 4096)
        program = self.open_on("/a.html")
        self.press_favourites_body()
        pane = self.pane_window(program)
        mark = program.log.find("before-navigate")[-1]
        # Selecting a folder unfolds it, so each step down is the next folder, then the shortcut.
        self.click_row(pane, 0)
        self.keys(*["Down"] * 50)
        self.wait_loaded(program, "/b.html", after=mark)
        self.x.screenshot("favourites-pane-deep")

    def row_pixels(self, pane, row):
        """The pixels of a row of the pane's tree as the window shows them, less its edges."""
        _, _, width, _ = self.x.window_geometry(pane)
        done = subprocess.run(
            ["import", "-window", str(pane), "-crop",
             f"{width - 4}x{ROW_HEIGHT - 6}+2+{4 + ROW_HEIGHT * row}", "+repage", "rgb:-"],
            env=self.x.env, capture_output=True, timeout=harness.DEFAULT_TIMEOUT, check=True)
        return done.stdout

    def test_the_pane_shows_the_item_under_the_pointer(self):
        self.write("Alpha.url", shortcut(self.server.url("/a.html")))
        self.write("Beta.url", shortcut(self.server.url("/b.html")))
        program = self.open_on("/a.html")
        self.press_favourites_body()
        pane = self.pane_window(program)
        self.focus(pane)
        _, _, _, height = self.x.window_geometry(pane)
        self.x.run(["xdotool", "mousemove", "--window", str(pane), "40", str(height - 10)])
        plain = [self.row_pixels(pane, row) for row in (0, 1)]
        self.x.run(["xdotool", "mousemove", "--window", str(pane), "40", str(12 + ROW_HEIGHT)])
        harness.wait_for(lambda: self.row_pixels(pane, 1) != plain[1],
                         what="the row under the pointer to show it")
        self.x.screenshot("favourites-pane-hover")
        self.assertEqual(self.row_pixels(pane, 0), plain[0], "only the row under the pointer")
        self.x.run(["xdotool", "mousemove", "--window", str(pane), "40", "12"])
        harness.wait_for(lambda: self.row_pixels(pane, 1) == plain[1] and
                         self.row_pixels(pane, 0) != plain[0],
                         what="the highlight to follow the pointer")
        self.assertEqual(program.log.find("before-navigate", url=self.server.url("/b.html")), [],
                         "hovering opens nothing")
