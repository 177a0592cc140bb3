"""A page that asks before it is left is asked before the user's close takes it away: closing
its tab or the window shows the engine's own question, and staying keeps the page, its typed
text and the window; a page that does not ask closes at once."""

import glob
import os
import subprocess

import harness
import test_commands as commands
import test_tray

# A form that asks the user to stay while its field holds text; the page's title names what
# the field holds after each change.
GUARDED_FORM = harness.html_page(
    "form", f"<input id='field' style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value; });"
    "addEventListener('beforeunload', e => {"
    " if (document.getElementById('field').value) { e.preventDefault(); e.returnValue = ''; }"
    "});</script>")
# The guarded form with a link the keyboard reaches from its field.
GUARDED_LINK = harness.html_page(
    "link", f"<input id='field' style='{harness.FULL_VIEW};font-size:40px'>"
    "<a href='/a.html' style='position:fixed;left:0;bottom:0;z-index:1'>away</a>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value; });"
    "addEventListener('beforeunload', e => {"
    " if (document.getElementById('field').value) { e.preventDefault(); e.returnValue = ''; }"
    "});</script>")
# The same guarded form, whose script never returns once the field holds "hang".
HANGING_FORM = harness.html_page(
    "hanging", f"<input id='field' style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value;"
    " if (e.target.value === 'hang') setTimeout(() => { for (;;) {} }, 0); });"
    "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"
    "</script>")
PLAIN_FORM = harness.html_page(
    "plain", f"<input id='field' style='{harness.FULL_VIEW};font-size:40px'>",
    "<script>addEventListener('input', e => { document.title = 'value:' + e.target.value; });"
    "</script>")


