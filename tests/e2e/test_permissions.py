"""What a site may use of the user's: the question in a bar above its page, answered with the
keyboard; the remembered answers of a site across runs; notifications shown by a stand-in
notification service on a private session bus, and a click on one bringing its page back."""

import os
import shutil
import subprocess
import tempfile

import harness
import lowmemory

GEO = harness.html_page("Geo", "<h1>where</h1>", (
    "<script>navigator.geolocation.getCurrentPosition("
    "p => fetch('/geo-position'), e => fetch('/geo-error?code=' + e.code));</script>"))
# The engine lets a page ask only from the user's click.
NOTIFY = harness.html_page("Notify", f"<button style='{harness.FULL_VIEW}'>tell</button>", (
    "<script>fetch('/notify-state?' + Notification.permission);"
    "document.addEventListener('click', () => Notification.requestPermission()"
    ".then(answer => {"
    " fetch('/notify-answer?' + answer);"
    " if (answer === 'granted') {"
    "  const shown = new Notification('会议提醒', {body: '十点开会'});"
    "  shown.onclick = () => fetch('/notify-clicked'); } }));</script>"))
GEO_LINK = harness.html_page("Links", f"<a href='/geo.html' style='{harness.FULL_VIEW}'>geo</a>")

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


class NotificationService(lowmemory.LowMemoryBus):
    """A private session bus that starts none of the machine's services, with a stand-in
    notification service on it that reports every notification it is given."""

    def __init__(self):
        self._processes = []
        self._socket_dir = tempfile.mkdtemp(prefix="tabrino-bus-")
        config = os.path.join(self._socket_dir, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(folder=self._socket_dir))
        self.daemon = self._start(["dbus-daemon", f"--config-file={config}", "--nofork",
                                   "--print-address=1"], {}, "dbus-daemon")
        self.address = lowmemory._read_line(self.daemon, "the bus address")
        service = os.environ.get("TABRINO_NOTIFICATION_SERVICE") or os.path.join(
            os.path.dirname(harness.E2ETestCase.binary), "tests", "e2e", "notification-service")
        self.service = self._start([service], {"DBUS_SESSION_BUS_ADDRESS": self.address},
                                   "the notification service", stdin=subprocess.PIPE)
        if lowmemory._read_line(self.service, "the service's name") != "ready":
            raise AssertionError("the notification service did not get its name")

    def env(self, base):
        return dict(base, DBUS_SESSION_BUS_ADDRESS=self.address)

    def next_notification(self):
        """(id, application, summary, body) of the next notification the service is given."""
        line = lowmemory._read_line(self.service, "a notification")
        kind, ident, app, summary, body = line.split("\t")
        if kind != "notify":
            raise AssertionError(f"the notification service said {line!r}")
        return int(ident), app, summary, body

    def click(self, ident):
        self.service.stdin.write(f"{ident}\n".encode())
        self.service.stdin.flush()
        if lowmemory._read_line(self.service, "the click to be told") != "sent":
            raise AssertionError("the notification service did not tell the click")


class PermissionsTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update({"/geo.html": GEO, "/notify.html": NOTIFY,
                                  "/geo-link.html": GEO_LINK})

    def keys(self, *keys):
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame_window())])
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def open_and_click(self, path):
        program = self.start_and_wait_ready(self.server.url(path))
        program.log.wait("document-complete", page=1, url=self.server.url(path))
        self.click_page_centre()
        return program

    def with_notification_service(self):
        service = NotificationService()
        self.addCleanup(service.close)
        # The engine's sandbox binds a socket for the bus under the runtime folder, whose
        # path must be short; a test's own folder may be too deep.
        runtime = tempfile.mkdtemp(prefix="tabrino-run-")
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        self.x.env = dict(service.env(self.x.env), XDG_RUNTIME_DIR=runtime)
        return service

    def answers_file(self):
        return os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop", "Tabrino", "permissions")

    def test_a_refused_location_reaches_the_pages_error_callback(self):
        program = self.start_and_wait_ready(self.server.url("/geo.html"))
        bar = program.log.wait("permission-bar", page=1, kind="geolocation")
        host = f"127.0.0.1:{self.server.port}"
        self.assertEqual(bar["question"], f"{host} 想要使用您的位置。")
        self.x.screenshot("geolocation-bar")
        self.assertEqual(self.server.requests("/geo-error?code=1"), [])
        self.keys("alt+n")
        program.log.wait("permission-answer", page=1, kind="geolocation", answer="deny", by="user",
                         remembered=0)
        # 1: PERMISSION_DENIED.
        self.server.wait_for_request("/geo-error?code=1")
        self.assertFalse(os.path.exists(self.answers_file()))

    def test_an_allowed_notification_reaches_the_desktop_and_is_remembered(self):
        service = self.with_notification_service()
        origin = f"http://127.0.0.1:{self.server.port}"
        program = self.open_and_click("/notify.html")
        bar = program.log.wait("permission-bar", page=1, kind="notifications")
        self.assertEqual(bar["question"], f"127.0.0.1:{self.server.port} 想要向您显示通知。")
        self.keys("alt+r", "alt+y")
        program.log.wait("permission-answer", page=1, kind="notifications", answer="allow",
                         by="user", remembered=1)
        self.server.wait_for_request("/notify-answer?granted")
        ident, app, summary, body = service.next_notification()
        self.assertEqual((app, summary, body), ("Tabrino", "会议提醒",
                                                f"十点开会 127.0.0.1:{self.server.port}"))
        with open(self.answers_file(), encoding="utf-8") as answers:
            self.assertEqual(answers.read(), f"{origin}\tnotifications\tallow\n")

        # A click on it brings its page to the front, from behind another.
        subprocess.run([self.binary, self.server.url("/b.html")], env=self.x.env, check=True,
                       stdin=subprocess.DEVNULL, timeout=harness.DEFAULT_TIMEOUT)
        behind = program.log.wait("page-activated", page=2)
        service.click(ident)
        program.log.wait("notification-clicked", page=1)
        program.log.wait("page-activated", page=1, after=behind)
        self.server.wait_for_request("/notify-clicked")
        self.finish(program)

        self.assertEqual(len(self.server.requests("/notify-state?default")), 1)
        again = self.open_and_click("/notify.html")
        # The page knows its answer before it asks.
        self.server.wait_for_request("/notify-state?granted")
        again.log.wait("permission-answer", page=1, kind="notifications", answer="allow",
                       by="remembered")
        harness.wait_for(lambda: len(self.server.requests("/notify-answer?granted")) == 2,
                         what="the second run's page to be granted")
        self.assertEqual(again.log.find("permission-bar"), [])

    def test_without_a_notification_service_the_page_is_refused_unasked(self):
        program = self.open_and_click("/notify.html")
        program.log.wait("permission-answer", kind="notifications", answer="deny",
                         by="no-service")
        self.server.wait_for_request("/notify-answer?denied")
        self.assertEqual(program.log.find("permission-bar"), [])

    def test_a_page_behind_asks_once_it_is_shown_and_a_new_document_drops_the_question(self):
        program = self.start_and_wait_ready(self.server.url("/geo-link.html"))
        program.log.wait("document-complete", page=1)
        window = self.frame_window()
        _, _, width, height = self.x.window_geometry(window)
        self.x.run(["xdotool", "mousemove", "--window", str(window), str(width // 2),
                    str(height // 2), "click", "2"])
        behind = program.log.wait("open-in-background", page=1)["new_page"]
        loaded = program.log.wait("document-complete", page=behind,
                                  url=self.server.url("/geo.html"))
        self.keys("ctrl+Tab")
        shown = program.log.wait("page-activated", page=behind, after=loaded)
        program.log.wait("permission-bar", page=behind, kind="geolocation", after=shown)
        # Nothing was asked while the page was behind.
        self.assertEqual([e for e in program.log.find("permission-asked")
                          if e["t"] < shown["t"]], [])

        # Leaving the page refuses what its document asked.
        self.keys("ctrl+l")
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "10",
                    self.server.url("/b.html")])
        self.keys("Return")
        program.log.wait("permission-answer", page=behind, kind="geolocation", answer="deny",
                         by="dropped")
        program.log.wait("document-complete", page=behind, url=self.server.url("/b.html"))
