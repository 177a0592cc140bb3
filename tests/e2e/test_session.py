"""The window's pages outlive a run that ends without closing it: the next start offers them
back; a closed page comes back with a key."""

import base64
import glob
import os
import random
import subprocess

import harness

PATHS = ["/a.html", "/a.html?two", "/b.html"]
# Pages whose whole view is a link, so that a click in the page follows it in the same tab.
LINKS = {"/to-a.html": "/a.html", "/to-b.html": "/b.html"}
NOT_SAVED = "无法保存打开的网页：磁盘已满或无法写入"
IDLE = "就绪"


def stored_pages(path):
    """The (url, history bytes) of each tab in a session file, nothing while it is unreadable."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError):
        return []
    if not lines or lines[-1].split("\t")[0] != "end":
        return []
    return [(fields[1], base64.b64decode(fields[3]))
            for fields in (line.split("\t") for line in lines) if fields[0] == "page"]


class SessionTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        for path, target in LINKS.items():
            self.server.pages[path] = harness.html_page(
                "Link", f"<a href='{target}' style='{harness.FULL_VIEW}'>go</a>")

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

    def write_orphan(self, pages, active, name="00000000deadbeef"):
        """A session file of a run whose process has ended: its (url, title, history bytes)
        pages and the index of its active one."""
        owner = subprocess.Popen(["true"])
        owner.wait()
        with open("/proc/sys/kernel/random/boot_id", encoding="ascii") as f:
            boot = f.read().strip()
        lines = ["tabrino-session 1", f"owner\t{owner.pid}\t1\t{boot}", f"active\t{active}"]
        lines += [f"page\t{url}\t{title}\t{base64.b64encode(history).decode()}"
                  for url, title, history in pages]
        lines.append(f"end\t{len(pages)}\t0")
        os.makedirs(self.sessions_dir(), mode=0o700, exist_ok=True)
        path = os.path.join(self.sessions_dir(), f"{owner.pid}-{name}.session")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def crash(self, program):
        program.popen.kill()
        program.popen.wait(harness.DEFAULT_TIMEOUT)
        self.finish(program)

    def click(self, rect_text):
        x, y, w, h = (int(v) for v in rect_text.split(","))
        self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])

    def answer_offer(self, program, pages, button, answer):
        """Clicks the offer's button until the window takes the click, each time where the
        offer last said it is: the window manager may still be sizing the window."""
        program.log.wait("session-offer", pages=pages)

        def answered():
            self.click(program.log.find("session-offer", pages=pages)[-1][button])
            try:
                return program.log.wait("session-answer", timeout=2, answer=answer)
            except harness.WaitTimeout:
                return None
        harness.wait_for(answered, what="the restore offer to take the click")

    def test_killed_window_is_offered_and_restored_with_its_active_tab(self):
        first, urls = self.three_tabs()
        self.crash(first)

        second = self.start_and_wait_ready()
        second.log.wait("session-offer", pages=3)
        # The first page went on loading under the offer.
        second.log.wait("document-complete", page=1)
        self.x.screenshot("session-offer")
        self.answer_offer(second, 3, "restore", "restore")
        # The start page gave way to the first page; the active one shows at once.
        second.log.wait("document-complete", url=urls[0])
        second.log.wait("document-complete", url=urls[2])
        self.assertEqual(len(second.log.find("tab-added")), 3)
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=second.check_running)
        # The page behind waits under its title until its tab is shown: only the killed run
        # asked for it so far.
        self.assertEqual(second.log.find("tab-text", page=2)[-1]["text"], "Page A")
        self.assertEqual(len(self.server.requests("/a.html?two")), 1)
        self.keys("alt+2")
        second.log.wait("document-complete", page=2, url=urls[1])
        self.assertEqual(len(self.server.requests("/a.html?two")), 2)
        # The orphan was taken once this window's own file held its pages: nothing of the
        # killed run is left to offer again.
        harness.wait_for(lambda: self.files_of(first) == [], what="the orphan to go")

    def test_declined_offer_leaves_nothing_to_offer(self):
        first, _ = self.three_tabs()
        self.crash(first)
        second = self.start_and_wait_ready()
        self.answer_offer(second, 3, "decline", "decline")
        self.assertEqual(len(second.log.find("tab-added")), 1)
        self.assertEqual(self.files_of(first), [])

    def test_clean_close_leaves_no_offer(self):
        first, _ = self.three_tabs()
        harness.close_by_window_manager(self.x, self.frame_window(), first)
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

    def accept_offer(self, program, pages):
        """Restores the offered pages."""
        program.log.wait("document-complete", page=1)
        self.answer_offer(program, pages, "restore", "restore")

    def follow_link(self, program, page, link):
        """The page shows link's page and then, by a click, its target: two entries."""
        program.log.wait("document-complete", page=page, url=self.server.url(link))
        self.click_page_centre()
        program.log.wait("document-complete", page=page, url=self.server.url(LINKS[link]))

    def wait_stored(self, program, urls):
        """The program's session file holds exactly these tabs, each with its history."""
        def stored():
            files = self.files_of(program)
            pages = stored_pages(files[0]) if len(files) == 1 else []
            return [u for u, history in pages if history] == urls and len(pages) == len(urls)
        harness.wait_for(stored, what=f"the tabs {urls} with their histories on disk")
        return stored_pages(self.files_of(program)[0])

    def back(self, program, page, to):
        """Back in the active page, which is page, leads to the page at url to."""
        shown = program.log.find("document-complete", page=page)[-1]
        self.click_page_centre()
        self.keys("alt+Left")
        program.log.wait("document-complete", page=page, url=to, after=shown)

    def test_reopened_page_comes_back_with_its_history(self):
        to_b, b = self.server.url("/to-b.html"), self.server.url("/b.html")
        with self.running(to_b) as program:
            self.follow_link(program, 1, "/to-b.html")
            self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                        watch=program.check_running)
            # The only page: a blank one takes its place, and it still counts as closed.
            self.keys("ctrl+F4")
            program.log.wait("page-created", page=2)
            self.keys("ctrl+shift+t")
            restored = program.log.wait("page-restored", page=3)
            self.assertEqual((restored["url"], restored["history"]), (b, "kept"))
            program.log.wait("document-complete", page=3, url=b)
            self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                        watch=program.check_running)
            self.back(program, 3, to_b)
            self.x.wait_for_window_name(lambda name: name == "Link - Tabrino",
                                        watch=program.check_running)

    def test_killed_window_restores_each_tab_with_its_history(self):
        to_b, to_a = self.server.url("/to-b.html"), self.server.url("/to-a.html")
        b, a = self.server.url("/b.html"), self.server.url("/a.html")
        first = self.start_and_wait_ready(to_b)
        self.follow_link(first, 1, "/to-b.html")
        self.hand_over(to_a)
        self.follow_link(first, 2, "/to-a.html")
        self.wait_stored(first, [b, a])
        self.crash(first)

        second = self.start_and_wait_ready()
        self.accept_offer(second, 2)
        restored = [second.log.wait("page-restored", url=url) for url in (b, a)]
        self.assertEqual([r["history"] for r in restored], ["kept", "kept"])
        pages = [r["page"] for r in restored]
        for page, url in zip(pages, (b, a)):
            second.log.wait("document-complete", page=page, url=url)
        # The active tab was the last one; then the first, by its key.
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=second.check_running)
        self.back(second, pages[1], to_a)
        self.keys("alt+1")
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=second.check_running)
        self.back(second, pages[0], to_b)

    def test_two_processes_one_killed_offers_only_its_pages(self):
        a, b = self.server.url("/a.html"), self.server.url("/b.html")
        first = self.start_and_wait_ready(a)
        first.log.wait("document-complete", page=1, url=a)
        self.hand_over(b)
        first.log.wait("document-complete", page=2, url=b)
        harness.wait_for(lambda: [u for u, _ in stored_pages(self.files_of(first)[0])] == [a, b],
                         what="the first window's two tabs on disk")
        # A start without an address is a window of its own, in a process of its own.
        second = self.start_and_wait_ready()
        self.assertEqual(second.log.wait("session-checked")["pages"], 0)
        second.log.wait("document-complete", page=1, url="tabrino://start/")
        harness.wait_for(lambda: len(self.files_of(second)) == 1
                         and [u for u, _ in stored_pages(self.files_of(second)[0])]
                         == ["tabrino://start/"],
                         what="the second window's tab on disk")
        self.crash(first)

        third = self.start_and_wait_ready()
        self.accept_offer(third, 2)
        for url in (a, b):
            third.log.wait("document-complete", url=url)
        harness.wait_for(lambda: self.files_of(first) == [], what="the orphan to go")
        self.assertEqual(len(self.files_of(second)), 1, "the running window keeps its file")
        self.assertTrue(second.alive())

    def test_hostile_histories_restore_the_pages_alone(self):
        to_b, b, a = (self.server.url(p) for p in ("/to-b.html", "/b.html", "/a.html"))
        # A real history of two entries, whose first entry then names a script instead.
        program = self.start_and_wait_ready(to_b)
        self.follow_link(program, 1, "/to-b.html")
        ((_, real),) = self.wait_stored(program, [b])
        self.crash(program)
        for left in self.files_of(program):
            os.remove(left)
        script = "javascript:document.title='ran'//"
        script += "x" * (len(to_b) - len(script))
        self.assertIn(to_b.encode(), real)
        hostile = real.replace(to_b.encode(), script.encode())

        junk = random.Random(14).randbytes(700)
        self.write_orphan([(a, "", junk), (b, "", hostile)], active=1)

        second = self.start_and_wait_ready()
        self.accept_offer(second, 2)
        restored = [second.log.wait("page-restored", url=url) for url in (a, b)]
        self.assertEqual([r["history"] for r in restored], ["refused", "refused"])
        for page, url in zip((r["page"] for r in restored), (a, b)):
            second.log.wait("document-complete", page=page, url=url)
        self.x.wait_for_window_name(lambda name: name == "Page B - Tabrino",
                                    watch=second.check_running)
        # Back has no script entry to go to, and the script never ran.
        self.click_page_centre()
        self.keys("alt+Left")
        self.keys("alt+1")
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=second.check_running)
        self.assertEqual([e["url"] for e in second.log.find("before-navigate")
                          if not e["url"].startswith(("http:", "tabrino:"))], [])
        self.assertEqual(second.log.find("title-change", title="ran"), [])
        second.check_running()

    def type_text(self, text):
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "10", text])

    def test_many_restored_pages_come_at_once_and_a_close_keeps_those_not_shown(self):
        count = 500
        urls = [self.server.url(f"/p{n}.html") for n in range(count)]
        for n in range(count):
            self.server.pages[f"/p{n}.html"] = harness.html_page(f"P{n}", f"<h1>{n}</h1>")
        self.write_orphan([(url, f"P{n}", b"") for n, url in enumerate(urls)], active=count - 1)

        program = self.start_and_wait_ready()
        self.accept_offer(program, count)
        program.log.wait("document-complete", url=urls[-1])
        program.log.wait("document-complete", url=urls[0])
        self.assertEqual(len(program.log.find("tab-added")), count)
        self.x.wait_for_window_name(lambda name: name == f"P{count - 1} - Tabrino",
                                    watch=program.check_running)
        # The start page took the first one; the others wait under their titles for their
        # tabs to be shown.
        self.assertEqual(sorted(r.path for r in self.server.requests() if r.path.startswith("/p")),
                         ["/p0.html", f"/p{count - 1}.html"])
        self.assertEqual(program.log.find("tab-text", text="P250")[-1]["page"], 251)
        self.keys("alt+2")
        program.log.wait("document-complete", page=2, url=urls[1])

        # The close goes ahead at once, and what was not shown is offered again, with the rest.
        # The program's end is watched here, not by the log.
        program.log.watch = None

        self.close_frame()
        program.log.wait("close-answer")
        harness.wait_for(lambda: not program.alive(), timeout=5, what="the program to end")
        self.assertEqual(program.popen.returncode, 0)
        self.finish(program)
        with self.running() as again:
            self.assertEqual(again.log.wait("session-checked")["pages"], count)

    def test_a_first_page_used_meanwhile_keeps_its_place_and_history(self):
        first, urls = self.three_tabs()
        self.crash(first)
        second = self.start_and_wait_ready()
        second.log.wait("session-offer", pages=3)
        second.log.wait("document-complete", page=1)
        # While the offer waits, the user goes on from the start page: an address, a link.
        self.keys("ctrl+l")
        self.type_text(self.server.url("/to-a.html"))
        self.keys("Return")
        self.follow_link(second, 1, "/to-a.html")

        self.answer_offer(second, 3, "restore", "restore")
        second.log.wait("document-complete", url=urls[2])
        self.assertEqual(len(second.log.find("tab-added")), 4)
        self.assertEqual(second.log.find("page-restored", page=1), [])
        self.keys("alt+1")
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=second.check_running)
        self.back(second, 1, self.server.url("/to-a.html"))
        self.x.wait_for_window_name(lambda name: name == "Link - Tabrino",
                                    watch=second.check_running)

    def small_sessions_folder(self):
        """The sessions folder on a small file system of its own; returns how to fill what
        room is left and how to free it again."""
        folder = self.sessions_dir()
        os.makedirs(folder, mode=0o700, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs",
                                  folder], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no small file system can be mounted here: "
                          + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", "-l", folder], capture_output=True)
        filler = os.path.join(folder, "filler")

        def fill():
            try:
                with open(filler, "ab", buffering=0) as f:
                    while True:
                        f.write(b"\0" * 4096)
            except OSError:
                pass

        return fill, lambda: os.remove(filler)

    def test_pages_a_full_disk_kept_out_of_the_session_are_offered_after_a_crash(self):
        fill, free = self.small_sessions_folder()
        a, b = self.server.url("/a.html"), self.server.url("/b.html")
        orphan = self.write_orphan([(a, "Page A", b""), (b, "Page B", b"")], active=1)
        fill()
        program = self.start_and_wait_ready()
        self.accept_offer(program, 2)
        program.log.wait("document-complete", url=b)
        harness.wait_for(lambda: program.log.find("session-write-failed", pages=2),
                         what="the restored pages' write to fail")
        # The restoring window's file never held them: they are still the orphan's.
        self.crash(program)
        self.assertTrue(os.path.exists(orphan))

        free()
        again = self.start_and_wait_ready()
        self.accept_offer(again, 2)
        again.log.wait("document-complete", url=b)
        harness.wait_for(lambda: not os.path.exists(orphan), what="the orphan to go once saved")

    def test_a_session_that_cannot_be_written_is_told_once_until_it_can(self):
        fill, free = self.small_sessions_folder()
        fill()
        program = self.start_and_wait_ready(self.server.url("/a.html"))
        program.log.wait("session-write-failed")
        told = program.log.wait("message-text", text=NOT_SAVED)
        self.x.screenshot("session-not-saved")
        for path in ("/b.html", "/a.html?two"):
            failed = len(program.log.find("session-write-failed"))
            self.hand_over(self.server.url(path))
            harness.wait_for(lambda: len(program.log.find("session-write-failed")) > failed,
                             what="another write to fail")
        self.assertEqual(len(program.log.find("message-text", text=NOT_SAVED)), 1)

        free()
        self.hand_over(self.server.url("/to-a.html"))
        written = program.log.wait("session-written", after=told)
        program.log.wait("message-text", text=IDLE, after=told)
        fill()
        self.hand_over(self.server.url("/to-b.html"))
        program.log.wait("message-text", text=NOT_SAVED, after=written)
