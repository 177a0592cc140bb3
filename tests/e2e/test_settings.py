"""Settings and history files that other programs, users or crashes left in odd states."""

import glob
import os
import sqlite3
import subprocess
import time

import harness


class SettingsFilesTest(harness.E2ETestCase):
    def profile_dir(self):
        path = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop")
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, name, data):
        path = os.path.join(self.profile_dir(), name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def read(self, path):
        with open(path, "rb") as source:
            return source.read()

    def close_window(self, program):
        """Closes the main window as a user would, so the settings are written, and waits
        for the program to end."""
        harness.close_by_window_manager(self.x, self.frame_window(), program)
        self.assertEqual(program.popen.returncode, 0)

    def hand_over(self, url):
        done = subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def test_repeated_groups_start_and_load_without_an_assertion(self):
        repeated = b"[X]\na=1\n[X]\nb=2\n"
        self.write("Tabrino.conf", repeated + b"[..]\nActiveNewWnd=1\n")
        start = self.server.url("/a.html")
        self.write("TabrinoBrowser.conf", f"StartPage={start}\n".encode() + repeated)
        program = self.start_and_wait_ready()
        program.log.wait("document-complete", page=1, url=start)
        # Each load used to read the browser's file again.
        self.hand_over(self.server.url("/b.html"))
        program.log.wait("document-complete", page=2, url=self.server.url("/b.html"))
        program.check_running()

    def test_a_file_it_cannot_read_is_kept_and_a_link_is_not_written_through(self):
        outside = os.path.join(self.tmp, "outside.conf")
        with open(outside, "wb") as target:
            target.write(b"ShowTitle=1\n")
        huge = b"ShowTitle=0\n" + b";" * (2 << 20)
        for case in ("too large", "not text", "a link"):
            with self.subTest(case=case):
                for old in glob.glob(os.path.join(self.profile_dir(), "*Tabrino.conf*")):
                    os.remove(old)
                path = os.path.join(self.profile_dir(), "Tabrino.conf")
                original = {"too large": huge, "not text": b"\xff\xfe\x00junk\x01\n"}.get(case)
                if original is None:
                    os.symlink(outside, path)
                else:
                    self.write("Tabrino.conf", original)
                # What a writer killed mid-write leaves behind, long ago.
                stale = self.write(".Tabrino.conf.k1LLed", b"ShowTitle=")
                os.utime(stale, (time.time() - 600, time.time() - 600))
                with self.running() as program:
                    program.log.wait("ready")
                    self.assertFalse(os.path.exists(stale))
                    self.close_window(program)
                self.assertFalse(os.path.islink(path))
                self.assertIn(b"ShowTitle=", self.read(path))
                kept = glob.glob(path + ".bad-*")
                if original is None:
                    self.assertEqual(kept, [])
                    self.assertEqual(self.read(outside), b"ShowTitle=1\n")
                else:
                    self.assertEqual(len(kept), 1)
                    self.assertEqual(self.read(kept[0]), original)


class HistoryUnderALockTest(harness.E2ETestCase):
    def test_visits_made_while_another_process_holds_the_lock_are_kept(self):
        folder = os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop", "Tabrino")
        path = os.path.join(folder, "history.sqlite")
        # A build whose window keeps no address history has nothing to show here.
        with self.running(self.server.url("/a.html")) as program:
            program.log.wait("document-complete", page=1)
        if not os.path.exists(path):
            self.skipTest("this build's window keeps no address history")
        for leftover in glob.glob(path + "*"):
            os.remove(leftover)
        holder = sqlite3.connect(path, isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        urls = [self.server.url(p) for p in ("/a.html", "/b.html", "/a.html?again")]
        program = self.start_and_wait_ready(urls[0])
        program.log.wait("document-complete", page=1, url=urls[0])
        for index, url in enumerate(urls[1:], start=2):
            subprocess.run([self.binary, url], env=self.x.env, stdin=subprocess.DEVNULL,
                           check=True, timeout=10)
            program.log.wait("document-complete", page=index, url=url)
        program.check_running()
        holder.rollback()
        holder.close()

        def stored():
            with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
                try:
                    return {row[0] for row in db.execute("SELECT url FROM urls")}
                except sqlite3.OperationalError:
                    return set()

        harness.wait_for(lambda: set(urls) <= stored(), what="the visits to reach the history")
