"""Under the desktop's low-memory warning the hidden pages give their web processes back; a
page the user typed into, and the page in front, keep theirs. A page whose process ended
loads again, at the same place in its history, when its tab is chosen."""

import harness
import lowmemory
import test_commands as commands

# A page that goes on to the next by itself when first opened, so its tab has a page to go
# back to; coming back to it by history leaves it where it is.
FIRST = harness.html_page(
    "First", "<h1>first</h1>",
    "<script>addEventListener('load', () => {"
    " if (performance.getEntriesByType('navigation')[0].type === 'navigate')"
    "  setTimeout(() => { location.href = '/second.html'; }, 0); });</script>")
SECOND = harness.html_page("Second", "<h1>second</h1>")
# A text field over the whole page that names in the title what was typed into it.
FORM = harness.html_page(
    "Form",
    f"<textarea id='t' style='{harness.FULL_VIEW}'"
    " oninput=\"document.title = 'typed:' + this.value\"></textarea>")


class MemoryPressureTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update({"/first.html": FIRST, "/second.html": SECOND,
                                  "/form.html": FORM})
        # Each tab on a site of its own: pages of one site share a web process, and a process
        # is only given back when every page in it is hidden.
        self.sites = [self.server] + [harness.PageServer(self.server.pages, host=f"127.0.0.{n}")
                                      for n in (2, 3)]
        for site in self.sites[1:]:
            self.addCleanup(site.close)
        self.bus = lowmemory.LowMemoryBus(lowmemory.service_binary(self.binary))
        self.addCleanup(self.bus.close)
        self.x.env = self.bus.env(self.x.env)

    def hand_over(self, url):
        harness.subprocess.run([self.binary, url], env=self.x.env,
                               stdin=harness.subprocess.DEVNULL, capture_output=True,
                               timeout=harness.DEFAULT_TIMEOUT, check=True)

    def open_tabs(self, first, *others):
        """The program with first in tab 1 and the other pages in later tabs, the last in
        front, each loaded; tab n's page is on site n - 1."""
        program = self.start_and_wait_ready(self.server.url(first))
        program.log.wait("document-complete", page=1)
        for page, path in enumerate(others, start=2):
            self.hand_over(self.sites[page - 1].url(path))
            program.log.wait("document-complete", page=page, url=self.sites[page - 1].url(path))
        return program

    def select_first_tab(self, program):
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["tabs"])[2] > 0][-1:], what="the tab strip")[-1]
        x, y, _, h = commands.rect(layout["tabs"])
        self.x.run(["xdotool", "mousemove", str(x + 12), str(y + h // 2), "click", "1"])

    def test_hidden_pages_give_their_process_back_and_come_back_with_their_history(self):
        program = self.open_tabs("/first.html", "/a.html", "/b.html")
        second = self.server.url("/second.html")
        program.log.wait("document-complete", page=1, url=second)
        # Once a second page was opened the engine keeps a spare view ready: a web process
        # for each page and one for the spare.
        harness.wait_for(lambda: program.log.find("spare-ready")
                         and len(program.web_processes()) == 4,
                         what="a web process for each page and the spare")

        warned = self.bus.warn(program.log, lowmemory.CRITICAL)
        self.assertEqual(warned["discarded"], 2)
        discarded = program.log.find("page-discarded")
        self.assertEqual(sorted(e["page"] for e in discarded), [1, 2])
        self.assertEqual(next(e["url"] for e in discarded if e["page"] == 1), second, discarded)
        harness.wait_for(lambda: len(program.web_processes()) == 1,
                         what="only the front page's web process")
        self.assertFalse(program.log.find("title-change", page=3, after=warned))
        self.assertFalse(program.log.find("web-process-terminated"))

        requests = len(self.server.requests("/second.html"))
        self.select_first_tab(program)
        restored = program.log.wait("page-reloaded", page=1, url=second)
        program.log.wait("document-complete", page=1, url=second, after=restored)
        self.assertGreater(len(self.server.requests("/second.html")), requests)
        self.x.wait_for_window_name(lambda name: name == "Second - Tabrino",
                                    watch=program.check_running)
        harness.wait_for(lambda: len(program.web_processes()) == 2,
                         what="a web process for the page brought back")
        self.x.screenshot("restored")

        # Its history came through: Back leads to the page before.
        self.x.run(["xdotool", "key", "alt+Left"])
        program.log.wait("document-complete", page=1, url=self.server.url("/first.html"),
                         after=restored)
        self.x.wait_for_window_name(lambda name: name == "First - Tabrino",
                                    watch=program.check_running)
        self.assertEqual(len(program.log.find("page-created")), 3)

    def test_a_closed_discarded_page_comes_back_at_its_address(self):
        program = self.open_tabs("/a.html", "/b.html", "/second.html")
        warned = self.bus.warn(program.log, lowmemory.CRITICAL)
        program.log.wait("page-discarded", page=1, url=self.server.url("/a.html"))
        program.log.wait("page-discarded", page=2, url=self.sites[1].url("/b.html"))
        # A middle click on the first tab closes its page; the key brings it back once the
        # close has happened.
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["tabs"])[2] > 0][-1:], what="the tab strip")[-1]
        x, y, _, h = commands.rect(layout["tabs"])
        self.x.run(["xdotool", "mousemove", str(x + 12), str(y + h // 2), "click", "2"])
        written = program.log.wait("session-written", after=warned)
        with open(written["path"], encoding="utf-8", errors="replace") as stored:
            self.assertIn(self.sites[1].url("/b.html"), stored.read())

        def reopened():
            self.x.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+t"])
            try:
                return program.log.wait("tab-added", page=4, timeout=0.5)
            except harness.WaitTimeout:
                return None
        harness.wait_for(reopened, what="the closed page to come back")
        program.log.wait("document-complete", page=4, url=self.server.url("/a.html"))

    def test_a_page_with_typed_text_keeps_its_process(self):
        program = self.open_tabs("/form.html")
        self.click_page_centre()
        self.x.run(["xdotool", "type", "--delay", "20", "kept"])
        program.log.wait("title-change", page=1, title="typed:kept")
        for page, path in ((2, "/a.html"), (3, "/b.html")):
            self.hand_over(self.sites[page - 1].url(path))
            program.log.wait("document-complete", page=page, url=self.sites[page - 1].url(path))
        # Both hidden pages have said whether they hold typed text.
        program.log.wait("page-edited-text", page=1, edited=1)
        program.log.wait("page-edited-text", page=2, edited=0)

        warned = self.bus.warn(program.log, lowmemory.CRITICAL)
        self.assertEqual(warned["discarded"], 1)
        self.assertEqual([e["page"] for e in program.log.find("page-discarded")], [2])
        harness.wait_for(lambda: len(program.web_processes()) == 2,
                         what="the typed-into page's and the front page's web processes")
