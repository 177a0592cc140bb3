"""Later starts: a URL goes to the running window; a start without one opens its own."""

import os
import subprocess

import harness

HAND_OFF_LIMIT = 10.0


class HandOffTest(harness.E2ETestCase):
    def hand_over(self, *args):
        """A second start, as a user's: it must end by itself, successfully."""
        done = subprocess.run([self.binary, *map(str, args)], env=self.x.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=HAND_OFF_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        self.assertEqual(done.stderr, b"")

    def write_setting(self, name, value):
        path = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop", "Tabrino.conf")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as profile:
            profile.write(f"{name}={value}\n")

    def test_url_opens_in_a_new_active_tab_of_the_running_window(self):
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        self.hand_over(self.server.url("/a.html"))
        first.log.wait("handoff-received", url=self.server.url("/a.html"))
        first.log.wait("tab-added", index=1, page=2)
        first.log.wait("document-complete", page=2, url=self.server.url("/a.html"))
        first.log.wait("page-activated", page=2)
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=first.check_running)
        self.assertEqual(len(self.x.windows()), 1)

    def test_several_urls_give_as_many_tabs(self):
        first = self.start_and_wait_ready()
        paths = ["/a.html", "/b.html", "/a.html?again"]
        for path in paths:
            self.hand_over(self.server.url(path))
        for index, path in enumerate(paths, start=1):
            first.log.wait("tab-added", index=index)
            first.log.wait("handoff-received", url=self.server.url(path))
        self.assertEqual(len(first.log.find("tab-added")), 1 + len(paths))

    def test_url_goes_to_a_background_tab_when_new_pages_stay_behind(self):
        self.write_setting("ActiveNewWnd", 0)
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        self.hand_over(self.server.url("/b.html"))
        first.log.wait("document-complete", page=2, url=self.server.url("/b.html"))
        first.log.wait("title-change", page=2, title="Page B")
        self.assertEqual([e["page"] for e in first.log.find("page-activated")], [1])
        self.assertNotIn("Page B - Tabrino", self.x.window_names())

    def test_minimised_window_comes_back_for_a_url(self):
        first = self.start_and_wait_ready()
        window = self.frame_window()
        self.x.run(["xdotool", "windowminimize", "--sync", str(window)])
        harness.wait_for(lambda: window not in self.x.windows(), what="the window to go")
        self.hand_over(self.server.url("/a.html"))
        first.log.wait("handoff-received")
        harness.wait_for(lambda: window in self.x.windows(), what="the window to come back")

    def test_start_without_url_opens_a_window_of_its_own(self):
        first = self.start_and_wait_ready()
        second = self.start_and_wait_ready()
        harness.wait_for(lambda: len(self.x.windows()) == 2, what="two main windows")
        self.assertEqual(first.log.find("handoff-received"), [])
        self.assertEqual(second.log.find("handoff-received"), [])

    def test_killed_window_is_not_found_again(self):
        first = self.start_and_wait_ready()
        # Killed, so it leaves its rendezvous entry behind.
        first.popen.kill()
        first.popen.wait(harness.DEFAULT_TIMEOUT)
        # Nothing takes the URL, so this start opens it in a window of its own.
        with self.running(self.server.url("/a.html")) as second:
            second.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
