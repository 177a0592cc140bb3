"""End-to-end harness: a local web server, a private X session and the real program.

Everything here is bounded: waits poll with a deadline, every process started is ended by
its own id, and each test gets its own X server, window manager and home directory.
"""

import base64
import contextlib
import ctypes
import ctypes.util
import html
import http.server
import json
import os
import re
import select
import signal
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
from dataclasses import dataclass, field

DEFAULT_TIMEOUT = 30.0
FRAME_CLASS = "RivudFrame"


class WaitTimeout(AssertionError):
    pass


def wait_for(predicate, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.02):
    """Polls predicate until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Web server


@dataclass
class Page:
    body: bytes
    content_type: str = "text/html; charset=utf-8"
    status: int = 200
    # A slow page sends this many bytes at once, the rest when the test releases it.
    hold_at: int | None = None
    # "user:password" of a page behind HTTP Basic authentication; without them it answers 401.
    login: str | None = None


def html_page(title, body="", head=""):
    text = (
        f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{html.escape(title)}</title>"
        f"{head}</head><body>{body}</body></html>"
    )
    return Page(text.encode("utf-8"))


# A link or button that covers the whole view, so a click anywhere in the page hits it.
FULL_VIEW = "position:fixed;left:0;top:0;width:100%;height:100%;display:block;margin:0"

POPUP_MESSAGE = "popup says hello"


def slow_page(title):
    """A page whose head (and enough bytes for the engine to start on it) comes at once and
    whose body waits for the release."""
    body = html_page(title, "<h1>slow</h1>", "<!--" + " " * 4096 + "-->").body
    return Page(body, hold_at=body.index(b"<body>"))


GBK_TITLE = "中文页面"


def standard_pages():
    return {
        "/a.html": html_page("Page A", "<h1>A</h1>"),
        "/b.html": html_page("Page B", "<h1>B</h1>"),
        "/frames.html": html_page(
            "Frames", "<iframe src='/a.html'></iframe><iframe src='/b.html'></iframe>"
        ),
        "/blank.html": html_page(
            "Blank link",
            f"<a href='/blank-target.html' target='_blank' style='{FULL_VIEW}'>open</a>",
        ),
        "/blank-target.html": html_page("Blank target", "<h1>new</h1>"),
        "/opener.html": html_page(
            "Opener",
            f"<button style='{FULL_VIEW}' onclick=\"window.open('/popup.html')\">open</button>",
            "<script>window.addEventListener('message', e => { document.title = e.data; });"
            "</script>",
        ),
        "/popup.html": html_page(
            "Popup",
            "<h1>popup</h1>",
            f"<script>window.opener.postMessage({json.dumps(POPUP_MESSAGE)}, '*');</script>",
        ),
        "/slow.html": slow_page("Slow page"),
        "/gbk.html": Page(
            (
                "<!DOCTYPE html><html><head><meta charset='gbk'>"
                f"<title>{GBK_TITLE}</title></head><body><p>{GBK_TITLE}</p></body></html>"
            ).encode("gbk"),
            content_type="text/html; charset=gbk",
        ),
    }


@dataclass
class Request:
    path: str
    time: float
    headers: dict = field(default_factory=dict)
    method: str = "GET"
    body: bytes = b""


class _Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.do_GET(method="POST", body=self.rfile.read(length))

    def do_GET(self, method="GET", body=b""):
        server = self.server.owner
        server.record(Request(self.path, time.monotonic(), dict(self.headers), method, body))
        page = server.pages.get(urllib.parse.urlsplit(self.path).path)
        if page is None:
            page = Page(b"<!DOCTYPE html><title>Not found</title>", status=404)
        if page.login is not None and self.headers.get("Authorization") != (
                "Basic " + base64.b64encode(page.login.encode()).decode()):
            page = Page(b"<!DOCTYPE html><title>Login</title>", status=401)
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="Tabrino test"')
        else:
            self.send_response(page.status)
        self.send_header("Content-Type", page.content_type)
        self.send_header("Content-Length", str(len(page.body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if page.hold_at is None:
            self.wfile.write(page.body)
            return
        self.wfile.write(page.body[:page.hold_at])
        self.wfile.flush()
        server.released.wait(DEFAULT_TIMEOUT * 2)
        self.wfile.write(page.body[page.hold_at:])

    def log_message(self, format, *args):
        pass


class PageServer:
    """HTTP on a loopback address (127.0.0.1 unless told) with a port the OS picks, serving a
    table of pages."""

    def __init__(self, pages=None, host="127.0.0.1"):
        self.pages = standard_pages() if pages is None else dict(pages)
        self.released = threading.Event()
        self._requests = []
        self._lock = threading.Lock()
        self.host = host
        self._httpd = http.server.ThreadingHTTPServer((host, 0), _Handler)
        self._httpd.daemon_threads = True
        self._httpd.owner = self
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path):
        return f"http://{self.host}:{self.port}{path}"

    def record(self, request):
        with self._lock:
            self._requests.append(request)

    def requests(self, path=None):
        with self._lock:
            return [r for r in self._requests if path is None or r.path == path]

    def wait_for_request(self, path, timeout=DEFAULT_TIMEOUT):
        return wait_for(lambda: self.requests(path), timeout, f"a request for {path}")[0]

    def release_held(self):
        self.released.set()

    def close(self):
        self.released.set()
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(5)


# ---------------------------------------------------------------------------------------------
# Processes


# A browser that its launcher leaves running on its own comes back to this process as its
# child when the launcher ends, so that it can be waited for and its status read.
_PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def reap(pid):
    """Collects the status of an ended child of ours, if it is one; its status or None."""
    try:
        done, status = os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        return None
    return os.waitstatus_to_exitcode(status) if done == pid else None


class DetachedProcess:
    """A process we did not start ourselves, with what tests use of a Popen: its id, poll,
    wait, signals and status."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            try:
                done, status = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                # Another process's child: that it has ended is all there is to know.
                if gone(self.pid):
                    self.returncode = -1
            else:
                # Only this says when a child of ours has ended: its first thread shows as a
                # zombie while the others are still on their way out.
                if done == self.pid:
                    self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self, timeout=None):
        try:
            wait_for(lambda: self.poll() is not None,
                     DEFAULT_TIMEOUT * 100 if timeout is None else timeout,
                     f"process {self.pid} to end", interval=0.01)
        except WaitTimeout:
            raise subprocess.TimeoutExpired(f"process {self.pid}", timeout) from None
        return self.returncode

    def send_signal(self, sig):
        if self.poll() is None:
            _signal_pid(self.pid, sig)

    def terminate(self):
        self.send_signal(signal.SIGTERM)

    def kill(self):
        self.send_signal(signal.SIGKILL)


