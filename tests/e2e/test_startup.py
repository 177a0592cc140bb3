"""First starts: the start page, or the one command-line argument in the one page."""

import os
import urllib.parse

import harness

START_PAGE_TITLE = "Tabrino 起始页"


class StartupTest(harness.E2ETestCase):
    def test_no_argument_shows_the_start_page(self):
        program = self.start_and_wait_ready()
        program.log.wait("title-change", page=1, title=START_PAGE_TITLE)
        self.x.wait_for_window_name(lambda name: f"{START_PAGE_TITLE} - Tabrino" in name,
                                    what="the start page in the window title",
                                    watch=program.check_running)
        self.assertEqual(len(program.log.find("page-created")), 1)
        window = self.frame_window()
        harness.wait_for(
            lambda: harness.colour_count(
                self.x.screenshot("start", self.x.window_geometry(window))) > 16,
            what="the window to show bars and a page")

    def test_argument_loads_in_the_one_page(self):
        locals_ = [os.path.join(self.tmp, name) for name in ("local.html", "本地 page.html")]
        for local in locals_:
            with open(local, "w", encoding="utf-8") as page:
                page.write("<!DOCTYPE html><meta charset='utf-8'><title>Local file</title><p>x")
        port = self.server.port
        cases = [
            # (argument, request expected, URL the page ends at, its title)
            (self.server.url("/a.html"), "/a.html", self.server.url("/a.html"), "Page A"),
            (f"127.0.0.1:{port}/b.html", "/b.html", self.server.url("/b.html"), "Page B"),
            (self.server.url("/gbk.html"), "/gbk.html", self.server.url("/gbk.html"),
             harness.GBK_TITLE),
        ] + [(local, None, "file://" + urllib.parse.quote(local), "Local file")
             for local in locals_]
        for argument, request, url, title in cases:
            with self.subTest(argument=argument):
                # Each case ends its run, or the next start would hand its URL over to it.
                with self.running(argument) as program:
                    program.log.wait("document-complete", page=1, url=url)
                    program.log.wait("title-change", page=1, title=title)
                    if request:
                        self.server.wait_for_request(request)
                    # The frame takes the page's title, or its URL while no title has come.
                    self.x.wait_for_window_name(
                        lambda name: name in (f"{title} - Tabrino", f"{url} - Tabrino"),
                        watch=program.check_running)
                    self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])
