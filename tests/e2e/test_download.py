"""Downloads land in the user's download folder under a name of their own: a file the
program did not make is never replaced, truncated or removed, and a download that fails
leaves nothing behind."""

import http.server
import os
import signal
import struct
import subprocess
import threading
import urllib.parse
import zlib

import harness
import test_commands as commands
from test_session import stored_pages

DOWNLOADS = "下载"
PAYLOAD = bytes(range(256)) * 64
USER_BYTES = b"the user's own file\n"
LONG_NAME = "l" * 296 + ".txt"
HUGE_NAME = "h" * 9996 + ".txt"
BIG = bytes((i * 7 + i // 251) % 256 for i in range(5 * 1024 * 1024))
DIALOG_TITLE = "保存下载的文件"
# The engine's own entry of an image's menu.
SAVE_IMAGE = "图像另存为"
SAVE_TITLE = "另存为"

# A page whose script asks the server for the next address and follows it with a script
# click on a link: no user gesture, as any page could.
DRIVER = harness.html_page(
    "Driver",
    "<p>driver</p>",
    "<script>"
    "async function poll() {"
    "  try {"
    "    const next = await (await fetch('/next', {cache: 'no-store'})).text();"
    "    if (next) {"
    "      const [href, named] = next.split('#download=');"
    "      const link = document.createElement('a');"
    "      link.href = href; if (named) link.download = named;"
    "      document.body.appendChild(link); link.click();"
    "    }"
    "  } catch (e) {}"
    "  setTimeout(poll, 50);"
    "}"
    "poll();"
    "</script>",
)


class _Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        server = self.server.owner
        path = urllib.parse.urlsplit(self.path).path
        if path == "/driver.html":
            self._send(DRIVER.body, "text/html; charset=utf-8")
        elif path == "/next":
            self._send(server.take_next().encode(), "text/plain")
        elif path in server.files:
            served = server.files[path]
            self.send_response(200)
            self.send_header("Content-Type", served.content_type)
            if served.name is not None:
                quoted = served.name.replace("\\", "\\\\").replace('"', '\\"')
                self.send_header("Content-Disposition", f'attachment; filename="{quoted}"')
            # A cut download promises all the bytes and sends half.
            self.send_header("Content-Length", str(len(served.payload)))
            self.end_headers()
            half = len(served.payload) // 2
            try:
                self.wfile.write(served.payload[:half])
                self.wfile.flush()
                served.halfway.set()
                if not served.cut:
                    # A held download waits half-way until the test lets it go on.
                    served.release.wait(harness.DEFAULT_TIMEOUT)
                    self.wfile.write(served.payload[half:])
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        else:
            self.send_error(404)

    def _send(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass


class Served:
    """One file the server hands out, and the events of its sending."""

    def __init__(self, name, payload, cut, content_type, held):
        self.name = name
        self.payload = payload
        self.cut = cut
        self.content_type = content_type
        self.halfway = threading.Event()
        self.release = threading.Event()
        if not held:
            self.release.set()


class DownloadServer:
    """Serves the driver page, the address it should follow next, and the downloads."""

    def __init__(self):
        self.files = {}
        self._next = []
        self._lock = threading.Lock()
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self._httpd.daemon_threads = True
        self._httpd.owner = self
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self._httpd.server_address[1]}{path}"

    def serve(self, path, name, cut=False, payload=PAYLOAD,
              content_type="application/octet-stream", held=False):
        self.files[path] = Served(name, payload, cut, content_type, held)
        return self.url(path)

    def release_all(self):
        for served in self.files.values():
            served.release.set()

    def follow(self, url):
        with self._lock:
            self._next.append(url)

    def take_next(self):
        with self._lock:
            return self._next.pop(0) if self._next else ""

    def close(self):
        self.release_all()
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(5)


def snapshot(folder):
    """Every plain file directly in a folder, with its bytes."""
    found = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                found[name] = f.read()
    return found


PAGE_TITLE = "Page 1 页面"
# A link over the top half of the view.
HALF_VIEW = "position:fixed;left:0;top:0;width:100%;height:50%;display:block;margin:0"


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


RED_PNG = png(16, 16, (255, 0, 0))


class DownloadTest(harness.E2ETestCase):
    # (path served, name the server suggests, cut half-way, bytes, name it lands under or
    # None when it fails)
    CASES = [
        ("/files/echo", "echo", False, PAYLOAD, "echo (1)"),
        # Promises more than it sends: the connection ends early.
        ("/files/cut", "echo", True, PAYLOAD, None),
        ("/files/up", "../x", False, PAYLOAD, lambda name: name.startswith(("x", "_x"))),
        ("/files/dot", ".bashrc", False, PAYLOAD, lambda name: "bashrc" in name),
        ("/files/long", LONG_NAME, False, PAYLOAD, lambda name: name.endswith(".txt")),
        ("/files/huge", HUGE_NAME, False, PAYLOAD, lambda name: name.endswith(".txt")),
        ("/files/empty", "empty.bin", False, b"", "empty.bin"),
    ]

    def setUp(self):
        super().setUp()
        self.downloads = DownloadServer()
        self.addCleanup(self.downloads.close)
        home = self.x.home
        self.folder = os.path.join(home, DOWNLOADS)
        os.makedirs(self.folder)
        with open(os.path.join(self.x.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_DOWNLOAD_DIR="$HOME/{DOWNLOADS}"\n')
        # The file chooser keeps its own settings; without a session bus, in memory.
        self.x.env["GSETTINGS_BACKEND"] = "memory"

    def put_user_files(self):
        for folder in (self.x.home, self.folder):
            for name in ("echo", ".bashrc", "x"):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(USER_BYTES + name.encode())

    def start_driver(self):
        program = self.start(self.downloads.url("/driver.html"))
        program.log.wait("document-complete", url=self.downloads.url("/driver.html"))
        return program

    def dialogs(self, program):
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split() if self.x.window_name(int(w)) == DIALOG_TITLE]

    def answer_dialog(self, program, key):
        """Presses key in the download's save dialog once the dialog is on the screen and
        active, and only once: a second press would reach the page once the dialog has gone."""
        dialog = harness.wait_for(lambda: self.dialogs(program), what="the save dialog")[0]
        self.x.run(["xdotool", "windowactivate", "--sync", str(dialog),
                    "key", "--clearmodifiers", key])

    def accept_proposed_name(self, program, url, until="download-destination"):
        """Answers the save dialog with Return, as a user taking the name offered would, and
        waits for the download's place, or for the event until that says what came of it."""
        started = program.log.wait("download-started", url=url)
        program.log.wait("download-dialog", id=started["id"])
        self.answer_dialog(program, "Return")
        return program.log.wait(until, url=url)

    def download(self, program, url, named=None):
        self.downloads.follow(url + (f"#download={named}" if named else ""))
        return self.accept_proposed_name(program, url)

    def wait_for_half(self, program, placed, size):
        """The list's first report of at least half the data."""
        return harness.wait_for(
            lambda: [e for e in program.log.find("download-progress", id=placed["id"])
                     if e["received"] >= size // 2],
            what="half of the data in the list")[0]

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    open_on = commands.CommandsTest.open_on
    band = commands.CommandsTest.band
    page_area = commands.CommandsTest.page_area
    activate = commands.CommandsTest.activate
    click_at = commands.CommandsTest.click_at
    keys = commands.CommandsTest.keys
    find_buttons = commands.CommandsTest.find_buttons
    click_address_box = commands.CommandsTest.click_address_box
    read_clipboard = commands.CommandsTest.read_clipboard
    clipboard = commands.CommandsTest.clipboard
    address_text = commands.CommandsTest.address_text

    def link_page(self, path, target, blank=False):
        """A page titled PAGE_TITLE whose whole view is a link to target."""
        opens = " target='_blank'" if blank else ""
        self.server.pages[path] = harness.html_page(
            PAGE_TITLE, f"<a href='{target}'{opens} style='{harness.FULL_VIEW}'>report</a>")
        return self.server.url(path)

    def stored_urls(self, program):
        """The addresses of the tabs in the program's latest session file."""
        written = program.log.find("session-written")
        return [url for url, _ in stored_pages(written[-1]["path"])] if written else []

    rest_pointer = commands.CommandsTest.rest_pointer

    def test_a_download_leaves_the_page_its_title_and_address(self):
        url = self.downloads.serve("/att/report.txt", "report.txt", content_type="text/plain")
        page = self.link_page("/page1.html", url)
        program = self.open_on("/page1.html")
        self.click_at(commands.centre(self.page_area()))
        self.accept_proposed_name(program, url)
        program.log.wait("download-finished", url=url)
        program.log.wait("load-became-download", page=1)
        wanted = f"{PAGE_TITLE} - Tabrino"
        harness.wait_for(lambda: self.x.window_name(self.window) == wanted,
                         what="the page's own title in the window")
        self.assertEqual(program.log.find("window-title")[-1]["title"], wanted)
        harness.wait_for(lambda: self.stored_urls(program) == [page],
                         what="the page's address in the session file")
        # What the address box was last given: the downloads window that opened may stand
        # over the box, so it is not read back through the pointer and the clipboard.
        harness.wait_for(lambda: program.log.find("address-text", page=1)[-1]["url"] == page,
                         what="the page's address in the address box")
        self.x.screenshot("download-from-page")
        self.assertEqual(program.log.find("navigate-complete", url=url), [])

    def test_escape_reaches_a_page_whose_load_became_a_download(self):
        # The frame takes Esc to stop a page only while that page loads.
        url = self.downloads.serve("/att/report.txt", "report.txt", content_type="text/plain")
        self.server.pages["/keys.html"] = harness.html_page(
            PAGE_TITLE, f"<a href='{url}' style='{HALF_VIEW}'>report</a>",
            "<script>addEventListener('keydown', e => { document.title = 'key:' + e.key; });"
            "</script>")
        program = self.open_on("/keys.html")
        x, y, w, h = self.page_area()
        self.click_at((x + w // 2, y + h // 4))
        self.accept_proposed_name(program, url)
        program.log.wait("download-finished", url=url)
        became = program.log.wait("load-became-download", page=1)
        # Below the link, so the click only gives the page the keyboard again.
        self.activate(self.window)
        self.click_at((x + w // 2, y + h * 3 // 4))
        self.keys("Escape")
        program.log.wait("title-change", page=1, title="key:Escape", after=became)

    def test_a_page_made_only_for_a_download_closes(self):
        # (link opens a new window, mouse button)
        cases = [(False, 2), (True, 1)]
        for blank, button in cases:
            with self.subTest(blank=blank, button=button):
                url = self.downloads.serve(f"/att/{button}.txt", f"{button}.txt",
                                           content_type="text/plain")
                self.link_page("/links.html", url, blank=blank)
                program = self.open_on("/links.html")
                try:
                    point = commands.centre(self.page_area())
                    self.x.run(["xdotool", "mousemove", str(point[0]), str(point[1]),
                                "click", str(button)])
                    made = program.log.wait("tab-added", index=1)["page"]
                    self.accept_proposed_name(program, url)
                    program.log.wait("download-finished", url=url)
                    program.log.wait("load-became-download", page=made)
                    harness.wait_for(
                        lambda: program.log.find("session-written")[-1]["pages"] == 1,
                        what="the download's page to close")
                    self.assertEqual(self.stored_urls(program), [self.server.url("/links.html")])
                    harness.wait_for(
                        lambda: self.x.window_name(self.window) == f"{PAGE_TITLE} - Tabrino",
                        what="the link's page in front again")
                finally:
                    self.finish(program)

    def test_downloads_never_touch_the_users_files(self):
        self.put_user_files()
        home_before = snapshot(self.x.home)
        folder_before = snapshot(self.folder)
        landed = {}
        with self.running(self.downloads.url("/driver.html")) as program:
            program.log.wait("document-complete", url=self.downloads.url("/driver.html"))
            for path, suggested, cut, payload, expected in self.CASES:
                with self.subTest(suggested=suggested[:40], cut=cut):
                    url = self.downloads.serve(path, suggested, cut, payload)
                    placed = self.download(program, url)
                    self.assertEqual(os.path.dirname(placed["path"]), self.folder)
                    if expected is None:
                        program.log.wait("download-failed", url=url)
                        state = program.log.wait("download-state", id=placed["id"],
                                                 state="失败：连接在数据全部到达前中断")
                        self.assertTrue(state["state"].startswith("失败："))
                        self.assertEqual(snapshot(self.folder), {**folder_before, **landed})
                        name = os.path.basename(placed["path"])
                        program.log.wait("status-text", text="下载失败：" + name)
                        continue
                    finished = program.log.wait("download-finished", url=url)
                    where = finished["path"]
                    self.assertEqual(os.path.dirname(where), self.folder)
                    name = os.path.basename(where)
                    self.assertFalse(name.startswith("."), name)
                    if callable(expected):
                        self.assertTrue(expected(name), name)
                    else:
                        self.assertEqual(name, expected)
                    self.assertNotIn(name, folder_before)
                    self.assertLessEqual(len(name.encode()), 255)
                    self.assertEqual(self.read(where), payload)
                    landed[name] = payload
                    program.log.wait("status-text", text="下载完成：" + where)
                    program.log.wait("download-state", id=placed["id"], state="已完成")
            failed = program.log.find("download-failed")
            self.assertEqual(len(failed), 1, failed)
        # The user's files keep their bytes; nothing else came or went, no part file stayed.
        self.assertEqual(snapshot(self.x.home), home_before)
        self.assertEqual(snapshot(self.folder), {**folder_before, **landed})

    def test_a_throttled_download_shows_its_progress_and_lands_whole(self):
        url = self.downloads.serve("/files/big", "big.bin", payload=BIG, held=True)
        program = self.start_driver()
        placed = self.download(program, url)
        where = placed["path"]
        self.assertEqual(where, os.path.join(self.folder, "big.bin"))
        progress = self.wait_for_half(program, placed, len(BIG))
        self.assertEqual(progress["total"], len(BIG))
        self.assertEqual(progress["percent"], 50)
        self.assertEqual(progress["bytes"], "2.5 MB / 5.0 MB")
        program.log.wait("download-count", text="正在下载 1 个文件")
        self.assertTrue(program.log.find("downloads-window"))
        self.x.screenshot("download-half-way")
        # Nothing carries the final name before the data are complete.
        self.assertFalse(os.path.exists(where))
        self.downloads.release_all()
        finished = program.log.wait("download-finished", url=url)
        self.assertEqual(finished["path"], where)
        program.log.wait("download-state", id=placed["id"], state="已完成")
        program.log.wait("download-count", text="", running=0)
        self.x.screenshot("download-done")
        self.assertEqual(self.read(where), BIG)
        self.assertEqual(sorted(os.listdir(self.folder)), ["big.bin"])

    def test_a_download_whose_tab_closed_completes(self):
        program = self.start_and_wait_ready(self.server.url("/a.html"))
        program.log.wait("document-complete", page=1)
        done = subprocess.run([self.binary, self.downloads.url("/driver.html")],
                              env=self.x.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=10)
        self.assertEqual(done.returncode, 0, done.stderr)
        program.log.wait("document-complete", page=2, url=self.downloads.url("/driver.html"))
        program.log.wait("page-activated", page=2)
        url = self.downloads.serve("/files/held", "held.bin", payload=BIG, held=True)
        placed = self.download(program, url)
        self.wait_for_half(program, placed, len(BIG))
        # The download's page goes: its tab is closed from the main window.
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame_window())])
        activated = len(program.log.find("page-activated", page=1))
        harness.wait_for(lambda: len(program.log.find("page-activated", page=1)) > activated
                         or self.x.run(["xdotool", "key", "--clearmodifiers", "ctrl+F4"])
                         and False, what="the download's tab to close", interval=1.0)
        self.downloads.release_all()
        finished = program.log.wait("download-finished", url=url)
        self.assertEqual(self.read(finished["path"]), BIG)
        self.assertEqual(os.listdir(self.folder), ["held.bin"])

    def test_what_the_engine_cannot_show_is_downloaded(self):
        # (served type, download attribute of the link, name it lands under)
        cases = [
            ("/files/thing", "application/x-unknown-thing", None, "thing"),
            ("/files/note.txt", "text/plain", "named.txt", "named.txt"),
        ]
        program = self.start_driver()
        for path, content_type, named, landed in cases:
            with self.subTest(content_type=content_type, named=named):
                url = self.downloads.serve(path, None, payload=PAYLOAD,
                                           content_type=content_type)
                self.download(program, url, named)
                finished = program.log.wait("download-finished", url=url)
                self.assertEqual(finished["path"], os.path.join(self.folder, landed))
                self.assertEqual(self.read(finished["path"]), PAYLOAD)
                self.assertEqual(program.log.find("navigate-complete", url=url), [])
        self.assertEqual(sorted(os.listdir(self.folder)), ["named.txt", "thing"])

    def newest_row_in_view(self, program, placed, shown_before=0):
        """The downloads window shown (after the first shown_before times) with the row of
        placed, the newest, wholly in view."""
        shown = harness.wait_for(
            lambda: [e for e in program.log.find("downloads-window")[shown_before:]
                     if e["newest"] == placed["id"]],
            what="the downloads window with the new row")[-1]
        self.assertGreaterEqual(shown["newest_top"], 0, shown)
        self.assertLessEqual(shown["newest_bottom"], shown["height"], shown)
        self.assertLessEqual(shown["buttons_right"], shown["width"], shown)
        return shown

    def downloads_window(self, program):
        return harness.wait_for(lambda: self.dialogs_named(program, DOWNLOADS),
                                what="the downloads window")[0]

    def test_a_download_declined_in_its_dialog_brings_up_no_window(self):
        self.server.pages["/red.png"] = harness.Page(RED_PNG, content_type="image/png")
        self.server.pages["/image.html"] = harness.html_page(
            PAGE_TITLE, f"<img src='/red.png' style='{harness.FULL_VIEW}'>")
        program = self.open_on("/image.html")
        url = self.server.url("/red.png")
        declined = []
        # Every time alike, the first one too.
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                shown = program.log.find("context-menu")
                self.x.run(["xdotool", "mousemove", *map(str, commands.centre(self.page_area())),
                            "click", "3"])
                menu = program.log.wait("context-menu", after=shown[-1] if shown else None)
                labels = menu["labels"].split("\n")
                row = next((i for i, label in enumerate(labels)
                            if label.replace("_", "").startswith(SAVE_IMAGE)), None)
                self.assertIsNotNone(row, labels)
                self.keys(*["Down"] * (row + 1), "Return")
                started = program.log.wait("download-started", url=url, after=menu)
                program.log.wait("download-dialog", id=started["id"])
                self.answer_dialog(program, "Escape")
                program.log.wait("download-failed", url=url, after=menu)
                declined.append(started["id"])
                # The page's window has the keyboard again, and nothing else came up.
                harness.wait_for(
                    lambda: self.x.run(["xdotool", "getactivewindow"]).strip()
                    == str(self.window), what="the main window to be active again")
                self.x.screenshot(f"declined-{attempt}")
                self.assertEqual(self.dialogs_named(program, DOWNLOADS), [])
                self.assertEqual(program.log.find("downloads-window"), [])
        # Asked for, the window lists each declined download as cancelled.
        self.keys("alt+v", "d")
        self.newest_row_in_view(program, {"id": declined[-1]})
        for download in declined:
            row = program.log.wait("download-state", id=download, state="已取消")
            self.assertEqual(row["name"], "red.png")
        self.assertEqual(os.listdir(self.folder), [])

    def test_the_downloads_window_shows_each_new_row_and_its_name(self):
        program = self.start_driver()
        for n in range(4):
            url = self.downloads.serve(f"/files/n{n}", f"n{n}.bin")
            placed = self.download(program, url)
            program.log.wait("download-finished", url=url)
            self.newest_row_in_view(program, placed)
        # The user scrolls back to the first rows and closes the window.
        window = self.downloads_window(program)
        x, y, width, height = self.x.window_geometry(window)
        self.x.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                    "click", "--repeat", "20", "4"])
        self.x.ask_to_close(window)
        harness.wait_for(lambda: not self.dialogs_named(program, DOWNLOADS),
                         what="the downloads window to close")
        # A long name the user declines to save: the row shows the safe name the file would
        # have had, shortened in the middle, with its buttons in the window.
        url = self.downloads.serve("/files/%E6%8A%A5%E5%91%8A", LONG_NAME)
        self.downloads.follow(url)
        started = program.log.wait("download-started", url=url)
        proposed = program.log.wait("download-dialog", id=started["id"])["name"]
        self.assertTrue(proposed.endswith(".txt"), proposed)

        self.answer_dialog(program, "Escape")
        program.log.wait("download-failed", url=url)
        state = program.log.wait("download-state", id=started["id"], state="已取消")
        self.assertEqual(state["name"], proposed)
        # Shown again from the menu, with the long name in its row.
        shown_before = len(program.log.find("downloads-window"))
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame_window())])
        self.keys("alt+v", "d")
        self.newest_row_in_view(program, started, shown_before)
        self.x.screenshot("downloads-long-name")
        self.assertEqual(sorted(os.listdir(self.folder)), [f"n{n}.bin" for n in range(4)])

    def answer_quit_question(self, program, asked, keys, answer):
        """Answers the question asked before quitting, after the first asked ones, with keys
        pressed once the question is on the screen and active."""
        question = harness.wait_for(lambda: program.log.find("quit-question")[asked:],
                                    what="the question before quitting")[0]
        self.assertEqual(question["text"], "有 1 个下载正在进行。退出将取消这些下载。确定要退出吗？")
        dialog = harness.wait_for(lambda: self.dialogs_named(program, "Tabrino"),
                                  what="the question on the screen")[0]
        self.x.run(["xdotool", "windowactivate", "--sync", str(dialog)])
        self.x.screenshot("quit-question")
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys.split()])
        # A program that quits has answered.
        harness.wait_for(lambda: program.popen.poll() is not None
                         or program.log.find("quit-answer", answer=answer),
                         what=f"the answer {answer}")

    def dialogs_named(self, program, name):
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split() if self.x.window_name(int(w)) == name]

    def save_page_as(self, program, typed=None):
        """Saves the page with the "另存为" dialog, under typed (a path) or the name it offers,
        and returns what the dialog was opened with."""
        shown = len(program.log.find("save-dialog"))
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame_window())])
        self.keys("ctrl+s")
        opened = harness.wait_for(lambda: program.log.find("save-dialog")[shown:],
                                  what="the save dialog's folder")[0]
        dialog = harness.wait_for(lambda: self.dialogs_named(program, SAVE_TITLE),
                                  what="the save dialog")[0]
        self.x.run(["xdotool", "windowactivate", "--sync", str(dialog)])
        if typed is not None:
            self.keys("alt+n", "ctrl+a")
            self.x.run(["xdotool", "type", "--delay", "10", typed])
        self.x.screenshot(f"save-dialog-{shown}")

        # A first Return may only take the completion the name box offers for a typed path.
        # The key goes only to a dialog still there to be made active, never past it to the
        # main window.
        def closed():
            for dialog in self.dialogs_named(program, SAVE_TITLE):
                self.x.run(["xdotool", "windowactivate", "--sync", str(dialog),
                            "key", "--clearmodifiers", "Return"], check=False)
                return False
            return True
        harness.wait_for(closed, what="the save dialog to close", interval=0.5)
        return opened

    def wait_for_file(self, path):
        harness.wait_for(lambda: os.path.isfile(path), what=f"{path} to be written")

    def test_both_save_dialogs_open_where_the_user_last_saved_also_after_a_restart(self):
        elsewhere = os.path.join(self.x.home, "saved")
        os.makedirs(elsewhere)
        program = self.start_driver()
        # Nothing saved yet: the user's download folder.
        self.assertEqual(self.save_page_as(program, os.path.join(elsewhere, "first.html"))
                         ["folder"], self.folder)
        self.wait_for_file(os.path.join(elsewhere, "first.html"))
        # The download's dialog opens in the folder the page went to, and the file lands there.
        url = self.downloads.serve("/files/report", "report.bin")
        placed = self.download(program, url)
        self.assertEqual(program.log.find("download-dialog", id=placed["id"])[0]["folder"],
                         elsewhere)
        self.assertEqual(program.log.wait("download-finished", url=url)["path"],
                         os.path.join(elsewhere, "report.bin"))
        harness.close_by_window_manager(self.x, self.frame_window(), program)
        self.assertEqual(program.popen.returncode, 0)
        self.finish(program)
        # The next run remembers it; the name the dialog offers is saved there.
        program = self.start_driver()
        self.assertEqual(self.save_page_as(program)["folder"], elsewhere)
        self.wait_for_file(os.path.join(elsewhere, "Driver.html"))
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_download_running_at_exit_leaves_nothing(self):
        url = self.downloads.serve("/files/left", "left.bin", payload=BIG, held=True)
        program = self.start_driver()
        placed = self.download(program, url)
        self.wait_for_half(program, placed, len(BIG))
        # The engine writes what it received a moment after it told of it.
        harness.wait_for(lambda: os.listdir(self.folder), what="the part of the file on disk")
        window = self.frame_window()
        # Closing the window asks first; its default answer keeps the program and the download.
        asked = len(program.log.find("quit-question"))
        self.x.ask_to_close(window)
        self.answer_quit_question(program, asked, "Return", "stay")
        self.assertTrue(program.alive())
        self.assertEqual(program.log.find("download-failed", url=url), [])
        self.assertEqual(program.log.find("download-count")[-1]["running"], 1)
        # The file menu's own command asks the same; 退出 ends the program and the download.
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        asked = len(program.log.find("quit-question"))
        self.keys("alt+f", "x")
        self.answer_quit_question(program, asked, "Tab Return", "quit")
        self.assertEqual(program.popen.wait(harness.DEFAULT_TIMEOUT), 0)
        self.finish(program)
        program.log.watch = None
        self.assertEqual([e["answer"] for e in program.log.find("quit-answer")], ["stay", "quit"])
        self.assertTrue(program.log.find("download-failed", url=url, reason="cancelled"))
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_full_disk_fails_the_download_and_leaves_nothing(self):
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", self.folder],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no small file system can be mounted here: "
                          + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", "-l", self.folder], capture_output=True)
        url = self.downloads.serve("/files/full", "full.bin", payload=BIG)
        program = self.start_driver()
        placed = self.download(program, url)
        program.log.wait("download-failed", url=url)
        program.log.wait("download-state", id=placed["id"], state="失败：磁盘空间不足")
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_folder_that_cannot_be_written_says_so(self):
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=1m", "tmpfs",
                                  self.folder], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no read-only file system can be mounted here: "
                          + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", "-l", self.folder], capture_output=True)
        url = self.downloads.serve("/files/ro", "ro.bin")
        program = self.start_driver()
        self.downloads.follow(url)
        failed = self.accept_proposed_name(program, url, until="download-failed")
        self.assertEqual(failed["reason"], "无法写入下载文件夹")
        program.log.wait("download-state", id=failed["id"], state="失败：无法写入下载文件夹")
        self.x.screenshot("folder-not-writable")
        self.assertEqual(os.listdir(self.folder), [])

    def test_what_a_killed_run_left_of_a_download_goes_at_the_next_start(self):
        url = self.downloads.serve("/files/big", "big.bin", payload=BIG, held=True)
        program = self.start_driver()
        placed = self.download(program, url)
        self.wait_for_half(program, placed, len(BIG))
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["big.bin.part", "big.bin.part.wkdownload"])
        # Another program's part file, in the same folder under the same kind of name.
        with open(os.path.join(self.folder, "other.bin.part"), "wb") as f:
            f.write(USER_BYTES)
        # The whole program at once, its network process with it, as a power cut would.
        for pid in [program.pid, *harness.descendants_of(program.pid)]:
            os.kill(pid, signal.SIGKILL)
        program.popen.wait(harness.DEFAULT_TIMEOUT)
        self.finish(program)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["big.bin.part", "big.bin.part.wkdownload", "other.bin.part"])

        again = self.start_driver()
        self.assertEqual(again.log.wait("download-leftovers")["removed"], 1)
        self.assertEqual(os.listdir(self.folder), ["other.bin.part"])
        self.assertEqual(self.read(os.path.join(self.folder, "other.bin.part")), USER_BYTES)
        url = self.downloads.serve("/files/big-again", "big.bin", payload=BIG)
        self.download(again, url)
        self.assertEqual(again.log.wait("download-finished", url=url)["path"],
                         os.path.join(self.folder, "big.bin"))
