"""Pages of one site share a web process, other sites never join it, and a page that goes
to another site leaves it; a crash of the shared process gives each of its tabs the error
page, whose reload brings each page back."""

import os
import signal
import subprocess

import harness

CRASHED_TITLE = "此网页的进程意外终止"
HAND_OFF_LIMIT = 10.0


class SharedWebProcessTest(harness.E2ETestCase):
    def hand_over(self, url):
        done = subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=HAND_OFF_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def open_by_hand_off(self, program, page, url, loaded=None):
        self.hand_over(url)
        return program.log.wait("document-complete", page=page, url=loaded or url)

    def reload_crashed_tab(self, program, tab, page, url, title, after):
        """Selects the tab and follows its error page's one link, which reloads the page."""
        window = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.x.run(["xdotool", "key", f"alt+{tab}"])
        program.log.wait("page-activated", page=page, after=after)
        path = url.split(str(self.server.port), 1)[1]
        requests = len(self.server.requests(path))
        _, _, width, height = self.x.window_geometry(window)
        self.x.click(window, width // 2, height - height // 4)
        self.x.run(["xdotool", "key", "Tab", "Return"])
        harness.wait_for(lambda: len(self.server.requests(path)) > requests,
                         what=f"the reload of tab {tab}")
        return program.log.wait("title-change", page=page, title=title, after=after)

    def test_one_site_shares_a_process_that_other_sites_stay_out_of(self):
        same = self.server.url("/a.html")
        other_path = self.server.url("/b.html")
        local = f"http://localhost:{self.server.port}"
        # A page that leaves for another site as soon as it is shown.
        self.server.pages["/leave.html"] = harness.html_page(
            "Leaving", head=f"<script>location.replace('{local}/b.html')</script>")

        program = self.start_and_wait_ready(same)
        program.log.wait("document-complete", page=1, url=same)
        # One page, one process: that page's.
        first = harness.wait_for(program.web_processes, what="the first page's web process")
        self.assertEqual(len(first), 1)
        shared = first[0]

        self.open_by_hand_off(program, 2, other_path)
        self.open_by_hand_off(program, 3, self.server.url("/leave.html"), f"{local}/b.html")
        self.open_by_hand_off(program, 4, f"{local}/a.html")
        self.assertIn(shared, program.web_processes())

        loaded = program.log.find("document-complete")[-1]
        os.kill(shared, signal.SIGKILL)
        for page, url in ((1, same), (2, other_path)):
            program.log.wait("web-process-terminated", after=loaded, url=url)
            program.log.wait("title-change", page=page, title=CRASHED_TITLE, after=loaded)
        # Only the pages of the killed process lost it: the other site's pages, and the one
        # that left for it, kept theirs.
        ended = [e["url"] for e in program.log.find("web-process-terminated", after=loaded)]
        self.assertEqual(sorted(ended), sorted([same, other_path]))
        self.assertTrue(program.alive())

        crashed = program.log.find("title-change", title=CRASHED_TITLE)[-1]
        self.reload_crashed_tab(program, 1, 1, same, "Page A", crashed)
        self.reload_crashed_tab(program, 2, 2, other_path, "Page B", crashed)
        self.assertEqual([e["url"] for e in program.log.find("web-process-terminated")],
                         ended)
