"""A page's view reaches the engine's drawing only once its document is committed. Drawn
before, a view with no picture yet made the engine wait for one from the page's web process,
which paints nothing between a navigation's start and its commit: the window stood still for
half a second and the page loaded that much later. Every way a page gets a view of its own is
covered, with the page's answer held back so that its commit is sure to come late."""

import subprocess

import harness

HAND_OFF_LIMIT = 10.0
# Its headers come at once, its document only when the test lets it go: the navigation waits
# between its start and its commit for as long as the test wants.
HELD = harness.Page(harness.html_page("Held", "<h1>held</h1>").body, hold_at=0)
LINK_TO_HELD = "/link.html"
BLANK_TO_HELD = "/blank-link.html"


def link_page(target):
    return harness.html_page(
        "Link", f"<a href='/held.html' target='{target}' style='{harness.FULL_VIEW}'>held</a>")


class FirstDrawTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update({"/held.html": HELD, LINK_TO_HELD: link_page("_self"),
                                  BLANK_TO_HELD: link_page("_blank")})
        # A site of its own for the pages that must not join the first site's process.
        self.others = [harness.PageServer(self.server.pages, host=f"127.0.0.{n}") for n in (2, 3)]
        for other in self.others:
            self.addCleanup(other.close)

    def hand_over(self, url):
        done = subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=HAND_OFF_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def loaded(self, program, url, page=None):
        fields = {} if page is None else {"page": page}
        return program.log.wait("document-complete", url=url, **fields)

    def assert_drawn_after_commit(self, program, server, url):
        """The held page's view tries to draw while its answer is held; once it is let go, the
        engine draws the view for the first time only after the document was committed."""
        server.wait_for_request("/held.html")
        first = harness.wait_for(
            lambda: [e for e in program.log.poll()
                     if e["event"] in ("view-draw-held", "view-drawn") and e.get("url") == url],
            what=f"a draw of the view for {url}")[0]
        server.release_held()
        committed = program.log.wait("navigate-complete", url=url)
        drawn = program.log.wait("view-drawn", url=url)
        events = program.log.poll()
        self.assertEqual(first["event"], "view-draw-held",
                         f"the view for {url} was drawn before its document was committed")
        self.assertLess(events.index(committed), events.index(drawn))

    def press(self, *keys):
        window = harness.wait_for(lambda: self.x.windows(), what="the main window")[0]
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def middle_click_page(self):
        window = harness.wait_for(lambda: self.x.windows(), what="the main window")[0]
        _, _, width, height = self.x.window_geometry(window)
        self.x.run(["xdotool", "mousemove", "--window", str(window), str(width // 2),
                    str(height // 2), "click", "2"])

    def test_the_first_page_at_start(self):
        url = self.server.url("/held.html")
        program = self.start(url)
        self.assert_drawn_after_commit(program, self.server, url)

    def test_a_hand_off_to_an_open_site(self):
        first = self.server.url("/a.html")
        program = self.start_and_wait_ready(first)
        self.loaded(program, first, page=1)
        url = self.server.url("/held.html")
        self.hand_over(url)
        self.assert_drawn_after_commit(program, self.server, url)

    def test_a_hand_off_to_a_new_site_in_the_spare(self):
        first = self.server.url("/a.html")
        program = self.start_and_wait_ready(first)
        self.loaded(program, first, page=1)
        second = self.others[0].url("/b.html")
        self.hand_over(second)
        program.log.wait("spare-ready", after=self.loaded(program, second, page=2))
        url = self.others[1].url("/held.html")
        self.hand_over(url)
        program.log.wait("spare-taken", url=url)
        self.assert_drawn_after_commit(program, self.others[1], url)

    def test_a_link_that_opens_a_new_page(self):
        opener = self.server.url(BLANK_TO_HELD)
        program = self.start_and_wait_ready(opener)
        self.loaded(program, opener, page=1)
        window = harness.wait_for(lambda: self.x.windows(), what="the main window")[0]
        _, _, width, height = self.x.window_geometry(window)
        self.x.click(window, width // 2, height // 2)
        program.log.wait("new-window", page=1)
        self.assert_drawn_after_commit(program, self.server, self.server.url("/held.html"))

    def test_a_page_opened_behind_and_shown_while_it_loads(self):
        opener = self.server.url(LINK_TO_HELD)
        program = self.start_and_wait_ready(opener)
        self.loaded(program, opener, page=1)
        self.middle_click_page()
        page = program.log.wait("open-in-background", page=1)["new_page"]
        self.server.wait_for_request("/held.html")
        self.press("ctrl+Tab")
        program.log.wait("page-activated", page=page)
        self.assert_drawn_after_commit(program, self.server, self.server.url("/held.html"))
