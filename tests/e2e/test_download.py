"""Downloads land in the user's download folder under a name of their own: a file the
program did not make is never replaced, truncated or removed, and a download that fails
leaves nothing behind."""

import http.server
import os
import threading
import urllib.parse

import harness

DOWNLOADS = "下载"
PAYLOAD = bytes(range(256)) * 64
USER_BYTES = b"the user's own file\n"
LONG_NAME = "l" * 296 + ".txt"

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
    "      const link = document.createElement('a');"
    "      link.href = next; document.body.appendChild(link); link.click();"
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
            name, cut = server.files[path]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            quoted = name.replace("\\", "\\\\").replace('"', '\\"')
            self.send_header("Content-Disposition", f'attachment; filename="{quoted}"')
            # A cut download promises all the bytes and sends half.
            self.send_header("Content-Length", str(len(PAYLOAD)))
            self.end_headers()
            self.wfile.write(PAYLOAD[: len(PAYLOAD) // 2] if cut else PAYLOAD)
            self.wfile.flush()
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

    def serve(self, path, name, cut=False):
        self.files[path] = (name, cut)
        return self.url(path)

    def follow(self, url):
        with self._lock:
            self._next.append(url)

    def take_next(self):
        with self._lock:
            return self._next.pop(0) if self._next else ""

    def close(self):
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


class DownloadTest(harness.E2ETestCase):
    # (path served, name the server suggests, cut half-way, name it lands under or None)
    CASES = [
        ("/files/echo", "echo", False, "echo (1)"),
        ("/files/cut", "echo", True, None),
        ("/files/up", "../x", False, lambda name: name.startswith(("x", "_x"))),
        ("/files/dot", ".bashrc", False, lambda name: "bashrc" in name),
        ("/files/long", LONG_NAME, False, lambda name: name.endswith(".txt")),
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
        for folder in (home, self.folder):
            for name in ("echo", ".bashrc", "x"):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(USER_BYTES + name.encode())

    def test_downloads_never_touch_the_users_files(self):
        home_before = snapshot(self.x.home)
        folder_before = snapshot(self.folder)
        landed = {}
        with self.running(self.downloads.url("/driver.html")) as program:
            program.log.wait("document-complete", url=self.downloads.url("/driver.html"))
            for path, suggested, cut, expected in self.CASES:
                with self.subTest(suggested=suggested, cut=cut):
                    url = self.downloads.serve(path, suggested, cut)
                    self.downloads.follow(url)
                    program.log.wait("download-started", url=url)
                    if expected is None:
                        program.log.wait("download-failed", url=url)
                        self.assertEqual(snapshot(self.folder), {**folder_before, **landed})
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
                    with open(where, "rb") as f:
                        self.assertEqual(f.read(), PAYLOAD)
                    landed[name] = PAYLOAD
                    program.log.wait("status-text", text="下载完成：" + where)
            failed = program.log.find("download-failed")
            self.assertEqual(len(failed), 1, failed)
            program.log.wait("status-text", text="下载失败：echo")
        # The user's files keep their bytes; nothing else came or went, no part file stayed.
        self.assertEqual(snapshot(self.x.home), home_before)
        self.assertEqual(snapshot(self.folder), {**folder_before, **landed})
