"""Tabs the user rearranges and the menu of a tab, with the real pointer and keyboard on the
real engine: a tab dragged along the strip takes its page with it, and the keys that go from
page to page follow the new order."""

import harness
import test_commands as commands

TITLES = {"/a.html": "Page A", "/b.html": "Page B", "/c.html": "Page C"}


@commands.drives_the_window("click_address_box", "enter_address", "clipboard", "read_clipboard")
class TabsTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages["/c.html"] = harness.html_page("Page C", "<h1>C</h1>")

    def open_three_pages(self):
        """Pages 1, 2 and 3 on A, B and C, the third one in front; the layout that shows all
        three tabs with their titles."""
        program = self.open_on("/a.html")
        self.focus_page()
        for page, path in ((2, "/b.html"), (3, "/c.html")):
            self.keys("ctrl+t")
            program.log.wait("page-activated", page=page)
            self.enter_address(self.server.url(path))
            program.log.wait("title-change", page=page, title=TITLES[path])
        # The tabs are where the layout after the last one's new text puts them.
        renamed = program.log.wait("tab-text", page=3, text="Page C")
        return program, self.tab_layout(program, 3, after=renamed)

    def tab_layout(self, program, count, after=None):
        return harness.wait_for(
            lambda: [e for e in program.log.find("layout", after=after)
                     if len(e["tab_texts"].split(";")) == count
                     and commands.rect(e["tabs"])[2] > 0][-1:],
            what=f"a layout with {count} tabs")[-1]

    def tab_texts(self, layout):
        return [commands.rect(text) for text in layout["tab_texts"].split(";")]

    def assert_goes_round(self, program, key, pages):
        last = program.log.find("page-activated")[-1]
        for page in pages:
            self.keys(key)
            last = program.log.wait("page-activated", page=page, after=last)

    def test_dragging_the_third_tab_first_takes_its_page_along(self):
        program, layout = self.open_three_pages()
        self.x.screenshot("tabs-before-drag", commands.rect(layout["tabs"]))
        first, _, third = self.tab_texts(layout)
        start, end = commands.centre(third), (first[0] + 2, commands.centre(first)[1])
        moved = program.log.find("tab-moved")
        self.assertEqual(moved, [])
        # A real drag: pressed on the third tab, moved along the strip in steps, released over
        # the first one.
        steps = []
        for step in range(1, 9):
            x = start[0] + (end[0] - start[0]) * step // 8
            steps += ["mousemove", str(x), str(start[1])]
        self.x.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1",
                    *steps, "mouseup", "1"])
        program.log.wait("tab-moved", page=3, to=0)
        self.assertEqual([(e["from"], e["to"]) for e in program.log.find("tab-moved")],
                         [(2, 1), (1, 0)])
        after = self.tab_layout(program, 3, after=program.log.find("tab-moved")[-1])
        self.x.screenshot("tabs-after-drag", commands.rect(after["tabs"]))
        self.assertEqual(after["selected_tab"], 0)
        # The pages follow their tabs: C, A, B from the left.
        self.assert_goes_round(program, "ctrl+Tab", (1, 2, 3))
        self.assert_goes_round(program, "ctrl+shift+Tab", (2, 1))
        self.assert_goes_round(program, "alt+1", (3,))
        self.assert_goes_round(program, "alt+9", (2,))
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=program.check_running)

    def open_tab_menu(self, program, point):
        shown = program.log.find("tab-menu")
        self.x.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "3"])
        return program.log.wait("tab-menu", after=shown[-1] if shown else None)

    def choose(self, menu, label):
        """The keyboard's way to a row: Down passes over separators and greyed rows."""
        rows = [row for row in menu["labels"].split("\n") if row and not row.startswith("[")]
        self.keys(*["Down"] * (rows.index(label) + 1), "Return")

    def test_the_tab_menu_closes_the_other_pages(self):
        program, layout = self.open_three_pages()
        second = commands.centre(self.tab_texts(layout)[1])
        menu = self.open_tab_menu(program, second)
        self.x.screenshot("tab-menu")
        self.assertEqual(menu["index"], 1)
        self.assertEqual(menu["labels"].split("\n"),
                         ["重新加载", "复制地址", "", "关闭此页", "关闭其他页", "关闭右侧的页", "",
                          "[重新打开关闭的页]"])
        self.choose(menu, "关闭其他页")
        # Each page is asked, and goes as it agrees; the page of the tab stays.
        for page in (1, 3):
            program.log.wait("close-answer", page=page, answer="leave")
        left = self.tab_layout(program, 1, after=program.log.find("close-answer")[-1])
        self.assertEqual(program.log.find("close-answer", page=2), [])
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=program.check_running)
        # The one page left has no others, and the pages closed can come back.
        menu = self.open_tab_menu(program, commands.centre(self.tab_texts(left)[0]))
        self.assertIn("[关闭其他页]", menu["labels"].split("\n"))
        self.assertIn("[关闭右侧的页]", menu["labels"].split("\n"))
        self.choose(menu, "重新打开关闭的页")
        program.log.wait("page-created", page=4)

    def test_the_tab_menu_reloads_copies_and_closes_to_the_right_of_its_own_tab(self):
        program, layout = self.open_three_pages()
        first = commands.centre(self.tab_texts(layout)[0])
        served = len(self.server.requests("/a.html"))
        self.choose(self.open_tab_menu(program, first), "重新加载")
        harness.wait_for(lambda: len(self.server.requests("/a.html")) > served,
                         what="page A to load again")
        # The page behind is reloaded; the one in front stays in front.
        self.assertEqual(program.log.find("page-activated")[-1]["page"], 3)
        self.choose(self.open_tab_menu(program, first), "复制地址")
        harness.wait_for(lambda: self.clipboard() == self.server.url("/a.html"),
                         what="the first tab's address on the clipboard")
        # The pages to its right go, the one in front among them; its own page stays.
        self.choose(self.open_tab_menu(program, first), "关闭右侧的页")
        for page in (2, 3):
            program.log.wait("close-answer", page=page, answer="leave")
        self.tab_layout(program, 1, after=program.log.find("close-answer")[-1])
        self.assertEqual(program.log.find("close-answer", page=1), [])
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)
