"""What the mouse does beyond a plain click: links opened behind the page with the middle
button or Ctrl held, the pointer's back and forward buttons, and the page's own right-click
menu, with the real pointer on the real engine."""

import harness
import test_commands as commands

LINK_TITLE = "Links"
LINKS = harness.html_page(
    LINK_TITLE, f"<a href='/b.html' style='{harness.FULL_VIEW}'>to B</a>")
BLANK_LINKS = harness.html_page(
    LINK_TITLE, f"<a href='/b.html' target='_blank' style='{harness.FULL_VIEW}'>to B</a>")
PLAIN = harness.html_page("Plain", "<p>nothing to click here</p>")
WORDS = harness.html_page(
    "Words", f"<p style='{harness.FULL_VIEW}; font-size: 96px'>selectable selectable</p>")

WINDOW_TITLE = f"{LINK_TITLE} - Tabrino"


@commands.drives_the_window("windows_of", "windows_named", "wait_for_new_window", "read_clipboard", "clipboard", "copy_until", "source_text")
class ClicksTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update(commands.PAGES)
        self.server.pages.update({"/links.html": LINKS, "/blank-links.html": BLANK_LINKS,
                                  "/plain.html": PLAIN,
                                  "/words.html": WORDS})

    def page_point(self):
        return commands.centre(self.page_area())

    def click(self, button, point, modifiers=None):
        argv = ["xdotool", "mousemove", str(point[0]), str(point[1])]
        if modifiers:
            argv += ["keydown", modifiers]
        argv += ["click", str(button)]
        if modifiers:
            argv += ["keyup", modifiers]
        self.x.run(argv)

    def assert_opened_behind(self, program):
        """A new page loads /b.html behind page 1, which stays at the front, titles unchanged."""
        page = program.log.wait("open-in-background", page=1)["new_page"]
        self.assertNotIn(page, (0, 1))
        program.log.wait("tab-added", page=page)
        program.log.wait("document-complete", page=page, url=self.server.url("/b.html"))
        program.log.wait("title-change", page=page, title="Page B")
        self.assertEqual(program.log.find("page-activated", page=page), [])
        self.assertEqual(program.log.find("window-title")[-1]["title"], WINDOW_TITLE)
        self.assertEqual(self.x.window_name(self.window), WINDOW_TITLE)
        # Page 1 stays where it is.
        self.assertEqual(program.log.find("before-navigate", page=1,
                                          url=self.server.url("/b.html")), [])
        return page

    def test_middle_click_and_ctrl_click_open_links_behind_the_page(self):
        cases = [
            # (page, button, modifier held)
            ("/links.html", 2, None),
            ("/links.html", 1, "ctrl"),
            # A link that asks for a new window goes behind the page all the same.
            ("/blank-links.html", 2, None),
        ]
        for path, button, modifier in cases:
            with self.subTest(page=path, button=button, modifier=modifier):
                program = self.open_on(path)
                try:
                    served = len(self.server.requests("/b.html"))
                    self.click(button, self.page_point(), modifier)
                    self.assert_opened_behind(program)
                    self.assertEqual(len(program.log.find("page-created")), 2)
                    self.assertEqual(len(self.server.requests("/b.html")), served + 1)
                finally:
                    self.finish(program)

    def test_the_pointers_back_and_forward_buttons_move_through_the_history(self):
        program = self.open_on("/links.html")
        url_links, url_b = self.server.url("/links.html"), self.server.url("/b.html")
        loaded = program.log.find("document-complete", page=1, url=url_links)[-1]
        self.click(1, self.page_point())
        loaded = program.log.wait("document-complete", page=1, url=url_b, after=loaded)

        # Over the page, then over the toolbar.
        self.click(8, self.page_point())
        loaded = program.log.wait("document-complete", page=1, url=url_links, after=loaded)
        self.x.wait_for_window_name(lambda name: name == WINDOW_TITLE,
                                    watch=program.check_running)
        self.click(9, commands.centre(self.band(2)))
        loaded = program.log.wait("document-complete", page=1, url=url_b, after=loaded)
        self.click(8, commands.centre(self.band(2)))
        program.log.wait("document-complete", page=1, url=url_links, after=loaded)
        self.assertEqual(len(program.log.find("page-created")), 1)

    def open_page_menu(self, program, point):
        shown = program.log.find("context-menu")
        self.click(3, point)
        return program.log.wait("context-menu", after=shown[-1] if shown else None)

    def choose_row(self, row):
        self.keys(*["Down"] * (row + 1), "Return")

    def test_the_page_menu_opens_a_link_behind_the_page(self):
        program = self.open_on("/links.html")
        menu = self.open_page_menu(program, self.page_point())
        self.assertGreaterEqual(menu["link_row"], 0)
        self.assertGreater(menu["source_row"], menu["link_row"])
        self.x.screenshot("link-menu")
        self.choose_row(menu["link_row"])
        self.assert_opened_behind(program)
        self.assertEqual(len(program.log.find("page-created")), 2)

    def test_the_page_menu_opens_the_source_window(self):
        program = self.open_on("/plain.html")
        menu = self.open_page_menu(program, self.page_point())
        self.assertEqual(menu["link_row"], -1)
        self.assertEqual(menu["source_row"], menu["rows"] - 1)
        self.x.screenshot("page-menu")
        # Upwards from the top the last row comes first.
        self.keys("Up", "Return")
        window = self.wait_for_new_window(program, commands.SOURCE_TITLE)
        self.x.screenshot("page-menu-source")
        source = self.source_text(window)
        self.assertEqual(source, PLAIN.body.decode("utf-8"))

    def test_the_page_menu_over_selected_text_speaks_only_chinese(self):
        program = self.open_on("/words.html")
        point = self.page_point()
        self.click(1, (point[0], point[1]))
        self.x.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
        menu = self.open_page_menu(program, point)
        labels = menu["labels"].split("\n")
        self.x.screenshot("selection-menu")
        self.keys("Escape")
        self.assertIn("查看源文件", labels)
        # Every row names itself in Chinese: none of the engine's untranslated entries is left.
        self.assertTrue(all(any(ord(c) > 0x2E80 for c in label) for label in labels), labels)
