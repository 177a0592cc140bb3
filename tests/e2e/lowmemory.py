"""The desktop's low-memory warning, raised for real: a private bus stands in for the system
bus, and a small service on it owns the name GIO's memory monitor listens to."""

import os
import select
import shutil
import subprocess
import tempfile
import time

import harness

# The levels of the warning; below LOW it asks for nothing.
NONE, LOW, MEDIUM, CRITICAL = 0, 50, 100, 255


def service_binary(program_binary):
    """The service beside the build's tests, unless the environment names one."""
    named = os.environ.get("TABRINO_LOW_MEMORY_SERVICE")
    if named:
        return named
    return os.path.join(os.path.dirname(program_binary), "tests", "e2e", "low-memory-service")


def _read_line(popen, what, timeout=harness.DEFAULT_TIMEOUT):
    deadline = time.monotonic() + timeout
    line = b""
    while not line.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([popen.stdout], [], [], remaining)[0]:
            raise harness.WaitTimeout(f"timed out waiting for {what}")
        chunk = os.read(popen.stdout.fileno(), 1)
        if not chunk:
            raise AssertionError(f"{what}: the process ended with status {popen.wait()}")
        line += chunk
    return line.decode().strip()


class LowMemoryBus:
    """A private bus with the low-memory service on it. Programs started with env() hear its
    warnings as the desktop's."""

    def __init__(self, service):
        self._processes = []
        # A socket's path must be short; a test's own folder may be too deep.
        self._socket_dir = tempfile.mkdtemp(prefix="tabrino-bus-")
        self.daemon = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                   f"--address=unix:dir={self._socket_dir}"], {}, "dbus-daemon")
        self.address = _read_line(self.daemon, "the bus address")
        self.service = self._start([service], {"DBUS_SYSTEM_BUS_ADDRESS": self.address},
                                   "the low-memory service", stdin=subprocess.PIPE)
        if _read_line(self.service, "the service's name") != "ready":
            raise AssertionError("the low-memory service did not get its name")

    def _start(self, argv, extra, what, stdin=subprocess.DEVNULL):
        env = {k: v for k, v in os.environ.items() if not k.startswith("DBUS_")}
        env.update(extra)
        # The bus complains that it may not raise its file limit; nothing here needs it to.
        stderr = subprocess.DEVNULL if argv[0] == "dbus-daemon" else None
        popen = subprocess.Popen(harness.tied_to_us(argv), env=env, stdin=stdin,
                                 stdout=subprocess.PIPE, stderr=stderr, start_new_session=True)
        self._processes.append(popen)
        return popen

    def env(self, base):
        return dict(base, DBUS_SYSTEM_BUS_ADDRESS=self.address)

    def send(self, level):
        self.service.stdin.write(f"{level}\n".encode())
        self.service.stdin.flush()
        if _read_line(self.service, "the warning to be sent") != "sent":
            raise AssertionError("the low-memory service did not send the warning")

    def wait_until_heard(self, log):
        """Sends warnings that ask for nothing until the program logs one: its monitor finds
        the service a moment after it starts, and no one can see when. From then on every
        warning reaches it, in order."""
        def attempt():
            self.send(NONE)
            try:
                return log.wait("low-memory", timeout=0.5, level=NONE)
            except harness.WaitTimeout:
                return None

        return harness.wait_for(attempt, what="the program to hear the low-memory service")

    def warn(self, log, level):
        """One warning, once the program hears the service; returns what it did about it."""
        heard = self.wait_until_heard(log)
        self.send(level)
        return log.wait("low-memory", after=heard, level=level)

    def close(self):
        for popen in reversed(self._processes):
            if popen.stdin:
                popen.stdin.close()
            harness.end_process(popen)
            popen.stdout.close()
        self._processes.clear()
        shutil.rmtree(self._socket_dir, ignore_errors=True)