def children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command name may hold spaces and parentheses: parse after the last ')'.
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def descendants_of(pid):
    found = []
    pending = [pid]
    while pending:
        for kid in children_of(pending.pop()):
            found.append(kid)
            pending.append(kid)
    return found


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def gone(pid):
    """The process has ended (a zombie waiting for its parent counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (OSError, IndexError):
        return True


def _signal_pid(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def tied_to_us(argv):
    """The command run so that it is killed when this process dies, however it dies: an
    interrupted test run leaves no X server or browser behind."""
    return ["setpriv", "--pdeathsig", "KILL", "--", *argv]


def close_by_window_manager(session, window, program):
    """Closes the window as the window manager closes it for alt+F4 or the close box, and
    waits for the program to end. Under load the window manager now and then dropped an
    alt+F4 pressed on the active window, and the program never heard of it (its log showed
    no window-close); the program's part, the message, is sent straight."""
    session.ask_to_close(window)
    wait_for(lambda: not program.alive(), what="the program to end after the close")


def end_process(popen, grace=5.0):
    """Ends a process we started and everything below it, gently first."""
    if popen.poll() is None:
        family = descendants_of(popen.pid)
        popen.terminate()
        try:
            popen.wait(grace)
        except subprocess.TimeoutExpired:
            popen.kill()
            popen.wait(grace)
    else:
        family = []
    # Descendants that outlived their parent (web processes, for one) go too, by their ids;
    # those that came to us when their parents ended are collected.
    for pid in family:
        _signal_pid(pid, signal.SIGKILL)
    wait_for(lambda: all(gone(pid) for pid in family), grace, "descendants to end")
    for pid in family:
        reap(pid)


