"""A desktop's accessibility, private to one test: a session bus, the accessibility bus its
launcher starts, and a reader that walks the program's accessible tree with pyatspi, as a
screen reader does."""

import json
import os
import select
import shutil
import subprocess
import tempfile
import time

import harness

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
WALKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_walker.py")
# Debian's python3-pyatspi belongs to the system's Python, whichever one runs the tests.
SYSTEM_PYTHON = "/usr/bin/python3"


def _read_line(popen, what, timeout=harness.DEFAULT_TIMEOUT):
    deadline = time.monotonic() + timeout
    line = b""
    while not line.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([popen.stdout], [], [], remaining)[0]:
            raise harness.WaitTimeout(f"timed out waiting for {what}")
        chunk = os.read(popen.stdout.fileno(), 65536 if line else 1)
        if not chunk:
            raise AssertionError(f"{what}: the process ended with status {popen.wait()}")
        line += chunk
    return line.decode("utf-8").strip()


def walk(tree, visit, parents=()):
    """Calls visit(node, parents) for every node of a tree the reader gave."""
    visit(tree, parents)
    for child in tree["children"]:
        walk(child, visit, (*parents, tree))


def outline(tree):
    """The tree as indented lines of role, name and states, for a failure's message."""
    lines = []
    walk(tree, lambda node, parents: lines.append(
        "  " * len(parents) + f"{node['role']} {node['name']!r} {' '.join(node['states'])}"))
    return "\n".join(lines)


def nodes(tree, role=None, name=None):
    """The nodes of a tree with that role and name (None: any), in the reader's order."""
    found = []
    walk(tree, lambda node, _: found.append(node)
         if (role is None or node["role"] == role) and (name is None or node["name"] == name)
         else None)
    return found


class AccessibilityBus:
    """A session bus with the accessibility bus on it. Programs started with env() talk to
    it with the toolkit's bridge on; reader() walks their trees."""

    def __init__(self, session):
        self._processes = []
        self._session = session
        # A socket's path must be short; a test's own folder may be too deep.
        self._socket_dir = tempfile.mkdtemp(prefix="tabrino-a11y-")
        # The engine proxies both buses into its sandbox through sockets in the runtime
        # directory, which must be as short as the one a desktop's login gives
        # (/run/user/1000): a socket path is at most 107 bytes long.
        self._runtime_dir = tempfile.mkdtemp(prefix="tabrino-run-")
        daemon = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                              f"--address=unix:dir={self._socket_dir}"], {}, "dbus-daemon")
        self.address = _read_line(daemon, "the session bus address")
        self._start([LAUNCHER, "--launch-immediately"], self.env({}), "the accessibility bus",
                    stdout=subprocess.DEVNULL)
        harness.wait_for(self._launched, what="the accessibility bus")

    def _start(self, argv, env, what, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL):
        base = {k: v for k, v in self._session.env.items()
                if not k.startswith(("DBUS_", "AT_SPI"))}
        base.update(env)
        # The buses complain that they may not raise their file limits; nothing here needs it.
        stderr = subprocess.DEVNULL if argv[0] in ("dbus-daemon", LAUNCHER) else None
        popen = subprocess.Popen(harness.tied_to_us(argv), env=base, stdin=stdin, stdout=stdout,
                                 stderr=stderr, start_new_session=True)
        self._processes.append(popen)
        return popen

    def _launched(self):
        done = subprocess.run(["gdbus", "call", "--address", self.address, "--dest",
                               "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                               "org.a11y.Bus.GetAddress"], env=self.env(os.environ),
                              capture_output=True, timeout=harness.DEFAULT_TIMEOUT)
        return done.returncode == 0 and b"unix:" in done.stdout

    def env(self, base):
        """An environment on this desktop's buses, with the toolkit's bridge on."""
        env = {k: v for k, v in base.items() if k != "NO_AT_BRIDGE"}
        # The toolkit's settings stay in memory: this desktop has no settings service.
        env.update(DBUS_SESSION_BUS_ADDRESS=self.address, XDG_RUNTIME_DIR=self._runtime_dir,
                   GSETTINGS_BACKEND="memory")
        return env

    def reader(self):
        return TreeReader(self._start([SYSTEM_PYTHON, WALKER], self.env({}), "the tree reader",
                                      stdin=subprocess.PIPE))

    def close(self):
        for popen in reversed(self._processes):
            if popen.stdin:
                popen.stdin.close()
            harness.end_process(popen)
            if popen.stdout:
                popen.stdout.close()
        self._processes.clear()
        shutil.rmtree(self._socket_dir, ignore_errors=True)
        shutil.rmtree(self._runtime_dir, ignore_errors=True)


class TreeReader:
    """Asks the walker about one program's accessible objects."""

    def __init__(self, popen):
        self._popen = popen
        if not json.loads(_read_line(popen, "the tree reader")).get("ready"):
            raise AssertionError("the tree reader did not start")

    def ask(self, **question):
        self._popen.stdin.write((json.dumps(question) + "\n").encode())
        self._popen.stdin.flush()
        reply = json.loads(_read_line(self._popen, f"the reader's answer to {question['op']}"))
        if "error" in reply:
            raise AssertionError(f"the tree reader failed: {reply['error']}")
        return reply

    def tree(self, pid):
        return self.ask(op="tree", pid=pid)["tree"]

    def act(self, pid, role, name, action):
        return self.ask(op="act", pid=pid, role=role, name=name, action=action)

    def events(self):
        return self.ask(op="events")["events"]
