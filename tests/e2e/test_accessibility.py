"""Every control of the main window on the accessibility bus, read as a screen reader reads
it: a private desktop with its session and accessibility buses, the toolkit's bridge on and
the web process sandbox on, the tree walked with pyatspi."""

import os
import signal
import subprocess

import accessibility
import harness

MENUS = ["文件(F)", "编辑(E)", "查看(V)", "收藏(A)", "帮助(H)"]
MENU_KEYS = ["<Alt>f;;", "<Alt>e;;", "<Alt>v;;", "<Alt>a;;", "<Alt>h;;"]
# The main toolbar, left to right, by the buttons' tooltips.
BUTTONS = ["向后", "向前", "停止", "刷新", "首页", "搜索", "查看源文件", "打印", "字体", "收藏"]
DROP_DOWNS = {"字体", "收藏"}


DOWNLOADS = "下载"
THING = bytes(range(256)) * 16


def only(found, what):
    if len(found) != 1:
        raise AssertionError(f"{len(found)} {what} in the tree, not one")
    return found[0]


def children(node):
    return [(child["role"], child["name"]) for child in node["children"]]


class AccessibilityTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.bus = accessibility.AccessibilityBus(self.x)
        self.addCleanup(self.bus.close)
        self.x.env = self.bus.env(self.x.env)
        self.reader = self.bus.reader()

    def open_on(self, path):
        url = self.server.url(path)
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        return program

    def frame(self, program, name=None):
        """The main window, or the window of that name."""
        tree = harness.wait_for(lambda: self.reader.tree(program.pid),
                                what="the program on the accessibility bus")
        windows = [w for w in tree["children"]
                   if (w["name"].endswith(" - Tabrino") if name is None else w["name"] == name)]
        return only(windows, f"windows {name or 'of pages'}")

    def wait_for_frame(self, program, accept, what, name=None):
        """The main window's tree, or that of the window of that name, once accept(tree)
        holds."""
        last = [{"role": "", "name": "nothing yet", "states": [], "children": []}]

        def accepted():
            program.check_running()
            try:
                last[:] = [self.frame(program, name)]
            except AssertionError:
                return None
            return last[0] if accept(last[0]) else None
        try:
            return harness.wait_for(accepted, what=what, interval=0.1)
        except harness.WaitTimeout as timeout:
            raise harness.WaitTimeout(f"{timeout}; the window last read:\n"
                                      + accessibility.outline(last[0])) from None

    def one(self, tree, role, name=None):
        return only(accessibility.nodes(tree, role, name), f"{role} {name or ''}".strip())

    def heard(self, kind, source_role, source_name=None, **fields):
        """Events of that kind the reader heard from such an object, since it last asked."""
        return [e for e in self.reader.events()
                if e["type"] == kind and e["source"]["role"] == source_role
                and source_name in (None, e["source"]["name"])
                and all(e.get(k) == v for k, v in fields.items())]

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def activate_window(self):
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame_window())])

    def load_typed(self, program, path):
        """Loads a page as a person does: the address box, the address, Enter."""
        self.activate_window()
        self.keys("ctrl+l")
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "10",
                    self.server.url(path)])
        self.keys("Return")
        program.log.wait("document-complete", page=1, url=self.server.url(path))

    def hand_over(self, path):
        """A second start with an address, which opens it in a new tab of the window."""
        done = subprocess.run([self.binary, self.server.url(path)], env=self.x.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def test_every_control_of_the_window_has_its_role_and_name(self):
        program = self.open_on("/a.html")
        program.log.wait("title-change", page=1, title="Page A")
        frame = self.wait_for_frame(
            program, lambda f: [t["name"] for t in accessibility.nodes(f, "page tab")]
            == ["Page A"], "the tab named after its page")

        menu_bar = self.one(frame, "menu bar")
        self.assertEqual(children(menu_bar), [("menu", name) for name in MENUS])
        self.assertEqual([m["actions"] for m in menu_bar["children"]], [["click"]] * len(MENUS))
        self.assertEqual([m["keys"] for m in menu_bar["children"]], [[k] for k in MENU_KEYS])
        # A menu's items are the toolkit's own, under the menu.
        self.one(menu_bar["children"][0], "menu item", "新窗口(N)")

        tool_bar = self.one(frame, "tool bar")
        self.assertEqual(children(tool_bar), [("push button", name) for name in BUTTONS])
        for button in tool_bar["children"]:
            self.assertEqual(button["actions"],
                             ["click", "press"] if button["name"] in DROP_DOWNS else ["click"],
                             button["name"])
        self.assertNotIn("sensitive", tool_bar["children"][0]["states"], "向后 on the first page")
        self.assertIn("sensitive", tool_bar["children"][3]["states"], "刷新")

        label = {"role": "label", "name": "地址：", "description": ""}
        box = self.one(frame, "combo box", "地址")
        self.assertEqual(box["relations"].get("labelled by"), [label])
        field = self.one(box, "text", "地址")
        self.assertEqual(field["relations"].get("labelled by"), [label])
        self.assertIn({"role": "combo box", "name": "地址", "description": ""},
                      self.one(frame, "label", "地址：")["relations"].get("label for", []))

        self.one(frame, "image", "Tabrino")
        status = self.one(frame, "status bar")
        self.assertEqual(status["name"], program.log.find("message-text")[-1]["text"])
        tab = self.one(self.one(status, "page tab list"), "page tab", "Page A")
        self.assertEqual(tab["actions"], ["click", "close", "menu"])
        self.assertIn("selected", tab["states"])
        self.one(frame, "document web", "Page A")

    def test_states_and_tabs_follow_the_pages_and_actions_act(self):
        program = self.open_on("/a.html")
        back = self.one(self.frame(program), "push button", "向后")
        self.assertNotIn("sensitive", back["states"])

        self.load_typed(program, "/b.html")
        self.wait_for_frame(
            program, lambda f: "sensitive" in self.one(f, "push button", "向后")["states"],
            "向后 to become sensitive")
        harness.wait_for(lambda: self.heard("object:state-changed:sensitive", "push button",
                                            "向后", detail1=1),
                         what="the bus to hear that 向后 became sensitive")

        seen = len(self.server.requests("/b.html"))
        self.assertTrue(self.reader.act(program.pid, "push button", "刷新", "click")["done"])
        harness.wait_for(lambda: len(self.server.requests("/b.html")) > seen,
                         what="the page asked for again")

        self.hand_over("/a.html")
        program.log.wait("document-complete", page=2, url=self.server.url("/a.html"))
        frame = self.wait_for_frame(
            program, lambda f: children(self.one(f, "page tab list"))
            == [("page tab", "Page B"), ("page tab", "Page A")], "a page tab for the new page")
        self.assertIn("selected", frame["children"] and self.one(frame, "page tab", "Page A")
                      ["states"])
        harness.wait_for(lambda: self.heard("object:children-changed:add", "page tab list"),
                         what="the bus to hear of the new page tab")
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)

        self.assertTrue(self.reader.act(program.pid, "page tab", "Page B", "click")["done"])
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=program.check_running)
        self.wait_for_frame(program,
                            lambda f: "selected" in self.one(f, "page tab", "Page B")["states"],
                            "the first page tab to be selected")

    def focused(self, frame):
        return [(n["role"], n["name"]) for n in accessibility.nodes(frame)
                if "focused" in n["states"] and n["role"] not in ("tool bar", "page tab list")]

    def press_until_focused(self, program, key, wanted):
        """Presses a key once and waits for the keyboard to be on that object."""
        self.keys(key)
        self.wait_for_frame(program, lambda f: self.focused(f) == [wanted],
                            f"{key} to give the keyboard to {wanted}")

    def test_the_keyboard_goes_round_the_bars_and_the_tabs(self):
        program = self.open_on("/a.html")
        self.hand_over("/b.html")
        program.log.wait("document-complete", page=2, url=self.server.url("/b.html"))
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=program.check_running)
        self.activate_window()
        self.keys("ctrl+l")
        self.wait_for_frame(program, lambda f: self.focused(f) == [("text", "地址")],
                            "the address box to have the keyboard")

        # The toolbar starts at its first button that works: the new page cannot go back.
        self.press_until_focused(program, "F6", ("push button", "停止"))
        self.press_until_focused(program, "Right", ("push button", "刷新"))
        seen = len(self.server.requests("/b.html"))
        self.keys("space")
        harness.wait_for(lambda: len(self.server.requests("/b.html")) > seen,
                         what="Space on 刷新 to ask for the page again")
        self.press_until_focused(program, "shift+F6", ("text", "地址"))

        self.keys("F6")
        self.press_until_focused(program, "F6", ("page tab", "Page B"))
        self.press_until_focused(program, "Left", ("page tab", "Page A"))
        self.keys("Return")
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)
        # The page shown has the keyboard, as after a click on its tab.
        self.wait_for_frame(program, lambda f: self.focused(f) == [],
                            "the page to have the keyboard")
        self.press_until_focused(program, "shift+F6", ("page tab", "Page A"))
        self.press_until_focused(program, "Right", ("page tab", "Page B"))
        # Shift and an arrow move the tab, and its page, as a drag does; the bus hears the
        # tabs leave their places and come back in the new order.
        self.keys("shift+Left")
        program.log.wait("tab-moved", page=2, to=0)
        self.wait_for_frame(program, lambda f: children(self.one(f, "page tab list"))
                            == [("page tab", "Page B"), ("page tab", "Page A")],
                            "Shift+Left to move the focused tab first")
        harness.wait_for(lambda: self.heard("object:children-changed:remove", "page tab list"),
                         what="the bus to hear the tab leave its place")
        # The menu key opens the tab's menu, as the right button does.
        self.keys("Menu")
        program.log.wait("tab-menu", index=0)
        self.keys("Escape")
        self.press_until_focused(program, "Right", ("page tab", "Page A"))
        self.press_until_focused(program, "Left", ("page tab", "Page B"))
        self.keys("Delete")
        self.wait_for_frame(program, lambda f: children(self.one(f, "page tab list"))
                            == [("page tab", "Page A")], "Delete to close the focused tab")

        # A menu opened from the keyboard has its first item chosen, which the item tells.
        self.keys("alt+h")
        self.wait_for_frame(
            program, lambda f: "selected" in self.one(f, "menu item", "关于 Tabrino(A)...")
            ["states"] and "selected" in self.one(f, "menu", "帮助(H)")["states"],
            "the help menu open on its item")
        self.keys("Escape", "Escape")

    def write_favourites(self):
        folder = os.path.join(self.x.home, "Favorites")
        os.makedirs(os.path.join(folder, "Sub"))
        for path, name in (("Alpha.url", "/a.html"), ("Sub/Gamma.url", "/a.html")):
            with open(os.path.join(folder, path), "w", encoding="utf-8") as shortcut:
                shortcut.write(f"[InternetShortcut]\nURL={self.server.url(name)}\n")

    def tree_items(self, window):
        return [item["name"] for item in accessibility.nodes(window, "tree item")]

    def test_the_favourites_pane_and_the_organiser_show_named_trees(self):
        self.write_favourites()
        program = self.open_on("/b.html")
        self.assertTrue(self.reader.act(program.pid, "push button", "收藏", "click")["done"])
        pane = self.wait_for_frame(program, lambda w: self.tree_items(w) == ["Sub", "Alpha"],
                                   "the pane's tree with the favourites", name="收藏夹")
        self.assertEqual(self.one(pane, "tree item", "Sub")["actions"],
                         ["activate", "expand or contract"])
        self.assertTrue(self.reader.act(program.pid, "tree item", "Sub",
                                        "expand or contract")["done"])
        self.wait_for_frame(program, lambda w: self.tree_items(w) == ["Sub", "Gamma", "Alpha"],
                            "the folder opened", name="收藏夹")
        self.assertTrue(self.reader.act(program.pid, "tree item", "Alpha", "activate")["done"])
        program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))

        self.activate_window()
        self.keys("alt+a")
        self.keys("o")
        organiser = self.wait_for_frame(program, lambda w: self.tree_items(w)[:1] == ["收藏夹"],
                                        "the organiser's tree", name="整理收藏夹")
        self.assertEqual(self.tree_items(organiser), ["收藏夹", "Sub", "Alpha"])
        self.assertIn("selected", self.one(organiser, "tree item", "收藏夹")["states"])
        self.keys("Escape")
        harness.wait_for(lambda: not [w for w in self.reader.tree(program.pid)["children"]
                                      if w["name"] == "整理收藏夹"],
                         what="the organiser to close")

    def test_the_history_window_shows_a_named_list_and_the_row_with_the_keyboard(self):
        program = self.open_on("/b.html")
        self.load_typed(program, "/a.html")
        self.activate_window()
        self.keys("ctrl+h")
        program.log.wait("history-rows", count=3)

        def cells(window):
            return [c["name"] for c in accessibility.nodes(window, "table cell")]
        window = self.wait_for_frame(program, lambda w: "Page B" in cells(w),
                                     "the history window's rows", name="历史记录")
        self.one(window, "text", "搜索历史记录")
        table = self.one(window, "table", "历史记录")
        self.assertEqual([c["name"] for c in accessibility.nodes(table, "table column header")],
                         ["标题", "地址"])
        # A title's cell holds the page's icon and its text; a day's heading has no address.
        self.assertEqual([name for name in cells(table) if name],
                         ["今天", "Page A", self.server.url("/a.html"), "Page B",
                          self.server.url("/b.html")])
        # Down from the search field: the bus hears which row has the keyboard.
        self.keys("Down")
        self.wait_for_frame(
            program, lambda w: "selected" in self.one(w, "table cell", "Page A")["states"],
            "the first page's row selected", name="历史记录")

    def test_the_restore_offer_is_named_and_reached_with_f6(self):
        crashed = self.open_on("/a.html")
        crashed.log.wait("session-written")
        os.kill(crashed.pid, signal.SIGKILL)
        crashed.popen.wait(harness.DEFAULT_TIMEOUT)
        crashed.finished = True
        program = self.start_and_wait_ready(self.server.url("/b.html"))
        program.log.wait("session-offer")
        frame = self.wait_for_frame(
            program, lambda f: accessibility.nodes(f, "push button", "恢复"), "the offer")
        self.one(frame, "label", "上次浏览没有正常结束。恢复上次打开的 1 个网页？")
        self.one(frame, "push button", "不恢复")
        self.activate_window()
        self.keys("ctrl+l")
        self.wait_for_frame(program, lambda f: self.focused(f) == [("text", "地址")],
                            "the address box to have the keyboard")
        self.keys("shift+F6")
        self.press_until_focused(program, "shift+F6", ("push button", "恢复"))
        self.keys("Return")
        program.log.wait("session-answer", answer="restore")
        program.log.wait("document-complete", url=self.server.url("/a.html"))
        # Closed as a person closes it: a web process whose window was killed right after it
        # restored a page now and then logs a critical of the engine's own as it goes.
        harness.close_by_window_manager(self.x, self.frame_window(), program)

    def test_a_sites_question_is_named_reached_with_f6_and_answered_by_keyboard(self):
        self.server.pages["/geo.html"] = harness.html_page("Geo", "<h1>where</h1>", (
            "<script>navigator.geolocation.getCurrentPosition("
            "p => fetch('/geo-position'), e => fetch('/geo-error?code=' + e.code));</script>"))
        program = self.open_on("/geo.html")
        program.log.wait("permission-bar", page=1)
        frame = self.wait_for_frame(
            program, lambda f: accessibility.nodes(f, "push button", "允许(Y)"), "the question")
        self.one(frame, "label", f"127.0.0.1:{self.server.port} 想要使用您的位置。")
        self.one(frame, "push button", "拒绝(N)")
        self.assertNotIn("checked", self.one(frame, "check box", "记住此决定(R)")["states"])
        self.assertEqual(len(accessibility.nodes(frame, None, "权限请求")), 1)
        self.activate_window()
        self.keys("ctrl+l")
        self.wait_for_frame(program, lambda f: self.focused(f) == [("text", "地址")],
                            "the address box to have the keyboard")
        self.press_until_focused(program, "shift+F6", ("push button", "允许(Y)"))
        self.keys("Return")
        program.log.wait("permission-answer", page=1, answer="allow", by="user", remembered=0)
        # No location service here: the page hears that its position is unavailable (2).
        self.server.wait_for_request("/geo-error?code=2")

    def test_a_download_row_says_whose_bar_and_buttons_it_shows(self):
        folder = os.path.join(self.x.home, DOWNLOADS)
        os.makedirs(folder)
        with open(os.path.join(self.x.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as dirs:
            dirs.write(f'XDG_DOWNLOAD_DIR="$HOME/{DOWNLOADS}"\n')
        self.server.pages["/thing"] = harness.Page(THING, "application/x-unknown-thing")
        program = self.open_on("/a.html")
        self.activate_window()
        self.keys("ctrl+l")
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "10",
                    self.server.url("/thing")])
        self.keys("Return")
        started = program.log.wait("download-started", url=self.server.url("/thing"))
        program.log.wait("download-dialog", id=started["id"])
        # The save dialog offers the download folder and the file's name: take them.
        harness.wait_for(lambda: program.log.find("download-finished", id=started["id"])
                         or self.reader.act(program.pid, "push button", "保存(S)", "click")
                         and None, what="the download to finish", interval=0.3)
        window = self.wait_for_frame(
            program, lambda w: accessibility.nodes(w, "progress bar", "thing"),
            "the row's bar named after its file", name=DOWNLOADS)
        for button in ("取消", "打开", "打开所在文件夹"):
            self.assertEqual(self.one(window, "push button", button)["description"], "thing")