_CLIENT_MESSAGE = 33
_CURRENT_TIME = 0


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    # Xlib's XEvent is 24 longs whatever its kind.
    _fields_ = [("client_message", _XClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


# ---------------------------------------------------------------------------------------------
# X session


class XSession:
    """A private Xvfb with openbox, and the environment the program runs in."""

    def __init__(self, root, size="1280x1024x24"):
        self.root = root
        self.home = os.path.join(root, "home")
        self._processes = []
        self.env = self._environment()
        self._start_display(size)

    def _start_display(self, size, attempts=3):
        # Servers started side by side now and then settle on one display number, and the
        # window manager of the loser never comes up: start over on a fresh server then.
        for attempt in range(attempts):
            self.display = self._start_xvfb(size)
            self.env["DISPLAY"] = self.display
            try:
                self._start_window_manager()
                return
            except WaitTimeout:
                if attempt == attempts - 1:
                    raise
                self.close()

    def _environment(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY")}
        dirs = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        for path in dirs.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(dirs["XDG_RUNTIME_DIR"], 0o700)
        env.update(dirs)
        env.update(GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        if "UTF-8" not in env.get("LC_ALL", env.get("LANG", "")).upper():
            env.pop("LC_ALL", None)
            env["LANG"] = "C.UTF-8"
        return env

    def _spawn(self, argv, name, **kwargs):
        log = open(os.path.join(self.root, f"{name}.log"), "wb")
        try:
            popen = subprocess.Popen(tied_to_us(argv), env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT,
                                     start_new_session=True, **kwargs)
        finally:
            log.close()
        self._processes.append(popen)
        return popen

    def _start_xvfb(self, size):
        read_end, write_end = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                "-nolisten", "tcp"], "xvfb", pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise WaitTimeout("Xvfb did not report its display")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise AssertionError(f"Xvfb ended with status {xvfb.wait()}")
                number += chunk
        finally:
            os.close(read_end)
        return f":{number.decode().strip()}"

    def _start_window_manager(self):
        openbox = self._spawn(["openbox", "--sm-disable"], "openbox")

        def managed():
            if openbox.poll() is not None:
                raise WaitTimeout(f"openbox ended with status {openbox.returncode}")
            return "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                           check=False)

        wait_for(managed, timeout=DEFAULT_TIMEOUT / 2, what="openbox to manage the screen")

    def start_notification_area(self):
        """A notification area host at the bottom right of the screen; returns its process,
        which the session ends with the rest unless the test ends it first."""
        popen = self._spawn(["trayer", "--edge", "bottom", "--align", "right",
                             "--widthtype", "pixel", "--width", "64", "--heighttype", "pixel",
                             "--height", "24", "--SetDockType", "true",
                             "--SetPartialStrut", "false"], "trayer")
        wait_for(self.has_notification_area, what="the notification area")
        return popen

    def has_notification_area(self):
        """Some client owns the manager selection of screen 0's notification area."""
        with self._xlib_display() as (xlib, display):
            selection = xlib.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
            return xlib.XGetSelectionOwner(display, selection) != 0

    def ask_to_close(self, window):
        """Sends the window the message its close box or alt+F4 has the window manager send
        (WM_DELETE_WINDOW), straight."""
        with self._xlib_display() as (xlib, display):
            event = _XEvent()
            message = event.client_message
            message.type = _CLIENT_MESSAGE
            message.window = window
            message.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            message.format = 32
            message.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            message.data[1] = _CURRENT_TIME
            if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
                raise AssertionError(f"cannot send the close to window {window:#x}")
            xlib.XSync(display, 0)

    @contextlib.contextmanager
    def _xlib_display(self):
        xlib = _xlib()
        display = xlib.XOpenDisplay(self.display.encode())
        if not display:
            raise AssertionError(f"cannot open display {self.display}")
        try:
            yield xlib, display
        finally:
            xlib.XCloseDisplay(display)

    def run(self, argv, check=True):
        """Runs an X client on this display and returns its output."""
        done = self._run(argv)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv[0]} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def _run(self, argv):
        return subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEFAULT_TIMEOUT)

    def windows(self, window_class=FRAME_CLASS, visible_only=True):
        argv = ["xdotool", "search"]
        if visible_only:
            argv.append("--onlyvisible")
        argv += ["--class", f"^{re.escape(window_class)}$"]
        # A window that goes away while the search walks the tree ends it with an X error
        # and no answer: search again.
        for _ in range(10):
            done = self._run(argv)
            if b"X Error" not in done.stderr:
                break
        return [int(w) for w in done.stdout.decode("utf-8", errors="replace").split()]

    def window_name(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def window_names(self, window_class=FRAME_CLASS):
        return [self.window_name(w) for w in self.windows(window_class)]

    def wait_for_window_name(self, predicate, window_class=FRAME_CLASS,
                             timeout=DEFAULT_TIMEOUT, what=None, watch=None):
        def matching():
            if watch:
                watch()
            return [n for n in self.window_names(window_class) if predicate(n)]
        return wait_for(matching, timeout, what or f"a {window_class} window name")[0]

    def window_geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        values = {}
        for line in self.run(["xdotool", "getwindowgeometry", "--shell", str(window)]).split():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def click(self, window, x, y):
        """A real pointer click at (x, y) inside the window."""
        self.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y),
                  "click", "1"])

    def screenshot(self, name, region=None):
        """Saves the screen (or a region (x, y, w, h) of it) as <root>/<name>.png."""
        path = os.path.join(self.root, f"{name}.png")
        argv = ["import", "-window", "root"]
        if region:
            x, y, w, h = region
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(argv + [path])
        return path

    def close(self):
        for popen in reversed(self._processes):
            end_process(popen)
        self._processes.clear()


