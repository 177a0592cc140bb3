"""What the address box shows while the user types in it and the page goes on loading, typed
with the real keyboard and read back from what the box reports it holds."""

import harness
import test_commands as commands

# A page the server answers only when the test lets it: nothing arrives before that.
HELD = harness.Page(harness.html_page("Held page", "<h1>held</h1>").body, hold_at=0)
TO_HELD = harness.html_page(
    "to held", f"<a href='/held.html' style='{harness.FULL_VIEW}'>held</a>")

# A page whose link leads to a page that shows its head at once and holds its body back.
TO_SLOW = harness.html_page(
    "to slow", f"<a href='/slow.html' style='{harness.FULL_VIEW}'>slow</a>")


# A page at a Chinese path, as the engine writes it and as people read it.
CHINESE_PATH = "/%E6%90%9C%E7%B4%A2"
CHINESE_QUERY = "?q=%E4%B8%AD%E6%96%87%20x%2F1"
CHINESE_READ = "/搜索?q=中文%20x%2F1"

# A long page whose link, over the top half of the view wherever the page is scrolled to,
# leads to a place further down in it.
SCREENS = "<p style='height:3000px'>…</p>"
HASH = harness.html_page(
    "Hash", "<a href='#sec1' style='position:fixed;left:0;top:0;width:100%;height:50%;"
    f"display:block;margin:0'>to section 1</a>{SCREENS}<h2 id='sec1'>Section 1</h2>{SCREENS}"
    f"<h2 id='sec2'>Section 2</h2>{SCREENS}")


@commands.drives_the_window("read_clipboard", "clipboard", "copy_until", "address_text",
                           "click_address_box", "looks_enabled", "wait_for_looks")
class AddressBoxTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update(commands.PAGES)
        self.server.pages["/held.html"] = HELD
        self.server.pages["/to-held.html"] = TO_HELD
        self.server.pages["/to-slow.html"] = TO_SLOW
        self.server.pages[CHINESE_PATH] = harness.html_page("搜索")
        self.server.pages["/hash.html"] = HASH

    def box_text(self, program, after=None, **fields):
        return program.log.wait("address-box", after=after, **fields)

    def start_held_load(self):
        """The program on a page whose link leads to the held page, the link followed."""
        program = self.open_on("/to-held.html")
        self.focus_page()
        self.server.wait_for_request("/held.html")
        return program

    def test_typed_text_stays_while_the_page_arrives(self):
        program = self.start_held_load()
        self.keys("ctrl+l")
        # Matches no address in the history, so no suggestions cover the page.
        typed = "http://10.9.8."
        self.type_text(typed)
        self.server.release_held()
        arrived = program.log.wait("navigate-complete", page=1, url=self.server.url("/held.html"))
        self.box_text(program, after=arrived, text=typed)
        self.x.screenshot("typed-kept")

        # Once the focus leaves, the box shows where the page is.
        self.focus_page()
        self.box_text(program, after=arrived, text=self.server.url("/held.html"))

    def test_escape_takes_back_the_typed_text_then_stops_the_page(self):
        program = self.open_on("/to-slow.html")
        slow = self.server.url("/slow.html")
        self.focus_page()
        arrived = program.log.wait("navigate-complete", page=1, url=slow)
        self.server.wait_for_request("/slow.html")
        self.keys("ctrl+l")
        self.type_text("http://10.9.8.")
        typed = program.log.find("address-box")[-1]
        self.keys("Escape")
        self.box_text(program, after=typed, text=slow)
        # The page still loads: the first Esc was the box's alone.
        self.assertFalse(program.log.find("document-complete", page=1, url=slow, after=arrived))

        self.keys("Escape")
        program.log.wait("document-complete", page=1, url=slow, after=arrived)
        self.assertFalse(self.server.released.is_set())

        # What is typed after the address came back replaces all of it.
        self.type_text(self.server.url("/a.html"))
        self.keys("Return")
        program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))

    def test_a_typed_address_stopped_before_it_arrives_gives_way_to_the_page_shown(self):
        program = self.start_held_load()
        shown = self.server.url("/to-held.html")
        # The link's load is left to wait; the typed one goes to a page held as well.
        self.server.pages["/held-too.html"] = HELD
        self.keys("ctrl+l")
        self.type_text(self.server.url("/held-too.html"))
        self.keys("Return")
        self.server.wait_for_request("/held-too.html")
        asked = program.log.find("before-navigate", page=1)[-1]
        self.keys("Escape")
        self.box_text(program, after=asked, text=shown)
        self.x.wait_for_window_name(lambda name: name == "to held - Tabrino",
                                    watch=program.check_running)

    def test_the_address_key_brings_a_hidden_address_bar_back(self):
        program = self.open_on("/a.html")
        self.focus_page()
        # 查看 ▸ 地址栏 turns the bar off.
        self.keys("alt+v", "a")
        hidden = program.log.wait("address-bar", shown=0)
        for key in ("ctrl+l", "alt+d"):
            with self.subTest(key=key):
                loaded = program.log.find("document-complete", page=1)[-1]
                self.keys(key)
                shown = program.log.wait("address-bar", shown=1, after=hidden)
                target = self.server.url("/b.html" if key == "ctrl+l" else "/a.html")
                self.type_text(target)
                self.keys("Return")
                program.log.wait("document-complete", page=1, url=target, after=loaded)
                self.x.screenshot("bar-back-" + key)
                # Turned off again for the other key.
                self.focus_page()
                self.keys("alt+v", "a")
                hidden = program.log.wait("address-bar", shown=0, after=shown)

    def test_a_chinese_address_shows_in_chinese_and_loads_the_same_page_again(self):
        encoded = self.server.url(CHINESE_PATH + CHINESE_QUERY)
        read = self.server.url(CHINESE_READ)
        program = self.open_on(CHINESE_PATH + CHINESE_QUERY)
        # The page's address is the engine's; the box shows it as people read it.
        self.assertEqual(program.log.find("address-text", page=1)[-1]["url"], encoded)
        self.assertEqual(program.log.find("address-box")[-1]["text"], read)
        self.x.screenshot("chinese-address")
        # What the user copies is what the box shows.
        self.assertEqual(self.address_text(), read)

        # Put back in the box and entered, it loads the same address.
        served = len(self.server.requests(CHINESE_PATH + CHINESE_QUERY))
        shown = program.log.find("address-box")[-1]
        self.keys("ctrl+l", "Delete", "ctrl+v", "Return")
        asked = program.log.wait("before-navigate", page=1, after=shown)
        self.assertEqual(asked["url"], encoded)
        program.log.wait("document-complete", page=1, url=encoded, after=asked)
        self.assertEqual(len(self.server.requests(CHINESE_PATH + CHINESE_QUERY)), served + 1)
        self.assertEqual(program.log.find("address-box")[-1]["text"], read)

    def test_moves_within_a_page_show_their_address_under_the_page_title(self):
        program = self.open_on("/hash.html")
        page = self.server.url("/hash.html")
        x, y, _, h = self.page_area()

        def enter(text):
            self.keys("ctrl+l")
            self.type_text(text)
            self.keys("Return")

        # What the user does, then the place the page is at and whether it can go back and
        # forward from there.
        link = (x + 40, y + h // 4)
        steps = (
            ("click the link", lambda: self.click_at(link), "#sec1", True, False),
            ("back", lambda: self.keys("alt+Left"), "", False, True),
            ("forward", lambda: self.keys("alt+Right"), "#sec1", True, False),
            ("click the link to where the page is", lambda: self.click_at(link), "#sec1", True,
             False),
            ("type another place", lambda: enter(page + "#sec2"), "#sec2", True, False),
            ("back from the typed place", lambda: self.keys("alt+Left"), "#sec1", True, True),
        )
        for step, act, place, back, forward in steps:
            with self.subTest(step=step):
                before = program.log.poll()[-1]
                act()
                shown = self.box_text(program, after=before, text=page + place)
                # The page set out for an address, and is still the document named "Hash".
                program.log.wait("window-title", after=shown, title="Hash - Tabrino")
                self.x.wait_for_window_name(lambda name: name == "Hash - Tabrino",
                                            watch=program.check_running)
                self.wait_for_looks("back", back)
                self.wait_for_looks("forward", forward)
                self.assertEqual(program.log.find("address-box")[-1]["text"], page + place)
        self.x.screenshot("moved-within-the-page")
