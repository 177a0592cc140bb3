"""First starts: the start page, or the one command-line argument in the one page."""

import os
import subprocess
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
        folder = os.path.join(self.tmp, "文件夹")
        os.makedirs(folder)
        locals_ = [os.path.join(self.tmp, "local.html"), os.path.join(self.tmp, "本地 page.html"),
                   os.path.join(folder, "本地页面.html")]
        for local in locals_:
            with open(local, "w", encoding="utf-8") as page:
                page.write("<!DOCTYPE html><meta charset='utf-8'><title>Local file</title><p>x")
        port = self.server.port
        cases = [
            # (argument, folder started from, request expected, URL the page ends at, title)
            (self.server.url("/a.html"), None, "/a.html", self.server.url("/a.html"), "Page A"),
            (f"127.0.0.1:{port}/b.html", None, "/b.html", self.server.url("/b.html"), "Page B"),
            (self.server.url("/gbk.html"), None, "/gbk.html", self.server.url("/gbk.html"),
             harness.GBK_TITLE),
        ] + [(local, None, None, "file://" + urllib.parse.quote(local), "Local file")
             for local in locals_] + [
            # Named from the folder the start was made in.
            ("本地页面.html", folder, None, "file://" + urllib.parse.quote(locals_[2]),
             "Local file"),
            ("../本地 page.html", folder, None, "file://" + urllib.parse.quote(locals_[1]),
             "Local file"),
        ]
        for argument, cwd, request, url, title in cases:
            with self.subTest(argument=argument, cwd=cwd):
                # Each case ends its run, or the next start would hand its URL over to it.
                with self.running(argument, cwd=cwd) as program:
                    program.log.wait("document-complete", page=1, url=url)
                    program.log.wait("title-change", page=1, title=title)
                    if request:
                        self.server.wait_for_request(request)
                    # The frame takes the page's title, or its URL while no title has come.
                    self.x.wait_for_window_name(
                        lambda name: name in (f"{title} - Tabrino", f"{url} - Tabrino"),
                        watch=program.check_running)
                    self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])

    def test_in_a_terminal_the_browser_is_the_program_the_terminal_waits_for(self):
        terminal, end = os.openpty()
        self.addCleanup(os.close, terminal)
        try:
            program = self.start_and_wait_ready(stdin=end)
        finally:
            os.close(end)
        # The launcher became the browser in its own process, in the terminal's foreground.
        self.assertEqual(program.log.find("ready")[0]["pid"], program.launched.pid)
        self.assertTrue(program.alive())

    def test_a_detached_browser_outlives_the_terminal_and_the_shell_it_came_from(self):
        terminal, end = os.openpty()
        # A shell in a session of the terminal's own starts the browser with its input elsewhere,
        # as a link opener run there does, and stays until the terminal goes.
        shell = subprocess.Popen(
            harness.tied_to_us(["setsid", "--ctty", "--wait", "sh", "-c",
                                '"$0" "$1" </dev/null && exec sleep 600',
                                self.binary, self.server.url("/a.html")]),
            env=dict(self.x.env, TABRINO_DIAG_LOG=os.path.join(self.tmp, "detached.jsonl")),
            cwd=self.x.home, stdin=end, stdout=end, stderr=end, start_new_session=True)
        os.close(end)
        self.addCleanup(harness.end_process, shell)
        log = harness.DiagLog(os.path.join(self.tmp, "detached.jsonl"))
        browser = harness.DetachedProcess(log.wait("document-complete", page=1)["pid"])
        self.addCleanup(harness.end_process, browser)
        # The launcher is gone once the window is up; closing the terminal hangs up the rest.
        harness.wait_for(lambda: not [p for p in harness.descendants_of(shell.pid)
                                      if harness.command_name(p) == "tabrino"],
                         what="the launcher to end")
        os.close(terminal)
        self.assertNotEqual(shell.wait(harness.DEFAULT_TIMEOUT), 0)
        self.assertIsNone(browser.poll())
        done = subprocess.run([self.binary, self.server.url("/b.html")], env=self.x.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        log.wait("title-change", page=2, title="Page B")
        self.assertIsNone(browser.poll())