def colour_count(png):
    """How many distinct colours an image holds (1 means a blank area)."""
    done = subprocess.run(["identify", "-format", "%k", png], capture_output=True,
                          timeout=DEFAULT_TIMEOUT, check=True)
    return int(done.stdout)


# ---------------------------------------------------------------------------------------------
# The program's diagnostic log and error output


def _matches(event, name, fields):
    if event.get("event") != name:
        return False
    for key, wanted in fields.items():
        value = event.get(key)
        if callable(wanted):
            if not wanted(value):
                return False
        elif value != wanted:
            return False
    return True


class DiagLog:
    """Reads the program's JSON-lines log as it grows; a line is read once it is whole."""

    def __init__(self, path, watch=None):
        self.path = path
        # Called at every read; raises to end a wait early (the program died, say).
        self.watch = watch
        self.events = []
        self._offset = 0
        self._partial = b""

    def poll(self):
        if self.watch:
            self.watch()
        return self.read()

    def read(self):
        """What the log holds so far, without the watch."""
        try:
            with open(self.path, "rb") as log:
                log.seek(self._offset)
                data = log.read()
        except FileNotFoundError:
            return self.events
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            if not line.strip():
                continue
            try:
                event = json.loads(line.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                raise AssertionError(f"malformed diagnostic line {line!r}: {error}") from None
            if not isinstance(event, dict) or not {"event", "pid", "t"} <= event.keys():
                raise AssertionError(f"diagnostic line lacks event/pid/t: {line!r}")
            self.events.append(event)
        return self.events

    def find(self, name, after=None, **fields):
        """Events named name whose fields match (values or predicates), optionally only those
        logged after a given event."""
        events = self.poll()
        start = 0 if after is None else next(i for i, e in enumerate(events) if e is after) + 1
        return [e for e in events[start:] if _matches(e, name, fields)]

    def wait(self, name, timeout=DEFAULT_TIMEOUT, after=None, **fields):
        shown = ", ".join(f"{k}={v!r}" for k, v in fields.items() if not callable(v))
        return wait_for(lambda: self.find(name, after, **fields), timeout,
                        f"diagnostic event {name} {shown}".strip())[0]


ASSERTION = re.compile(r"assert .* failed in ")
PROBLEM_PATTERNS = [re.compile(p) for p in (
    r"-WARNING \*\*",
    r"-CRITICAL \*\*",
    r"-ERROR \*\*",
    r"\(tabrino[\w-]*:\d+\): .*WARNING",
    r"Gtk-WARNING",
)] + [ASSERTION]


def unexpected_lines(text, allow=()):
    """Warning and error lines of the program's output that no allow pattern covers."""
    allowed = [re.compile(a) for a in allow]
    return [line for line in text.splitlines()
            if any(p.search(line) for p in PROBLEM_PATTERNS)
            and not any(a.search(line) for a in allowed)]


class Follower:
    """Follows a program from the process started to the one it may leave the program to and
    end, as the launcher does for a caller that is not a terminal: that one writes the log."""

    def __init__(self, launched, log):
        self.launched = launched
        self.log = log
        self._apart = None

    def _logging_pid(self):
        events = self.log.read()
        return events[0]["pid"] if events else None

    def process(self):
        # Decided by the log alone: the process started may take a moment to end after the
        # other has written, and must not be taken for the program meanwhile.
        if self._apart is None:
            pid = self._logging_pid()
            if pid is not None and pid != self.launched.pid:
                self._apart = DetachedProcess(pid)
        return self._apart or self.launched

    def pid(self):
        return self._logging_pid() or self.launched.pid

    def stop(self):
        end_process(self.launched)
        end_process(self.process())


class Program:
    """One run of the binary with its own diagnostic log and captured error output. What was
    started may hand the program on to a process of its own and end, as the launcher does for
    a caller that is not a terminal: the program is then the process that writes the log."""

    def __init__(self, session, binary, args, name, allow_stderr=(), cwd=None,
                 stdout=None, stdin=None):
        self.session = session
        self.diag_path = os.path.join(session.root, f"{name}.diag.jsonl")
        self.stderr_path = os.path.join(session.root, f"{name}.stderr")
        env = dict(session.env, TABRINO_DIAG_LOG=self.diag_path)
        with open(self.stderr_path, "wb") as err, \
                open(os.path.join(session.root, f"{name}.stdout"), "wb") as out:
            self.launched = subprocess.Popen(tied_to_us([binary, *args]), env=env,
                                             cwd=cwd or session.home,
                                             stdin=subprocess.DEVNULL if stdin is None else stdin,
                                             stdout=out if stdout is None else stdout,
                                             stderr=err, start_new_session=True)
        self.allow_stderr = allow_stderr
        self.log = DiagLog(self.diag_path, watch=self.check_running)
        self._follower = Follower(self.launched, self.log)
        self.finished = False
        self._next_box_check = 0.0

    @property
    def popen(self):
        """The program's process: what was started, or the process it left the program to."""
        return self._follower.process()

    @property
    def pid(self):
        return self._follower.pid()

    def alive(self):
        return self.popen.poll() is None

    def check_running(self):
        """Fails at once when the program has ended or stopped at an assertion dialog,
        rather than at the end of a wait."""
        if not self.alive():
            raise AssertionError(f"the program ended with status {self.popen.returncode}:\n"
                                 + "\n".join(self.stderr().splitlines()[-20:]))
        asserts = [line for line in unexpected_lines(self.stderr(), self.allow_stderr)
                   if ASSERTION.search(line)]
        if asserts:
            raise AssertionError("the program stopped at an assertion:\n" + "\n".join(asserts))
        now = time.monotonic()
        if now >= self._next_box_check:
            self._next_box_check = now + 0.5
            boxes = self.log_boxes()
            if boxes:
                raise AssertionError(f"the program shows a log message box: {boxes}")

    def log_boxes(self):
        """Names of the error and warning boxes of wx's log, which stop the program until
        someone answers them."""
        found = self.session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                  str(self.pid), "--name", " (Error|Warning)$"], check=False)
        return [self.session.window_name(w) for w in found.split()]

    def web_processes(self):
        return [p for p in descendants_of(self.pid) if command_name(p).startswith("WebKitWebProc")]

    def stderr(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode("utf-8", errors="replace")

    def stop(self):
        self._follower.stop()


# ---------------------------------------------------------------------------------------------
# Test case base


class E2ETestCase(unittest.TestCase):
    """Each test: a fresh server, X session and home; programs are ended and their error
    output checked when the test ends."""

    binary = os.environ.get("TABRINO_BINARY", "")
    artifacts = os.environ.get("TABRINO_E2E_ARTIFACTS", tempfile.gettempdir())
    # Regular expressions of warning lines a whole test class expects.
    allowed_stderr = ()

    def setUp(self):
        if not self.binary or not os.access(self.binary, os.X_OK):
            self.fail(f"no program to test at {self.binary!r}")
        os.makedirs(self.artifacts, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix=f"{self.id().rsplit('.', 1)[-1]}-", dir=self.artifacts)
        self.server = PageServer()
        self.addCleanup(self.server.close)
        self.x = XSession(self.tmp)
        self.addCleanup(self.x.close)
        self._runs = 0

    def start(self, *args, allow_stderr=(), cwd=None, stdout=None, stdin=None, binary=None):
        """The binary (or another program that starts it) with the arguments, from cwd (the
        home folder unless told), its input nothing unless told."""
        self._runs += 1
        program = Program(self.x, binary or self.binary, [str(a) for a in args],
                          f"tabrino{self._runs}", (*self.allowed_stderr, *allow_stderr), cwd,
                          stdout, stdin)
        self.addCleanup(self.finish, program)
        return program

    def finish(self, program):
        """Ends the program and fails on error output the test did not allow."""
        if program.finished:
            return
        program.finished = True
        boxes = program.log_boxes() if program.alive() else []
        program.stop()
        if boxes:
            self.fail(f"the program showed a log message box: {boxes}")
        lines = unexpected_lines(program.stderr(), program.allow_stderr)
        if lines:
            self.fail("unexpected warnings from the program:\n" + "\n".join(lines))

    @contextlib.contextmanager
    def running(self, *args, **kwargs):
        """A run that is finished when the block ends, failed or not."""
        program = self.start(*args, **kwargs)
        try:
            yield program
        finally:
            self.finish(program)

    def start_and_wait_ready(self, *args, **kwargs):
        program = self.start(*args, **kwargs)
        program.log.wait("ready")
        return program

    def frame_window(self):
        return wait_for(lambda: self.x.windows(), what="the main window")[0]

    def close_frame(self):
        """Asks the main window to close as its close box or alt+F4 does (see
        close_by_window_manager), without waiting for what comes of it."""
        self.x.ask_to_close(self.frame_window())

    def click_page_centre(self):
        window = self.frame_window()
        _, _, width, height = self.x.window_geometry(window)
        self.x.click(window, width // 2, height // 2)
