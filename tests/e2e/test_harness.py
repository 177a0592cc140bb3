"""The harness itself: if it misreads a log or lets a warning through, every other test lies."""

import os
import shutil
import signal
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

import harness


class WarningFilterTest(unittest.TestCase):
    CRITICAL = "(tabrino:123): GLib-GObject-CRITICAL **: 10:00:00.000: g_object_unref"
    ASSERTION = "./frame/MainFrame.cpp(88): assert \"ok\" failed in Build(): no menu"
    CASES = [
        ("(tabrino:123): Gtk-WARNING **: 10:00:00.000: gtk_widget_show: assertion", True),
        (CRITICAL, True),
        ("(WebKitWebProcess:9): GLib-ERROR **: 10:00:00.000: out of memory", True),
        ("(tabrino:42): wx-WARNING: something odd", True),
        ("(tabrino-browser:42): wx-WARNING: something odd", True),
        ("Gtk-WARNING: cannot open display", True),
        (ASSERTION, True),
        # What the program itself writes for a toolkit assertion in place of a dialog.
        ("tabrino-browser: assert \"m_pLine\" failed in SetLine() at fileconf.cpp:12: why", True),
        ("Openbox-Message: Unable to find a valid menu file", False),
        ("loaded the page WARNING-free", False),
        ("", False),
    ]

    def test_flags_warning_and_error_lines_only(self):
        for line, flagged in self.CASES:
            with self.subTest(line=line):
                self.assertEqual(harness.unexpected_lines(line), [line] if flagged else [])

    def test_allow_list_covers_only_matching_lines(self):
        text = "\n".join(line for line, _ in self.CASES)
        lines = harness.unexpected_lines(text, allow=[r"GLib-GObject-CRITICAL", r"assert \"ok\""])
        self.assertEqual(lines, [line for line, flagged in self.CASES
                                 if flagged and line not in (self.CRITICAL, self.ASSERTION)])


class DiagLogTest(unittest.TestCase):
    def setUp(self):
        handle, self.path = tempfile.mkstemp(suffix=".jsonl")
        os.close(handle)
        self.addCleanup(os.unlink, self.path)
        self.log = harness.DiagLog(self.path)

    def append(self, data):
        with open(self.path, "ab") as log:
            log.write(data)

    def test_a_line_counts_only_once_it_is_whole(self):
        self.append(b'{"event":"ready","pid":1,"t":5}\n{"event":"title-change","pid":1,')
        self.assertEqual([e["event"] for e in self.log.poll()], ["ready"])
        self.append('"t":9,"page":1,"title":"起始页"}\n'.encode())
        self.assertEqual(self.log.find("title-change", page=1)[0]["title"], "起始页")
        self.assertEqual(len(self.log.poll()), 2)

    def test_missing_file_is_an_empty_log(self):
        self.assertEqual(harness.DiagLog(self.path + ".none").poll(), [])

    def test_fields_match_by_value_or_predicate_and_after_an_event(self):
        self.append(b'{"event":"page-created","pid":1,"t":1,"page":1}\n'
                    b'{"event":"page-activated","pid":1,"t":2,"page":1}\n'
                    b'{"event":"page-created","pid":1,"t":3,"page":2}\n')
        first = self.log.find("page-created", page=1)[0]
        self.assertEqual([e["page"] for e in self.log.find("page-created", after=first)], [2])
        self.assertEqual(len(self.log.find("page-created", page=lambda p: p > 0)), 2)
        self.assertEqual(self.log.find("page-created", page=3), [])

    def test_malformed_lines_fail(self):
        for line in (b"not json\n", b'{"event":"ready"}\n', b"[1,2]\n"):
            with self.subTest(line=line):
                log = harness.DiagLog(self.path)
                with open(self.path, "wb") as out:
                    out.write(line)
                with self.assertRaises(AssertionError):
                    log.poll()

    def test_wait_gives_up_at_its_deadline(self):
        with self.assertRaises(harness.WaitTimeout):
            self.log.wait("ready", timeout=0.1)


