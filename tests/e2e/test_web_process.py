"""A web process that dies takes its page, never the window: the tab shows an error page
whose reload brings the page back."""

import os
import signal

import harness

CRASHED_TITLE = "此网页的进程意外终止"


class WebProcessCrashTest(harness.E2ETestCase):
    def test_killed_web_process_gives_an_error_page_and_a_working_reload(self):
        url = self.server.url("/a.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("title-change", page=1, title="Page A")
        loaded = program.log.wait("document-complete", page=1, url=url)
        victims = harness.wait_for(program.web_processes, what="the page's web process")
        for pid in victims:
            os.kill(pid, signal.SIGKILL)

        crash = program.log.wait("web-process-terminated", after=loaded)
        shown = program.log.wait("title-change", page=1, title=CRASHED_TITLE, after=crash)
        self.assertTrue(program.alive())
        window = self.frame_window()

        # The error page carries the page's own URL, so only a new request and the page's own
        # title again tell a reload from the error page. Its one link reloads: focus the
        # page, tab to the link, press it.
        requests = len(self.server.requests("/a.html"))
        _, _, width, height = self.x.window_geometry(window)
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.x.click(window, width // 2, height - height // 4)
        self.x.run(["xdotool", "key", "Tab", "Return"])
        harness.wait_for(lambda: len(self.server.requests("/a.html")) > requests,
                         what="the reload's request")
        program.log.wait("title-change", page=1, title="Page A", after=shown)
        self.assertTrue(self.x.windows())
