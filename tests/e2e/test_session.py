"""The window's pages outlive a run that ends without closing it: the next start offers them
back; a closed page comes back with a key."""

import glob
import os
import subprocess

import harness

PATHS = ["/a.html", "/a.html?two", "/b.html"]


class SessionTest(harness.E2ETestCase):
    def sessions_dir(self):
        return os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop", "Tabrino", "sessions")

    def session_files(self):
        return glob.glob(os.path.join(self.sessions_dir(), "*.session"))

    def files_of(self, program):
        return [f for f in self.session_files()
                if os.path.basename(f).startswith(f"{program.pid}-")]

    def hand_over(self, url):
        done = subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def keys(self, *keys):
        window = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def three_tabs(self):
        """A window with the three pages, the last one active, all of them on disk."""
        urls = [self.server.url(p) for p in PATHS]
        program = self.start_and_wait_ready(urls[0])
        program.log.wait("document-complete", page=1, url=urls[0])
        for url in urls[1:]:
            self.hand_over(url)
            program.log.wait("document-complete", url=url)

        def stored():
            text = "".join(open(f, encoding="utf-8", errors="replace").read()
                           for f in self.session_files())
            return all(url in text for url in urls) and "Page B" in text
        harness.wait_for(stored, what="the three pages in the session file")
        self.assertEqual(len(self.files_of(program)), 1)
        return program, urls

    def crash(self, program):
        program.popen.kill()
        program.popen.wait(harness.DEFAULT_TIMEOUT)
        self.finish(program)

    def click(self, rect_text):
        x, y, w, h = (int(v) for v in rect_text.split(","))
        self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])

    def test_killed_window_is_offered_and_restored_with_its_active_tab(self):
        first, urls = self.three_tabs()
        self.crash(first)

        second = self.start_and_wait_ready()
        offer = second.log.wait("session-offer", pages=3)
        # The first page went on loading under the offer.
        second.log.wait("document-complete", page=1)
        self.x.screenshot("session-offer")
        self.click(offer["restore"])
        second.log.wait("session-answer", answer="restore")
        for url in urls:
            second.log.wait("document-complete", url=url)
        self.assertEqual(len(second.log.find("tab-added")), 3)
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=second.check_running)
        # The orphan was taken: nothing of the killed run is left to offer again.
        self.assertEqual(self.files_of(first), [])

    def test_declined_offer_leaves_nothing_to_offer(self):
        first, _ = self.three_tabs()
        self.crash(first)
        second = self.start_and_wait_ready()
        offer = second.log.wait("session-offer", pages=3)
        self.click(offer["decline"])
        second.log.wait("session-answer", answer="decline")
        self.assertEqual(len(second.log.find("tab-added")), 1)
        self.assertEqual(self.files_of(first), [])

    def test_clean_close_leaves_no_offer(self):
        first, _ = self.three_tabs()
        self.keys("alt+F4")
        harness.wait_for(lambda: not first.alive(), what="the program to end at the close")
        self.assertEqual(first.popen.returncode, 0)
        self.assertEqual(self.session_files(), [])
        with self.running() as second:
            self.assertEqual(second.log.wait("session-checked")["pages"], 0)
            self.assertEqual(second.log.find("session-offer"), [])

    def test_closed_page_comes_back_with_its_key(self):
        a, b = self.server.url("/a.html"), self.server.url("/b.html")
        with self.running(a) as program:
            program.log.wait("document-complete", page=1, url=a)
            self.hand_over(b)
            program.log.wait("document-complete", page=2, url=b)
            self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                        watch=program.check_running)
            self.keys("ctrl+F4")
            self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                        watch=program.check_running)
            self.keys("ctrl+shift+t")
            program.log.wait("tab-added", index=1, page=3)
            program.log.wait("document-complete", page=3, url=b)
            self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                        watch=program.check_running)