class PageServerTest(unittest.TestCase):
    def setUp(self):
        self.server = harness.PageServer()
        self.addCleanup(self.server.close)

    def fetch(self, path):
        with urllib.request.urlopen(self.server.url(path), timeout=10) as response:
            return response.status, response.headers.get_content_charset(), response.read()

    def test_ports_are_chosen_by_the_system(self):
        other = harness.PageServer()
        self.addCleanup(other.close)
        self.assertNotEqual(other.port, self.server.port)

    def test_logs_every_request_with_its_query(self):
        self.fetch("/a.html?x=1")
        with self.assertRaises(urllib.error.HTTPError) as missing:
            self.fetch("/missing.html")
        self.assertEqual(missing.exception.code, 404)
        self.assertEqual([r.path for r in self.server.requests()], ["/a.html?x=1", "/missing.html"])

    def test_gbk_page_is_gbk_encoded(self):
        status, charset, body = self.fetch("/gbk.html")
        self.assertEqual((status, charset), (200, "gbk"))
        self.assertIn(harness.GBK_TITLE, body.decode("gbk"))
        with self.assertRaises(UnicodeDecodeError):
            body.decode("utf-8")

    def test_held_page_completes_only_after_release(self):
        connection = urllib.request.urlopen(self.server.url("/slow.html"), timeout=10)
        self.addCleanup(connection.close)
        first = connection.read(10)
        self.assertEqual(len(first), 10)
        self.server.release_held()
        self.assertTrue(connection.read().endswith(b"</html>"))


class XSessionTest(unittest.TestCase):
    """Runs the bare web view program as a stand-in for the real one."""

    def setUp(self):
        self.bare = os.environ.get("TABRINO_BENCH_BARE", "")
        if not os.access(self.bare, os.X_OK):
            self.fail(f"TABRINO_BENCH_BARE names no program: {self.bare!r}")
        self.root = tempfile.mkdtemp(prefix="harness-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.server = harness.PageServer()
        self.addCleanup(self.server.close)
        self.x = harness.XSession(self.root)
        self.addCleanup(self.x.close)

    def test_window_screenshot_and_cleanup(self):
        self.assertNotEqual(self.x.display, os.environ.get("DISPLAY"))
        program = harness.Program(self.x, self.bare, [self.server.url("/gbk.html")], "bare")
        window = harness.wait_for(lambda: self.x.windows("Bare"), what="the bare window")[0]
        self.server.wait_for_request("/gbk.html")
        harness.wait_for(program.web_processes, what="a web process")
        region = self.x.window_geometry(window)
        harness.wait_for(lambda: harness.colour_count(self.x.screenshot("bare", region)) > 1,
                         what="the page to be drawn")
        self.assertTrue(os.path.exists(os.path.join(self.root, "bare.png")))
        family = harness.descendants_of(program.pid)
        program.stop()
        self.assertFalse(program.alive())
        self.assertEqual([p for p in family if not harness.gone(p)], [])
        self.assertEqual(harness.unexpected_lines(program.stderr()), [])

    def test_a_program_handed_on_to_a_process_of_its_own_is_followed(self):
        # As the launcher does for a caller that is not a terminal: the process started ends
        # once the one it left the program to has written its first line.
        script = (
            "import json, os, time\n"
            "path = os.environ['TABRINO_DIAG_LOG']\n"
            "if os.fork() == 0:\n"
            "    os.setsid()\n"
            "    with open(path, 'a') as log:\n"
            "        log.write(json.dumps({'event': 'ready', 'pid': os.getpid(), 't': 0}) + '\\n')\n"
            "    os.execvp('sleep', ['sleep', '60'])\n"
            "while not (os.path.exists(path) and os.path.getsize(path)):\n"
            "    time.sleep(0.01)\n"
            # It ends only when told, as a launcher may be slow to end after that line.
            "while not os.path.exists(path + '.end'):\n"
            "    time.sleep(0.01)\n")
        program = harness.Program(self.x, sys.executable, ["-c", script], "apart")
        self.addCleanup(program.stop)
        ready = program.log.wait("ready")
        # The program is the process that wrote, even while the one started is still there.
        self.assertEqual((program.popen.pid, program.launched.poll()), (ready["pid"], None))
        open(program.diag_path + ".end", "w").close()
        harness.wait_for(lambda: program.launched.poll() is not None, what="the start to end")
        self.assertEqual(program.launched.returncode, 0)
        self.assertNotEqual(ready["pid"], program.launched.pid)
        self.assertEqual(program.pid, ready["pid"])
        self.assertTrue(program.alive())
        program.stop()
        self.assertFalse(program.alive())
        self.assertEqual(program.popen.returncode, -signal.SIGTERM)

    def test_waits_end_early_when_the_program_ends_or_asserts(self):
        cases = [
            ("exit 3", "ended with status 3"),
            ("echo 'x.cpp(1): assert \"ok\" failed in F(): no' >&2; exec sleep 60",
             "stopped at an assertion"),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                program = harness.Program(self.x, "/bin/sh", ["-c", script], "sh")
                self.addCleanup(program.stop)
                with self.assertRaisesRegex(AssertionError, message) as raised:
                    program.log.wait("ready", timeout=20)
                self.assertNotIsInstance(raised.exception, harness.WaitTimeout)


if __name__ == "__main__":
    unittest.main()