@commands.drives_the_window()
class BeforeUnloadTest(harness.E2ETestCase):
    # The notification area's helpers: its icon, and the window hidden to it.
    for name in ("client_list", "property_text", "is_mapped", "is_minimised", "active_window",
                 "tray_icons", "minimise_to_tray", "click_icon", "wait_back_in_front"):
        locals()[name] = getattr(test_tray.TrayTest, name)
    del name

    def setUp(self):
        super().setUp()
        self.server.pages.update(commands.PAGES)
        self.server.pages["/guarded.html"] = GUARDED_FORM
        self.server.pages["/plain.html"] = PLAIN_FORM
        self.server.pages["/hanging.html"] = HANGING_FORM
        self.server.pages["/guarded-link.html"] = GUARDED_LINK

    def typed_into(self, path, text="abc"):
        """The program on the page at path with text typed into its field."""
        program = self.open_on(path)
        self.click_at(commands.centre(self.page_area()))
        self.type_text(text)
        program.log.wait("title-change", page=1, title="value:" + text)
        return program

    def question(self, program, after):
        """Waits for the page's question and for the engine to draw it."""
        asked = program.log.wait("close-question", page=1, after=after)
        self.assertEqual(asked["url"], self.server.url("/guarded.html"))
        return asked

    def answer(self, program, key, after):
        """Answers the open question with a key (or a callable that answers it), retried until
        the page's answer is logged: the engine's question takes the keyboard once it is drawn."""
        def answered():
            found = program.log.find("close-answer", page=1, after=after)
            if not found:
                key() if callable(key) else self.keys(key)
            return found
        return harness.wait_for(answered, what=f"the answer given with {key}", interval=0.5)[0]

    def stored_text(self):
        text = ""
        for path in self.session_files():
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def session_files(self):
        return glob.glob(os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop", "Tabrino",
                                      "sessions", "*.session"))

    def test_closing_the_tab_asks_and_staying_keeps_the_page_and_its_text(self):
        program = self.typed_into("/guarded.html")
        start = program.log.find("title-change", title="value:abc")[-1]

        self.keys("ctrl+w")
        asked = self.question(program, start)
        self.x.screenshot("close-question")
        self.assertEqual(self.answer(program, "Escape", asked)["answer"], "stay")
        # The page is still the window's only page, with what was typed.
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])
        self.type_text("d")
        typed = program.log.wait("title-change", page=1, title="value:abcd")

        self.keys("ctrl+w")
        asked = self.question(program, typed)
        self.assertEqual(self.answer(program, "Return", asked)["answer"], "leave")
        # The only page gave way to a blank one.
        program.log.wait("tab-added", page=2, after=asked)
        program.log.wait("document-complete", page=2, url="about:blank")

    def test_closing_the_window_asks_and_staying_keeps_it_and_its_session(self):
        program = self.typed_into("/guarded.html")
        url = self.server.url("/guarded.html")
        harness.wait_for(lambda: url in self.stored_text(), what="the page in the session file")
        start = program.log.find("title-change", title="value:abc")[-1]

        self.close_frame()
        asked = self.question(program, start)
        self.assertEqual(self.answer(program, "Escape", asked)["answer"], "stay")
        self.assertTrue(program.alive())
        self.assertEqual(len(self.x.windows()), 1)
        self.assertEqual(len(self.session_files()), 1)
        # Typing still reaches the page's field.
        self.type_text("d")
        typed = program.log.wait("title-change", page=1, title="value:abcd")

        self.close_frame()
        self.question(program, typed)

        # Leaving ends the program, so its own log cannot be read for the answer.
        def ended():
            if program.alive():
                self.keys("Return")
            return not program.alive()
        harness.wait_for(ended, what="the program to end when the page is left", interval=0.5)
        self.assertEqual(program.popen.returncode, 0)
        self.assertEqual(self.session_files(), [])

    def test_a_page_that_does_not_ask_closes_at_once(self):
        program = self.typed_into("/plain.html")
        start = program.log.find("title-change", title="value:abc")[-1]

        self.keys("ctrl+w")
        program.log.wait("tab-added", page=2, after=start)
        program.log.wait("document-complete", page=2, url="about:blank")
        self.assertEqual(program.log.find("close-answer", page=1)[0]["answer"], "leave")
        self.assertEqual(program.log.find("close-question"), [])

    def test_a_window_whose_page_does_not_ask_closes_at_once(self):
        program = self.typed_into("/plain.html")
        # No question to answer: the window goes as soon as it is asked to.
        self.close_frame()
        harness.wait_for(lambda: not program.alive(), what="the program to end at the close")
        self.assertEqual(program.popen.returncode, 0)
        self.assertEqual(self.session_files(), [])

    def test_a_page_whose_process_hangs_does_not_keep_its_tab(self):
        program = self.typed_into("/hanging.html", "hang")
        start = program.log.find("title-change", title="value:hang")[-1]
        # The script has the page's process to itself from now on.
        self.keys("ctrl+w")
        program.log.wait("tab-added", page=2, after=start)
        self.assertEqual(program.log.find("close-answer", page=1)[0]["answer"], "leave")
        self.assertEqual(program.log.find("close-question"), [])

    def stay(self):
        """Presses the question's "留在页面" button, left of the middle below it: while a reload
        waits, Esc stops it in the window before the question sees it, and a question shown
        again after another page was active does not have the keyboard."""
        x, y = commands.centre(self.page_area())
        self.click_at((x - 45, y + 57))

    def leave(self):
        """Presses the question's "离开页面" button, right of the middle below it."""
        x, y = commands.centre(self.page_area())
        self.click_at((x + 45, y + 57))

    def navigation_question(self, program, after):
        """Reloads the page, whose own question whether to leave it then shows."""
        self.keys("F5")
        return program.log.wait("leave-question", url=self.server.url("/guarded.html"),
                                after=after)

    def test_staying_on_the_page_after_following_its_link_keeps_its_title(self):
        program = self.typed_into("/guarded-link.html")
        start = program.log.find("title-change", title="value:abc")[-1]
        away = self.server.url("/a.html")
        self.keys("Tab", "Return")
        program.log.wait("leave-question", url=self.server.url("/guarded-link.html"), after=start)
        self.x.wait_for_window_name(lambda name: name == f"{away} - Tabrino",
                                    watch=program.check_running)
        self.stay()
        self.x.wait_for_window_name(lambda name: name == "value:abc - Tabrino",
                                    watch=program.check_running)
        self.assertEqual(program.log.find("document-complete", url=away), [])

    def test_closing_the_tab_while_a_navigation_asks_waits_for_the_user(self):
        program = self.typed_into("/guarded.html")
        start = program.log.find("title-change", title="value:abc")[-1]
        shown = self.navigation_question(program, start)

        # The close shows the question that is open and takes the user's answer to it.
        self.keys("ctrl+w")
        asked = self.question(program, shown)
        self.assertEqual(self.answer(program, self.stay, asked)["answer"], "stay")
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])
        self.type_text("d")
        program.log.wait("title-change", page=1, title="value:abcd", after=asked)

    def test_closing_the_window_while_a_navigation_asks_keeps_it_and_its_session(self):
        program = self.typed_into("/guarded.html")
        url = self.server.url("/guarded.html")
        harness.wait_for(lambda: url in self.stored_text(), what="the page in the session file")
        start = program.log.find("title-change", title="value:abc")[-1]
        shown = self.navigation_question(program, start)

        self.close_frame()
        asked = self.question(program, shown)
        self.assertEqual(self.answer(program, self.stay, asked)["answer"], "stay")
        self.assertTrue(program.alive())
        self.assertEqual(len(self.session_files()), 1)
        self.type_text("d")
        program.log.wait("title-change", page=1, title="value:abcd", after=asked)

    def test_closing_the_window_shows_the_question_of_a_page_behind(self):
        program = self.typed_into("/guarded.html")
        start = program.log.find("title-change", title="value:abc")[-1]
        self.keys("ctrl+w")
        asked = self.question(program, start)
        self.keys("ctrl+t")
        behind = program.log.wait("page-activated", page=2, after=asked)

        # The window's close waits on the question: the page that asks comes to the front.
        self.close_frame()
        program.log.wait("page-activated", page=1, after=behind)
        again = self.question(program, behind)
        self.assertEqual(self.answer(program, self.stay, again)["answer"], "stay")
        self.assertTrue(program.alive())
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1, 2])

    def test_exit_from_the_tray_shows_the_window_whose_page_asks(self):
        self.tray = self.x.start_notification_area()
        program = self.typed_into("/guarded.html")
        program.log.wait("tray-icon", embedded=1)
        icon = harness.wait_for(self.tray_icons, what="the icon in the notification area")[0]
        self.minimise_to_tray(program, self.window)
        hidden = program.log.find("minimised", to_tray=1)[-1]

        # "退出(&X)", the menu's last entry, chosen once the menu takes the keyboard.
        self.click_icon(icon, 3)

        def asked_at_exit():
            found = program.log.find("close-question", page=1, after=hidden)
            if not found:
                self.x.run(["xdotool", "key", "Up", "Return"])
            return found
        asked = harness.wait_for(asked_at_exit, what="the page's question at the exit",
                                 interval=1)[0]
        self.wait_back_in_front(self.window)
        self.assertEqual(self.answer(program, "Escape", asked)["answer"], "stay")
        self.assertTrue(program.alive())

    def test_a_page_handed_over_while_the_window_waits_calls_the_close_off(self):
        program = self.typed_into("/guarded.html")
        start = program.log.find("title-change", title="value:abc")[-1]
        self.close_frame()
        asked = self.question(program, start)

        # A page of another site: one of this site would wait on the process that asks.
        other = harness.PageServer(self.server.pages, host="127.0.0.2")
        self.addCleanup(other.close)
        handed = other.url("/a.html")
        done = subprocess.run([self.binary, handed], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        program.log.wait("document-complete", page=2, url=handed, after=asked)
        back = program.log.find("page-activated", page=2)[-1]
        self.keys("alt+1")
        program.log.wait("page-activated", page=1, after=back)
        self.assertEqual(self.answer(program, self.leave, asked)["answer"], "leave")

        # The window stays with both pages, and a close asks the page again.
        left = program.log.find("close-answer", page=1, after=asked)[-1]
        self.close_frame()
        again = self.question(program, left)
        self.assertEqual(self.answer(program, self.stay, again)["answer"], "stay")
        self.assertTrue(program.alive())
        harness.wait_for(lambda: handed in self.stored_text(), what="the handed page in the session")
