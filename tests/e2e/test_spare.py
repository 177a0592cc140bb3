"""Once a later page has been opened in a process of its own, a spare web view is kept with
its process started, and the next page of a new site runs in it; a page of an open site joins
that site instead.
The spare goes when memory runs short or its process ends, and shows nothing either way."""

import os
import signal
import subprocess

import harness
import lowmemory

HAND_OFF_LIMIT = 10.0
# A page that names in its title how long its tab's history is.
HISTORY_LENGTH = harness.html_page(
    "History", "<h1>history</h1>", "<script>document.title = 'length:' + history.length</script>")


def start_time(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[19])


def newest(pids):
    return max(pids, key=start_time)


class SpareViewTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages["/history.html"] = HISTORY_LENGTH
        # A site of their own each: only pages of one site share a process.
        self.sites = [self.server] + [harness.PageServer(self.server.pages, host=f"127.0.0.{n}")
                                      for n in (2, 3)]
        for site in self.sites[1:]:
            self.addCleanup(site.close)

    def hand_over(self, url):
        done = subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=HAND_OFF_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def open_two_sites(self):
        """The program with a page of site 0 and a handed-off page of site 1, and its spare
        ready; returns the program, the second page's load and the spare's process."""
        first = self.sites[0].url("/a.html")
        program = self.start_and_wait_ready(first)
        program.log.wait("document-complete", page=1, url=first)
        self.assertEqual(len(harness.wait_for(program.web_processes, what="a web process")), 1)

        second = self.sites[1].url("/b.html")
        self.hand_over(second)
        loaded = program.log.wait("document-complete", page=2, url=second)
        program.log.wait("spare-ready", after=loaded)
        processes = program.web_processes()
        self.assertEqual(len(processes), 3, "two pages and the spare")
        return program, loaded, newest(processes)

    def test_pages_of_an_open_site_keep_no_spare(self):
        first = self.sites[0].url("/a.html")
        program = self.start_and_wait_ready(first)
        program.log.wait("document-complete", page=1, url=first)
        # Seven pages of one site: the seventh needs a second process of the site's own.
        for page in range(2, 8):
            url = self.sites[0].url(f"/a.html?{page}")
            self.hand_over(url)
            program.log.wait("document-complete", page=page, url=url)
        # A new site's page after them still gets a spare made once it has loaded.
        new_site = self.sites[1].url("/a.html")
        self.hand_over(new_site)
        loaded = program.log.wait("document-complete", page=8, url=new_site)
        program.log.wait("spare-ready", after=loaded)
        # None was made for the pages that joined the first site's process.
        self.assertEqual(program.log.find("spare-ready"),
                         program.log.find("spare-ready", after=loaded))
        self.assertEqual(program.log.find("spare-taken"), [])
        self.assertEqual(len(program.web_processes()), 4, "one site's two, the new site, spare")

    def test_a_new_site_runs_in_the_spare_and_an_open_site_joins_its_pages(self):
        program, loaded, spare = self.open_two_sites()
        # Nothing was kept ready while the program showed one page.
        self.assertEqual(len(program.log.find("spare-ready")), 1)
        self.assertEqual(program.log.find("spare-ready", after=loaded),
                         program.log.find("spare-ready"))

        third = self.sites[2].url("/history.html")
        self.hand_over(third)
        taken = program.log.wait("spare-taken", url=third)
        program.log.wait("document-complete", page=3, url=third, after=taken)
        # The empty document it started on is no part of the page's history.
        program.log.wait("title-change", page=3, title="length:1", after=taken)
        self.assertFalse(program.log.find("title-change", page=3,
                                          title=lambda t: t.startswith("length:") and
                                          t != "length:1"))
        # A page that used the spare is followed by a new one, in a process of its own; the
        # page stayed in the spare's process: no process but the pages' and the new spare's.
        program.log.wait("spare-ready", after=taken)
        processes = program.web_processes()
        self.assertIn(spare, processes)
        self.assertEqual(len(processes), 4, "three pages and the new spare")
        renewed = newest(processes)
        self.assertNotEqual(renewed, spare)

        # A page of a site that is open joins it; the spare stays for the next new site.
        same_site = self.sites[2].url("/a.html")
        self.hand_over(same_site)
        program.log.wait("document-complete", page=4, url=same_site)
        self.assertFalse(program.log.find("spare-taken", after=taken))
        self.assertEqual(sorted(program.web_processes()), sorted(processes))
        self.x.screenshot("spare-taken")

    def test_a_spare_whose_process_ends_goes_without_a_word(self):
        program, loaded, spare = self.open_two_sites()
        os.kill(spare, signal.SIGKILL)
        program.log.wait("spare-dropped", reason="process-ended", after=loaded)
        harness.wait_for(lambda: len(program.web_processes()) == 2,
                         what="only the pages' web processes")
        self.assertFalse(program.log.find("web-process-terminated"))
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1, 2])

        # The next new site gets a view of its own, and the one after it a spare again.
        third = self.sites[2].url("/a.html")
        self.hand_over(third)
        shown = program.log.wait("document-complete", page=3, url=third)
        self.assertFalse(program.log.find("spare-taken"))
        program.log.wait("spare-ready", after=shown)
        self.assertTrue(program.alive())

    def test_the_spare_goes_with_the_program(self):
        program, _, spare = self.open_two_sites()
        harness.close_by_window_manager(self.x, self.frame_window(), program)
        self.assertEqual(program.popen.returncode, 0)
        # Its log is read once it has ended.
        program.log.watch = None
        # One close: its pages asked once, then the window went.
        self.assertEqual([e["pages_agreed"] for e in program.log.find("window-close")],
                         ["no", "yes"])
        self.assertEqual(len(program.log.find("spare-dropped", reason="exit")), 1)
        harness.wait_for(lambda: harness.gone(spare), what="the spare's web process to end")


class SpareUnderMemoryPressureTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.other = harness.PageServer(self.server.pages, host="127.0.0.2")
        self.addCleanup(self.other.close)
        self.bus = lowmemory.LowMemoryBus(lowmemory.service_binary(self.binary))
        self.addCleanup(self.bus.close)
        self.x.env = self.bus.env(self.x.env)

    def test_the_mildest_warning_drops_the_spare(self):
        first = self.server.url("/a.html")
        program = self.start_and_wait_ready(first)
        program.log.wait("document-complete", page=1, url=first)
        second = self.other.url("/b.html")
        subprocess.run([self.binary, second], env=self.x.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=HAND_OFF_LIMIT, check=True)
        loaded = program.log.wait("document-complete", page=2, url=second)
        program.log.wait("spare-ready", after=loaded)
        processes = program.web_processes()
        self.assertEqual(len(processes), 3)
        spare = newest(processes)

        warned = self.bus.warn(program.log, lowmemory.LOW)
        dropped = program.log.find("spare-dropped", reason="low-memory")
        self.assertEqual(len(dropped), 1)
        self.assertLess(program.log.events.index(dropped[0]), program.log.events.index(warned))
        harness.wait_for(lambda: harness.gone(spare), what="the spare's web process to end")
        self.assertFalse(program.log.find("web-process-terminated"))
