"""Later starts: a URL goes to the running window; a start without one opens its own."""

import glob
import os
import socket
import subprocess
import time
import urllib.parse

import harness

HAND_OFF_LIMIT = 10.0
# Far more peers than a window keeps open at once.
IDLE_PEERS = 500


def connected(peer, address):
    try:
        peer.connect(address)
        return True
    except BlockingIOError:
        return False


def hung_up(peer):
    """Whether the other end has closed the connection, without waiting for it."""
    try:
        return peer.recv(1, socket.MSG_DONTWAIT) == b""
    except BlockingIOError:
        return False
    except ConnectionResetError:
        return True


class HandOffTest(harness.E2ETestCase):
    def hand_over(self, *args, cwd=None):
        """A second start, as a user's: it must end by itself, successfully."""
        argv = [a if isinstance(a, bytes) else str(a) for a in args]
        done = subprocess.run([self.binary, *argv], env=self.x.env, cwd=cwd or self.x.home,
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

    def test_a_file_named_from_another_folder_opens_in_the_running_window(self):
        # The window runs in the home folder; the starts come from another one.
        folder = os.path.join(self.tmp, "文件夹")
        files = {os.path.join(folder, "本地页面.html"): "本地页面",
                 os.path.join(folder, "docs", "a.html"): "Docs A",
                 os.path.join(folder, "-dash.html"): "Dash",
                 os.path.join(self.x.home, "主页.html"): "主页"}
        for path, title in files.items():
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as page:
                page.write(f"<!DOCTYPE html><meta charset='utf-8'><title>{title}</title><p>x")
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        cases = [(["本地页面.html"], "本地页面.html"), (["./docs/a.html"], "docs/a.html"),
                 (["docs/../本地页面.html"], "本地页面.html"), (["~/主页.html"], None),
                 (["--", "-dash.html"], "-dash.html")]
        for page, (argv, relative) in enumerate(cases, start=2):
            with self.subTest(argv=argv):
                path = (os.path.join(folder, relative) if relative
                        else os.path.join(self.x.home, "主页.html"))
                self.hand_over(*argv, cwd=folder)
                url = "file://" + urllib.parse.quote(path)
                first.log.wait("handoff-received", url=url)
                first.log.wait("document-complete", page=page, url=url)
                first.log.wait("title-change", page=page, title=files[path])
        # A name that names no file is handed over as it was given.
        self.hand_over("missing.example", cwd=folder)
        first.log.wait("handoff-received", url="missing.example")

    def test_killed_window_is_not_found_again(self):
        first = self.start_and_wait_ready()
        # Killed, so it leaves its rendezvous entry behind.
        first.popen.kill()
        first.popen.wait(harness.DEFAULT_TIMEOUT)
        # Nothing takes the URL, so this start opens it in a window of its own.
        with self.running(self.server.url("/a.html")) as second:
            second.log.wait("document-complete", page=1, url=self.server.url("/a.html"))

    def window_socket(self):
        run_dir = os.path.join(self.x.env["XDG_RUNTIME_DIR"], "tabrino")
        found = glob.glob(os.path.join(run_dir, harness.FRAME_CLASS + "-*.sock"))
        self.assertEqual(len(found), 1, found)
        return found[0]

    def idle_peers(self, path, count):
        """Connections that never say a word; closed when the test ends."""
        # The test's directories are deeper than a socket address holds.
        directory = os.open(os.path.dirname(path), os.O_PATH | os.O_DIRECTORY)
        self.addCleanup(os.close, directory)
        address = f"/proc/self/fd/{directory}/{os.path.basename(path)}"
        peers = []
        self.addCleanup(lambda: [peer.close() for peer in peers])
        # A full queue empties only as fast as the window takes connections in; one that
        # served them one by one would take minutes for them all.
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        for _ in range(count):
            peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            peers.append(peer)
            peer.setblocking(False)
            harness.wait_for(lambda: connected(peer, address),
                             timeout=max(0.0, deadline - time.monotonic()),
                             what=f"the window to take connection {len(peers)} of {count}")
        return peers

    def test_idle_peers_neither_freeze_the_window_nor_stop_a_hand_off(self):
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        peers = self.idle_peers(self.window_socket(), IDLE_PEERS)
        # One more stalls halfway through a request.
        peers[-1].send(b"TbRv\x01")
        self.hand_over(self.server.url("/a.html"))
        first.log.wait("document-complete", page=2, url=self.server.url("/a.html"))
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=first.check_running)
        # Every peer was taken in before the start, and most were hung up on to make room.
        self.assertGreaterEqual(sum(map(hung_up, peers)), IDLE_PEERS - 32)
        self.hand_over(self.server.url("/b.html"))
        first.log.wait("title-change", page=3, title="Page B")
        self.assertEqual(len(self.x.windows()), 1)
        self.assertEqual(len(first.log.find("tab-added")), 3)

    def test_url_that_is_not_utf8_loads_percent_encoded(self):
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        # The log itself must stay readable JSON: the harness fails on any malformed line.
        self.hand_over(self.server.url("/a.html?q=").encode() + b"\xff\xe4\xb8\xad")
        first.log.wait("handoff-received", url=self.server.url("/a.html?q=\ufffd\u4e2d"),
                       load=self.server.url("/a.html?q=%FF\u4e2d"))
        self.server.wait_for_request("/a.html?q=%FF%E4%B8%AD")
        first.log.wait("title-change", page=2, title="Page A")

    def test_script_url_from_outside_opens_nothing(self):
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        self.hand_over("javascript:document.title='taken'")
        first.log.wait("handoff-received", refused="script")
        # The next hand-off gets the second tab, so the script got none.
        self.hand_over(self.server.url("/b.html"))
        first.log.wait("tab-added", index=1, page=2)
        first.log.wait("title-change", page=2, title="Page B")
        self.assertEqual(len(first.log.find("tab-added")), 2)
        self.assertEqual(first.log.find("title-change", title="taken"), [])

    def test_hand_off_works_without_a_runtime_directory(self):
        del self.x.env["XDG_RUNTIME_DIR"]
        first = self.start_and_wait_ready()
        first.log.wait("title-change", page=1)
        # Kept in the user's own cache, where no other user can make the directory first.
        run_dir = os.path.join(self.x.env["XDG_CACHE_HOME"], "tabrino", "run")
        self.assertEqual(len(glob.glob(os.path.join(run_dir, "RivudFrame-*.sock"))), 1)
        self.assertEqual(os.stat(run_dir).st_mode & 0o777, 0o700)
        self.hand_over(self.server.url("/a.html"))
        first.log.wait("document-complete", page=2, url=self.server.url("/a.html"))
        self.assertEqual(len(self.x.windows()), 1)
