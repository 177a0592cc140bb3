"""What the status bar's message pane says after the pointer left a link, after a search
found nothing and after a pop-up window was refused, read from what the pane reports it
shows."""

import harness
import test_commands as commands

IDLE = "就绪"
LINK_TOP = harness.html_page(
    "link", "<a href='/b.html' style='position:fixed;left:0;top:0;width:100%;height:50%;"
    "display:block;margin:0'>to b</a>")

# The same link, whose page is busy for a while when the pointer comes over it.
SLOW_LINK = harness.html_page(
    "slow link", "<a href='/b.html' style='position:fixed;left:0;top:0;width:100%;height:50%;"
    "display:block;margin:0' onmouseover='const end = Date.now() + 1500;"
    " while (Date.now() < end) {}'>to b</a>")

# A page whose script asks for a new window as it loads, with no click or key of the user's.
POPUP_ON_LOAD = harness.html_page(
    "pop-up on load", "<p>nothing to click</p>", "<script>window.open('/b.html');</script>")
REFUSED = "已阻止此网站打开弹出窗口。"


@commands.drives_the_window("windows_of", "windows_named", "wait_for_new_window")
class StatusPaneTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages["/link.html"] = LINK_TOP
        self.server.pages["/slow-link.html"] = SLOW_LINK
        self.server.pages["/popup-on-load.html"] = POPUP_ON_LOAD

    def move_to(self, x, y):
        self.x.run(["xdotool", "mousemove", str(x), str(y)])

    def test_the_pane_is_idle_again_once_the_pointer_left_a_link(self):
        program = self.open_on("/link.html")
        x, y, w, h = self.page_area()
        self.move_to(x + 40, y + h // 4)
        over = program.log.wait("message-text", text=self.server.url("/b.html"))
        self.move_to(x + 40, y + h * 3 // 4)
        program.log.wait("message-text", text=IDLE, after=over)

    def test_a_link_of_the_page_behind_leaves_with_it(self):
        program = self.open_on("/slow-link.html")
        x, y, _, h = self.page_area()
        link = self.server.url("/b.html")
        self.move_to(x + 40, y + h // 4)
        # The page is busy with the pointer's arrival: it tells of the link only once it has
        # gone behind the new one.
        self.keys("ctrl+t")
        shown = program.log.wait("page-activated", page=2)
        program.log.wait("status-text", text=link, after=shown)
        program.log.wait("document-complete", page=2, url="tabrino://start/")
        self.assertEqual(program.log.find("message-text", text=link), [])
        self.assertEqual(program.log.find("message-text")[-1]["text"], IDLE)
        self.x.screenshot("new-page-pane")

    def test_a_link_of_the_document_before_goes_once_another_shows(self):
        program = self.open_on("/a.html")
        x, y, _, h = self.page_area()
        link = self.server.url("/link.html")
        self.keys("ctrl+l")
        self.type_text(link)
        self.keys("Return")
        program.log.wait("document-complete", page=1, url=link)

        def enter(url):
            self.keys("ctrl+l")
            self.type_text(url)
            self.keys("Return")

        # Another document comes from the keyboard, the pointer left where the link was.
        ways = (
            ("back", lambda: self.keys("alt+Left"), "/a.html", lambda: self.keys("alt+Right")),
            ("typed address", lambda: enter(self.server.url("/a.html")), "/a.html",
             lambda: enter(link)),
        )
        for way, leave, left_for, come_back in ways:
            with self.subTest(way=way):
                self.move_to(x + 40, y + h * 3 // 4)
                self.move_to(x + 40, y + h // 4)
                over = program.log.wait("message-text", text=self.server.url("/b.html"))
                leave()
                program.log.wait("message-text", text=IDLE, after=over)
                shown = program.log.wait("document-complete", page=1,
                                         url=self.server.url(left_for), after=over)
                self.assertEqual(program.log.find("message-text")[-1]["text"], IDLE)
                self.x.screenshot("link-gone-" + way.replace(" ", "-"))
                come_back()
                program.log.wait("document-complete", page=1, url=link, after=shown)

    def find_nothing(self, program):
        self.click_at(commands.centre(self.page_area()))
        self.keys("ctrl+f")
        dialog = self.wait_for_new_window(program, commands.FIND_TITLE)
        self.activate(dialog)
        self.type_text("nowhere")
        self.keys("Return")
        missing = program.log.wait("message-text", text="找不到“nowhere”")
        self.keys("Escape")
        harness.wait_for(lambda: not self.windows_named(program, commands.FIND_TITLE),
                         what="the find dialog to close")
        self.activate(self.window)
        return missing

    def test_a_search_that_found_nothing_gives_way_to_another_page(self):
        program = self.open_on("/a.html")
        missing = self.find_nothing(program)
        # Another page of the window.
        self.keys("ctrl+t")
        program.log.wait("page-activated", page=2)
        program.log.wait("message-text", text=IDLE, after=missing)
        self.keys("ctrl+w")
        program.log.wait("page-activated", page=1, after=missing)

        # Another document in the same page.
        missing = self.find_nothing(program)
        self.keys("ctrl+l")
        self.type_text(self.server.url("/b.html"))
        self.keys("Return")
        program.log.wait("message-text", text=IDLE, after=missing)
        arrived = program.log.wait("document-complete", page=1, url=self.server.url("/b.html"))
        self.assertEqual(program.log.find("message-text")[-1]["text"], IDLE, arrived)

    def test_a_refused_popup_is_told_until_the_page_shows_another_document(self):
        program = self.open_on("/popup-on-load.html")
        refused = program.log.wait("popup-refused")
        told = program.log.wait("message-text", text=REFUSED)
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])
        self.assertEqual(len(program.log.find("tab-added")), 1)
        self.assertEqual(program.log.find("new-window"), [])
        self.assertEqual(self.server.requests("/b.html"), [], refused)
        # The page's load went on to its end meanwhile: the message stays.
        self.assertEqual(program.log.find("message-text")[-1]["text"], REFUSED)
        self.x.screenshot("popup-refused")
        self.keys("ctrl+l")
        self.type_text(self.server.url("/a.html"))
        self.keys("Return")
        program.log.wait("message-text", text=IDLE, after=told)
        program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
        self.assertEqual(program.log.find("message-text")[-1]["text"], IDLE)
