"""Many starts at once: every URL reaches the one window of the profile, and no start opens a
second browser on it."""

import os
import subprocess
import time

import harness

BROWSER = "tabrino-browser"
# What every start of a burst may take, the window being busy with all the others.
BURST_LIMIT = 180.0


def browsers_of(env):
    """The browser processes running with this test's rendezvous folder."""
    mark = f"XDG_RUNTIME_DIR={env['XDG_RUNTIME_DIR']}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and harness.command_name(int(entry)) == BROWSER:
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if mark in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


class Launcher:
    """One start as a link opener makes it: no terminal, output captured."""

    def __init__(self, test, url, cwd):
        self.url = url
        self.err = open(os.path.join(test.tmp, f"launcher-{len(test.launchers)}.stderr"), "w+b")
        test.addCleanup(self.err.close)
        self.popen = subprocess.Popen(harness.tied_to_us([test.binary, url]), env=test.x.env,
                                      cwd=cwd, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=self.err)
        test.addCleanup(harness.end_process, self.popen)

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode(errors="replace")


class HandOffBurstTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.launchers = []
        self.browsers_seen = set()
        # Ended with the X server in any case; by their ids here, whoever started them.
        self.addCleanup(lambda: [harness.end_process(harness.DetachedProcess(pid))
                                 for pid in self.browsers_seen])

    def add_pages(self, count):
        pages = {f"/p{i}.html": harness.html_page(f"P{i}") for i in range(count)}
        self.server.pages.update(pages)
        return [self.server.url(path) for path in pages]

    def launch(self, url):
        self.launchers.append(Launcher(self, url, self.x.home))

    def look_for_browsers(self):
        self.browsers_seen.update(browsers_of(self.x.env))

    def wait_to_end(self, popens):
        """Until every one has ended by itself; meanwhile every browser that runs is noted."""
        def all_ended():
            self.look_for_browsers()
            return all(popen.poll() is not None for popen in popens)
        harness.wait_for(all_ended, BURST_LIMIT, "every start to end", interval=0.1)

    def wait_for_launchers(self):
        """Every start ends by itself, successfully and silently."""
        self.wait_to_end([launcher.popen for launcher in self.launchers])
        failed = [(l.url, l.popen.returncode, l.stderr()) for l in self.launchers
                  if l.popen.returncode != 0 or l.stderr()]
        self.assertEqual(failed, [])

    def assert_one_browser_took_every_url(self, program, urls, first_pages=1):
        self.assertEqual(self.browsers_seen, {program.pid})
        harness.wait_for(lambda: len(program.log.find("tab-added")) == first_pages + len(urls),
                         what=f"{len(urls)} new pages")
        received = [e["url"] for e in program.log.find("handoff-received")]
        self.assertCountEqual(received, urls)
        self.assertEqual(len(self.x.windows()), 1)

    def test_two_hundred_starts_at_once_go_to_the_running_window(self):
        urls = self.add_pages(200)
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        for url in urls:
            self.launch(url)
        self.wait_for_launchers()
        self.assert_one_browser_took_every_url(first, urls)

    def test_twenty_starts_a_second_for_thirty_seconds_go_to_the_running_window(self):
        urls = self.add_pages(600)
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        began = time.monotonic()
        for number, url in enumerate(urls):
            # Paced as a user's flood of links, not waiting on anything.
            time.sleep(max(0.0, began + number / 20 - time.monotonic()))
            self.launch(url)
            self.look_for_browsers()
        self.wait_for_launchers()
        self.assert_one_browser_took_every_url(first, urls)

    def test_starts_at_the_same_moment_with_nothing_running_end_with_one_browser(self):
        urls = self.add_pages(12)
        programs = [self.start(url) for url in urls]
        self.wait_to_end([p.launched for p in programs])
        self.assertEqual([p.launched.returncode for p in programs], [0] * len(programs))
        # One of them became the browser, with its URL in its first page; the others handed
        # theirs over to its window.
        started = [p for p in programs if p.log.read()]
        self.assertEqual(len(started), 1)
        browser = started[0]
        first_url = browser.log.wait("before-navigate", page=1)["url"]
        self.assertIn(first_url, urls)
        self.assert_one_browser_took_every_url(browser, [u for u in urls if u != first_url])
