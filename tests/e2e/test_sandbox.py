"""The web process sandbox is decided before the first web process, by a probe started as
the program starts; where bubblewrap cannot make its namespaces, pages still load, unsandboxed."""

import os
import shutil
import subprocess

import harness

PROBE = ["bwrap", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-pid",
         "--unshare-ipc", "--unshare-uts", "--unshare-net", "--die-with-parent", "true"]
# A user namespace of our own in which no further PID namespace may be made: bubblewrap
# fails there as it does where the system forbids its namespaces.
NO_NAMESPACES = ["unshare", "--user", "--map-root-user", "sh", "-c",
                 'echo 0 > /proc/sys/user/max_pid_namespaces && exec "$0" "$@"']


def succeeds(argv):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=30).returncode == 0


class SandboxTest(harness.E2ETestCase):
    def load_and_check(self, program, sandbox):
        url = self.server.url("/a.html")
        profile = program.log.wait("engine-profile")
        self.assertEqual(profile["sandbox-probe"], "ahead")
        self.assertEqual(profile["sandbox"], sandbox)
        program.log.wait("document-complete", page=1, url=url)
        program.log.wait("title-change", page=1, title="Page A")
        self.assertTrue(program.web_processes())

    def test_probe_started_at_start_decides_the_sandbox(self):
        works = shutil.which("bwrap") is not None and shutil.which("xdg-dbus-proxy") is not None \
            and succeeds(PROBE)
        program = self.start(self.server.url("/a.html"))
        self.load_and_check(program, 1 if works else 0)

    def test_page_loads_where_bubblewrap_cannot_work(self):
        if not succeeds(NO_NAMESPACES + ["true"]):
            self.skipTest("this system gives no user namespace to limit")
        if shutil.which("bwrap"):
            self.assertFalse(succeeds(NO_NAMESPACES + PROBE),
                             "bubblewrap still works in the limited namespace")
        wrapper = os.path.join(self.tmp, "limited")
        with open(wrapper, "w") as script:
            script.write("#!/bin/sh\nexec " + " ".join(f"'{a}'" for a in NO_NAMESPACES)
                         + f" '{self.binary}' \"$@\"\n")
        os.chmod(wrapper, 0o755)
        program = harness.Program(self.x, wrapper, [self.server.url("/a.html")], "limited")
        self.addCleanup(self.finish, program)
        self.load_and_check(program, 0)
