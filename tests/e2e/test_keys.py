"""The keys users of every tabbed browser reach for, typed with the real keyboard while the
page or the address box has the focus, judged by the server, the pages and the screen."""

import os

import harness
import test_commands as commands

# The page names in its title the last key that reached it.
KEY_REPORT = harness.html_page(
    "no key", "<p>keys</p>",
    "<script>addEventListener('keydown', e => { document.title = 'key:' + e.key; });</script>")

# The page's text field names in the page's title each Ctrl key that reached it, with what the
# field then holds.
FIELD_REPORT = harness.html_page(
    "field", f"<input id='field' style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('keydown', e => { if (e.ctrlKey && e.target.id === 'field')"
    " document.title = 'ctrl+' + e.key + ':' + e.target.value; });</script>")
# A text field that names in the page's title what it holds after each change.
UNDO_FIELD = harness.html_page(
    "undo field", f"<input id='field' autofocus style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value; });"
    "</script>")
# The same field in a page that takes Ctrl+Z for itself.
KEEP_FIELD = harness.html_page(
    "keep field", f"<input id='field' autofocus style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value; });"
    "addEventListener('keydown', e => { if (e.ctrlKey && e.key === 'z') {"
    " e.preventDefault(); document.title = 'kept:' + e.target.value; } });</script>")
# A page whose button asks with a script's prompt and names the answer in the page's title.
PROMPT_DEFAULT = "默认"
ASK = harness.html_page(
    "ask", f"<button id='ask' style='{harness.FULL_VIEW}'>ask</button>",
    "<script>addEventListener('DOMContentLoaded', () => {"
    " document.getElementById('ask').onclick = () => {"
    f" document.title = 'answer:' + prompt('?', {PROMPT_DEFAULT!r}); }}; }});</script>")
# A tall page that names in its title whether it is scrolled to its top or further down.
TALL = harness.html_page(
    "top", "<div style='height:20000px'>tall</div>",
    "<script>addEventListener('scroll', () => {"
    " document.title = scrollY > 0 ? 'down' : 'top'; });</script>")
# A page behind HTTP Basic authentication, and a link to it.
LOGIN = "user:secret"
BEHIND_LOGIN = harness.Page(harness.html_page("Inside", "<h1>in</h1>").body, login=LOGIN)
TO_LOGIN = harness.html_page(
    "to login", f"<a href='/login.html' style='{harness.FULL_VIEW}'>login</a>")
# A page whose link leads to a page that is still arriving.
TO_SLOW = harness.html_page(
    "to slow", f"<a href='/slow.html' style='{harness.FULL_VIEW}'>slow</a>")


@commands.drives_the_window("windows_of", "open_text_size_menu", "marked_row", "click_address_box",
                            "enter_address")
class KeysTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update(commands.PAGES)
        self.server.pages["/keys.html"] = KEY_REPORT
        self.server.pages["/field.html"] = FIELD_REPORT
        self.server.pages["/to-slow.html"] = TO_SLOW
        self.server.pages["/undo.html"] = UNDO_FIELD
        self.server.pages["/keep.html"] = KEEP_FIELD
        self.server.pages["/ask.html"] = ASK
        self.server.pages["/tall.html"] = TALL
        self.server.pages["/tall-too.html"] = TALL
        self.server.pages["/login.html"] = BEHIND_LOGIN
        self.server.pages["/to-login.html"] = TO_LOGIN
        self.server.pages["/opens-tall.html"] = harness.html_page(
            "Opens", f"<button style='{harness.FULL_VIEW}' "
            "onclick=\"window.open('/tall-too.html')\">open</button>")

    def test_reload_address_and_back_keys(self):
        program = self.open_on("/a.html")
        url_a, url_b = self.server.url("/a.html"), self.server.url("/b.html")
        self.focus_page()
        loaded = program.log.find("document-complete", page=1, url=url_a)[-1]

        self.keys("F5")
        harness.wait_for(lambda: len(self.server.requests("/a.html")) >= 2,
                         what="the reload's request")
        loaded = program.log.wait("document-complete", page=1, url=url_a, after=loaded)

        # The whole address is selected, so what is typed replaces it.
        self.keys("ctrl+l")
        self.type_text(url_b)
        self.keys("Return")
        loaded = program.log.wait("document-complete", page=1, url=url_b, after=loaded)

        self.focus_page()
        self.keys("alt+Left")
        loaded = program.log.wait("document-complete", page=1, url=url_a, after=loaded)
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)

        # Also while the address box has the focus.
        served = len(self.server.requests("/a.html"))
        self.keys("alt+d")
        self.keys("ctrl+r")
        harness.wait_for(lambda: len(self.server.requests("/a.html")) > served,
                         what="the second reload's request")
        self.assertEqual(len(program.log.find("page-created")), 1)

    def test_tab_keys_cycle_three_tabs_and_wrap(self):
        program = self.open_on("/a.html")
        self.focus_page()
        for page in (2, 3):
            self.keys("ctrl+t")
            program.log.wait("page-activated", page=page)
        last = program.log.find("page-activated", page=3)[-1]
        steps = [
            ("ctrl+Tab", 1),  # past the last tab to the first
            ("ctrl+Tab", 2),
            ("ctrl+shift+Tab", 1),
            ("ctrl+shift+Tab", 3),  # before the first to the last
            ("alt+1", 1),
            ("alt+9", 3),
            ("alt+2", 2),
            ("ctrl+Next", 3),
            ("ctrl+Prior", 2),
        ]
        for key, page in steps:
            with self.subTest(key=key, page=page):
                self.keys(key)
                last = program.log.wait("page-activated", page=page, after=last)
        # From the address box, too.
        self.keys("ctrl+l")
        self.keys("ctrl+Tab")
        program.log.wait("page-activated", page=3, after=last)
        self.keys("ctrl+w")
        harness.wait_for(lambda: len(program.log.find("page-activated")) > 0 and
                         program.log.find("page-activated")[-1]["page"] != 3,
                         what="another page after closing the third")
        self.assertEqual(len(program.log.find("page-created")), 3)

    def test_ctrl_plus_moves_the_text_size_mark(self):
        program = self.open_on("/size.html")

        def width_after(event):
            title = program.log.wait("title-change", page=1, after=event,
                                     title=lambda t: t.startswith("width:") and t != "width:0")
            return title, int(title["title"].split(":")[1])

        reported, medium = width_after(None)
        self.focus_page()
        self.keys("ctrl+plus")
        reported, larger = width_after(reported)
        self.assertTrue(1.1 < larger / medium < 1.3, f"{larger} px against {medium} px")
        # "较大(&L)" is the second row of the text-size menu.
        self.assertEqual(self.marked_row(self.open_text_size_menu(program)), 1)
        self.keys("Escape")
        self.x.screenshot("larger")

        self.focus_page()
        self.keys("ctrl+0")
        reported, width = width_after(reported)
        self.assertEqual(width, medium)
        self.keys("ctrl+minus")
        reported, smaller = width_after(reported)
        self.assertLess(smaller, medium)
        self.assertEqual(self.marked_row(self.open_text_size_menu(program)), 3)
        self.keys("Escape")

    def first_tab(self, program):
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["tabs"])[2] > 0][-1:], what="the tab strip")[-1]
        x, y, _, h = commands.rect(layout["tabs"])
        return x + 12, y + h // 2

    def test_the_page_a_tab_switch_shows_has_the_keyboard(self):
        program = self.open_on("/tall.html")
        self.focus_page()
        self.keys("ctrl+t")
        program.log.wait("page-activated", page=2)
        self.click_address_box()
        self.keys("End", "shift+Home")
        self.type_text(self.server.url("/tall-too.html"))
        self.keys("Return")
        last = program.log.wait("document-complete", page=2, url=self.server.url("/tall-too.html"))
        steps = [
            # (how the tab is switched, the page it shows, a key for that page, its title then)
            (lambda: self.keys("ctrl+Tab"), 1, "End", "down"),
            (lambda: self.keys("ctrl+shift+Tab"), 2, "End", "down"),
            (lambda: self.click_at(self.first_tab(program)), 1, "Home", "top"),
            (lambda: self.keys("ctrl+Tab"), 2, "Home", "top"),
        ]
        for switch, page, key, title in steps:
            switch()
            last = program.log.wait("page-activated", page=page, after=last)
            self.keys(key)
            last = program.log.wait("title-change", page=page, title=title, after=last)

    def test_a_login_box_takes_the_keyboard_and_tab_moves_between_its_fields(self):
        login = self.server.url("/login.html")

        def typed_address():
            self.enter_address(login)
            return 1

        def opened_behind_then_shown():
            self.x.run(["xdotool", "keydown", "ctrl"])
            self.click_at(commands.centre(self.page_area()))
            self.x.run(["xdotool", "keyup", "ctrl"])
            program.log.wait("login-dialog", host="127.0.0.1")
            self.keys("alt+2")
            program.log.wait("page-activated", page=2)
            return 2

        for way in (typed_address, opened_behind_then_shown):
            with self.subTest(way=way.__name__):
                program = self.open_on("/to-login.html")
                try:
                    page = way()
                    program.log.wait("login-dialog", host="127.0.0.1")
                    user, password = LOGIN.split(":")
                    self.type_text(user)
                    self.keys("Tab")
                    self.type_text(password)
                    self.keys("Return")
                    program.log.wait("document-complete", page=page, url=login)
                    program.log.wait("title-change", page=page, title="Inside")
                finally:
                    self.finish(program)

    def test_a_page_a_click_opened_has_the_keyboard(self):
        program = self.open_on("/opens-tall.html")
        self.click_at(commands.centre(self.page_area()))
        program.log.wait("page-activated", page=2)
        last = program.log.wait("document-complete", page=2, url=self.server.url("/tall-too.html"))
        self.keys("End")
        program.log.wait("title-change", page=2, title="down", after=last)

    def write_browser_settings(self, text):
        profile = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop")
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "TabrinoBrowser.conf"), "w", encoding="utf-8") as conf:
            conf.write(text)

    def test_typing_into_a_new_page_reaches_the_start_pages_search_field(self):
        self.write_browser_settings(f"SearchPage={self.server.url('/search?q=%s')}\n")
        program = self.open_on("/a.html")
        self.focus_page()
        for page, (key, words) in enumerate((("ctrl+t", "tabs"), ("ctrl+n", "windows")), 2):
            self.keys(key)
            program.log.wait("document-complete", page=page, url="tabrino://start/")
            self.type_text(words)
            self.keys("Return")
            self.server.wait_for_request("/search?q=" + words)

    def test_typing_into_a_new_blank_page_goes_to_the_address_box(self):
        self.write_browser_settings("StartPage=about:blank\n")
        program = self.open_on("/a.html")
        self.focus_page()
        for page, (key, path) in enumerate((("ctrl+t", "/b.html"), ("ctrl+n", "/keys.html")), 2):
            self.keys(key)
            program.log.wait("document-complete", page=page, url="about:blank")
            self.type_text(self.server.url(path))
            self.keys("Return")
            program.log.wait("document-complete", page=page, url=self.server.url(path))

    def test_tab_strip_middle_click_wheel_and_double_click(self):
        program = self.open_on("/a.html")
        self.focus_page()
        for page in (2, 3):
            self.keys("ctrl+t")
            program.log.wait("page-activated", page=page)
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["tabs"])[2] > 0][-1:], what="the tab strip")[-1]
        x, y, w, h = commands.rect(layout["tabs"])
        self.x.screenshot("three-tabs", (x, y, w, h))
        first_tab = (x + 12, y + h // 2)

        # The first tab's page closes; the first tab then carries the second page.
        self.x.run(["xdotool", "mousemove", str(first_tab[0]), str(first_tab[1]), "click", "2"])
        # The page is asked before it goes; its tab goes as it agrees.
        program.log.wait("close-answer", page=1, answer="leave")
        last = program.log.find("page-activated", page=3)[-1]
        self.keys("alt+1")
        last = program.log.wait("page-activated", page=2, after=last)

        # The wheel moves the selection to the right and back.
        self.x.run(["xdotool", "mousemove", str(first_tab[0]), str(first_tab[1]), "click", "5"])
        last = program.log.wait("page-activated", page=3, after=last)
        self.x.run(["xdotool", "click", "4"])
        last = program.log.wait("page-activated", page=2, after=last)

        # A double-click beside the tabs opens a page.
        self.x.run(["xdotool", "mousemove", str(x + w - 4), str(y + h // 2),
                    "click", "--repeat", "2", "--delay", "40", "1"])
        program.log.wait("page-created", page=4)
        self.assertEqual(len(program.log.find("page-created")), 4)

    def test_escape_reaches_a_page_that_is_not_loading(self):
        program = self.open_on("/keys.html")
        self.focus_page()
        self.keys("Escape")
        program.log.wait("title-change", page=1, title="key:Escape")
        # So do the keys a page needs that the key tables leave alone.
        self.keys("Home")
        program.log.wait("title-change", page=1, title="key:Home")

    def test_ctrl_z_reaches_a_page_text_field(self):
        program = self.open_on("/field.html")
        self.focus_page()
        self.type_text("abc")
        self.keys("ctrl+z")
        program.log.wait("title-change", page=1, title="ctrl+z:abc")

    def test_ctrl_z_undoes_and_redoes_in_a_page_text_field(self):
        program = self.open_on("/undo.html")
        self.focus_page()
        self.type_text("abc")
        changed = program.log.wait("title-change", page=1, title="value:abc")
        # The typing is one step: undone whole, done again whole.
        steps = [("ctrl+z", ""), ("ctrl+shift+z", "abc"), ("ctrl+z", ""), ("ctrl+y", "abc")]
        for key, value in steps:
            with self.subTest(key=key, value=value):
                self.keys(key)
                changed = program.log.wait("title-change", page=1, title="value:" + value,
                                           after=changed)

    def test_a_page_that_takes_ctrl_z_keeps_its_text(self):
        program = self.open_on("/keep.html")
        self.focus_page()
        self.type_text("abc")
        changed = program.log.wait("title-change", page=1, title="value:abc")
        self.keys("ctrl+z")
        changed = program.log.wait("title-change", page=1, title="kept:abc", after=changed)
        # A key typed after Ctrl+Z reaches the field after anything Ctrl+Z did there.
        self.type_text("d")
        program.log.wait("title-change", page=1, title="value:abcd", after=changed)
        titles = [e["title"] for e in program.log.find("title-change", page=1)]
        self.assertNotIn("value:", titles)

    def test_editing_keys_edit_the_text_of_a_script_prompt(self):
        program = self.open_on("/ask.html")
        text = PROMPT_DEFAULT + "abc"
        cases = [
            # (what is typed, one key or text at a time; the answer)
            ([("End",), "abc", ("ctrl+a",), "xyz"], "xyz"),
            # Cut empties the box; two pastes double what it held, a copy of all and a paste
            # at its end double it again.
            ([("End",), "abc", ("ctrl+a",), ("ctrl+x",), ("ctrl+v",), ("ctrl+v",), ("ctrl+a",),
              ("ctrl+c",), ("End",), ("ctrl+v",)], text * 4),
        ]
        answered = None
        for index, (steps, answer) in enumerate(cases):
            with self.subTest(answer=answer):
                asked = program.log.find("script-dialog")
                self.focus_page()
                program.log.wait("script-dialog", kind="prompt",
                                 after=asked[-1] if asked else None)
                for step in steps:
                    if isinstance(step, tuple):
                        self.keys(*step)
                    else:
                        self.type_text(step)
                self.x.screenshot(f"prompt-{index}")
                self.keys("Return")
                answered = program.log.wait("title-change", page=1, title="answer:" + answer,
                                            after=answered)

    def test_escape_stops_a_loading_page(self):
        program = self.open_on("/to-slow.html")
        self.focus_page()
        program.log.wait("navigate-complete", page=1, url=self.server.url("/slow.html"))
        self.server.wait_for_request("/slow.html")
        self.keys("Escape")
        # The page completes with what arrived while the server still holds the rest back.
        program.log.wait("document-complete", page=1, url=self.server.url("/slow.html"))
        self.assertFalse(self.server.released.is_set())


# Two matches of one word; the page names in its title the paragraph the selection is in.
TWO_MATCHES = harness.html_page(
    "none", "<p id='first' style='font-size:40px'>one zebra</p>"
    "<p id='second' style='font-size:40px'>two zebra</p>",
    "<script>document.addEventListener('selectionchange', () => {"
    " const node = getSelection().anchorNode;"
    " document.title = 'in:' + (node && node.parentElement ? node.parentElement.id : ''); });"
    "</script>")


@commands.drives_the_window("windows_of", "windows_named", "wait_for_new_window")
class DialogKeysTest(harness.E2ETestCase):
    # The print dialog asks the system bus for printers; the test session has none.
    allowed_stderr = (r"Couldn't connect to D-Bus system bus",)

    def setUp(self):
        super().setUp()
        self.server.pages["/two.html"] = TWO_MATCHES

    def test_print_and_add_favourite_keys_open_their_dialogs(self):
        program = self.open_on("/a.html")
        for key, title in (("ctrl+p", "打印"), ("ctrl+d", "添加到收藏夹")):
            with self.subTest(key=key):
                self.activate(self.window)
                self.focus_page()
                self.keys(key)
                dialog = self.wait_for_new_window(program, title)
                self.x.screenshot("dialog-" + key)
                self.activate(dialog)
                self.keys("Escape")
                harness.wait_for(lambda: not self.windows_named(program, title),
                                 what=f"the {title} dialog to close")

    def test_ctrl_u_shows_the_source_and_ctrl_j_the_downloads(self):
        program = self.open_on("/a.html")
        # A corner of the page, clear of the windows the keys open over its middle.
        x, y, _, h = self.page_area()
        for key, title in (("ctrl+u", commands.SOURCE_TITLE), ("ctrl+j", "下载")):
            with self.subTest(key=key):
                self.activate(self.window)
                self.click_at((x + 20, y + h - 20))
                self.keys(key)
                window = self.wait_for_new_window(program, title)
                self.x.screenshot("window-" + key)
                self.assertEqual(self.windows_named(program, title), [window])

    def test_f3_moves_to_the_next_match_and_shift_f3_back(self):
        program = self.open_on("/two.html")
        self.focus_page()
        self.keys("ctrl+f")
        dialog = self.wait_for_new_window(program, commands.FIND_TITLE)
        self.activate(dialog)
        self.type_text("zebra")
        self.keys("Return")
        first = program.log.wait("title-change", page=1, title="in:first")
        self.activate(self.window)
        self.keys("F3")
        second = program.log.wait("title-change", page=1, title="in:second", after=first)
        self.keys("shift+F3")
        program.log.wait("title-change", page=1, title="in:first", after=second)
