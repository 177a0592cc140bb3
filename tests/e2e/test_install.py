"""The installed program: the tree the install rules lay out, the desktop's default-browser
hook pointing at it, and the Debian package made from the same rules."""

import configparser
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import harness

LAUNCHER = "usr/bin/tabrino"
BROWSER = "usr/libexec/tabrino/tabrino-browser"
DESKTOP_FILE = "usr/share/applications/tabrino.desktop"
METAINFO = "usr/share/metainfo/example.zentrop.Tabrino.metainfo.xml"
LICENCE = "usr/share/doc/tabrino/copyright"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TOOL_TIMEOUT = 120

# What a desktop's menus, its "default browser" setting and its launch feedback read.
DESKTOP_ENTRY = {
    "Type": "Application",
    "Name": "Tabrino",
    "GenericName": "网页浏览器",
    "Exec": "tabrino %u",
    "Icon": "tabrino",
    "StartupWMClass": harness.FRAME_CLASS,
    "StartupNotify": "true",
    "Categories": "Network;WebBrowser;",
    "MimeType": "text/html;application/xhtml+xml;x-scheme-handler/http;x-scheme-handler/https;",
}

# Variables by which the desktop tools would pick a desktop's own settings over the
# freedesktop ones under test.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                     "MATE_DESKTOP_SESSION_ID", "BROWSER")


def build_dir():
    # The launcher is built at the top of the build tree.
    return os.path.dirname(harness.E2ETestCase.binary)


def tool(name):
    path = shutil.which(name)
    if path is None:
        raise AssertionError(f"{name} is missing (scripts/deps installs it)")
    return path


def run_tool(argv, env=None):
    done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=TOOL_TIMEOUT)
    output = (done.stdout + done.stderr).decode("utf-8", errors="replace")
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed with status {done.returncode}:\n{output}")
    return output


def stage_install(root):
    """`cmake --install` of the build tree into root, with /usr as the prefix."""
    env = dict(os.environ, DESTDIR=root)
    run_tool([tool("cmake"), "--install", build_dir(), "--prefix", "/usr"], env=env)
    return root


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def desktop_environment(env):
    return {k: v for k, v in env.items() if k not in DESKTOP_VARIABLES}


class InstalledTreeTest(unittest.TestCase):
    """What `cmake --install` lays out, checked by the desktop's own validators."""

    @classmethod
    def setUpClass(cls):
        os.makedirs(harness.E2ETestCase.artifacts, exist_ok=True)
        cls.root = tempfile.mkdtemp(prefix="tree-", dir=harness.E2ETestCase.artifacts)
        stage_install(cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_programs_and_licence_are_where_the_launcher_and_packagers_look(self):
        for program in (LAUNCHER, BROWSER):
            with self.subTest(program=program):
                self.assertTrue(os.access(self.path(program), os.X_OK))
        self.assertFalse(os.path.exists(self.path("usr/bin/tabrino-browser")))
        with open(self.path(LICENCE), encoding="utf-8") as licence:
            self.assertIn("Copyright (c) 2026 Zentrop", licence.read())

    def test_icons_come_in_every_size_they_are_filed_under(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = self.path(f"usr/share/icons/hicolor/{size}x{size}/apps/tabrino.png")
                self.assertEqual(png_size(icon), (size, size))

    def test_desktop_file_is_valid_and_makes_tabrino_a_browser(self):
        output = run_tool([tool("desktop-file-validate"), self.path(DESKTOP_FILE)])
        self.assertEqual(output, "")
        entry = desktop_entry(self.path(DESKTOP_FILE))
        for key, value in DESKTOP_ENTRY.items():
            with self.subTest(key=key):
                self.assertEqual(entry.get(key), value)
        self.assertTrue(entry.get("Name[zh_CN]"))

    def test_metainfo_is_valid_and_names_the_desktop_file(self):
        run_tool([tool("appstreamcli"), "validate", "--no-net", self.path(METAINFO)])
        # The whole tree: the launchable desktop file must be there as well.
        run_tool([tool("appstreamcli"), "validate-tree", "--no-net", self.root])
        with open(self.path(METAINFO), encoding="utf-8") as metainfo:
            text = metainfo.read()
        self.assertIn('<launchable type="desktop-id">tabrino.desktop</launchable>', text)
        self.assertIn('<summary xml:lang="zh_CN">', text)


class InstalledProgramTest(harness.E2ETestCase):
    """The staged tree runs on its own, as a desktop starts it."""

    def setUp(self):
        super().setUp()
        self.root = stage_install(os.path.join(self.tmp, "root"))
        # Every start in these tests, first or second, is of the installed launcher.
        self.binary = os.path.join(self.root, LAUNCHER)

    def assert_runs_installed_browser(self, program):
        self.assertEqual(os.readlink(f"/proc/{program.pid}/exe"),
                         os.path.join(self.root, BROWSER))

    def test_installed_launcher_starts_the_browser_and_hands_it_urls(self):
        first = self.start(self.server.url("/a.html"))
        first.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
        self.assert_runs_installed_browser(first)
        done = subprocess.run([self.binary, self.server.url("/b.html")], env=self.x.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TOOL_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        first.log.wait("handoff-received", url=self.server.url("/b.html"))
        first.log.wait("tab-added", index=1, page=2)
        first.log.wait("document-complete", page=2, url=self.server.url("/b.html"))

    def make_default_browser(self):
        """The installed desktop file, its Exec naming the staged launcher, as the user's
        default browser; the environment the desktop's tools then run in."""
        applications = os.path.join(self.x.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(self.root, DESKTOP_FILE), encoding="utf-8") as installed:
            text = installed.read()
        self.assertIn("\nExec=tabrino %u\n", text)
        with open(os.path.join(applications, "tabrino.desktop"), "w", encoding="utf-8") as own:
            own.write(text.replace("\nExec=tabrino ", f"\nExec={self.binary} "))
        env = desktop_environment(self.x.env)
        run_tool([tool("xdg-settings"), "set", "default-web-browser", "tabrino.desktop"], env)
        self.assertEqual(
            run_tool([tool("xdg-settings"), "get", "default-web-browser"], env).strip(),
            "tabrino.desktop")
        return env

    def test_xdg_open_hands_links_to_the_running_window_once_tabrino_is_the_default(self):
        env = self.make_default_browser()
        first = self.start_and_wait_ready()
        self.assert_runs_installed_browser(first)
        run_tool([tool("xdg-open"), self.server.url("/a.html")], env)
        first.log.wait("handoff-received", url=self.server.url("/a.html"))
        first.log.wait("document-complete", page=2, url=self.server.url("/a.html"))
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=first.check_running)
        self.assertEqual(len(self.x.windows()), 1)

    def test_xdg_open_with_nothing_running_returns_once_the_window_is_up(self):
        self.x.env = self.make_default_browser()
        # Its output read to the end, as a program that opens a link and waits for the
        # opener's output does.
        program = self.start(self.server.url("/a.html"), binary=tool("xdg-open"),
                             stdout=subprocess.PIPE)
        output, _ = program.launched.communicate(timeout=TOOL_TIMEOUT)
        self.assertEqual((program.launched.returncode, output), (0, b""))
        program.log.wait("ready")
        self.assert_runs_installed_browser(program)
        program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)


PACKAGE_TOOLS = ("cpack", "dpkg-deb", "dpkg-shlibdeps", "file")


@unittest.skipIf([t for t in PACKAGE_TOOLS if shutil.which(t) is None],
                 "no package build: one of " + ", ".join(PACKAGE_TOOLS) + " is missing "
                 "(scripts/deps installs them)")
class PackageTest(harness.E2ETestCase):
    """The .deb made from the same rules, unpacked into a scratch root, runs from there."""

    def make_package(self):
        folder = os.path.join(self.tmp, "package")
        run_tool(["cpack", "-G", "DEB", "--config",
                  os.path.join(build_dir(), "CPackConfig.cmake"), "-B", folder])
        packages = [name for name in os.listdir(folder) if name.endswith(".deb")]
        self.assertEqual(len(packages), 1, packages)
        self.assertRegex(packages[0], r"^tabrino_[\d.]+_[a-z0-9]+\.deb$")
        return os.path.join(folder, packages[0])

    def test_package_depends_on_what_runs_and_its_program_loads_a_page(self):
        deb = self.make_package()
        fields = run_tool(["dpkg-deb", "-f", deb, "Package", "Depends"])
        self.assertIn("Package: tabrino\n", fields)
        # Found by the shared library scan, and what the engine starts by name.
        for needed in ("libwebkit2gtk-4.1-0", "libwxgtk3.2-1", "bubblewrap", "xdg-dbus-proxy",
                       "gstreamer1.0-plugins-good"):
            with self.subTest(depends=needed):
                self.assertRegex(fields, rf"[ ,]{needed}[ ,(\n]")

        root = os.path.join(self.tmp, "unpacked")
        run_tool(["dpkg", "-x", deb, root])
        for relative in (DESKTOP_FILE, METAINFO, LICENCE):
            self.assertTrue(os.path.isfile(os.path.join(root, relative)), relative)
        self.assertNotIn(".debug_info", run_tool(["readelf", "-S", os.path.join(root, BROWSER)]))

        self.binary = os.path.join(root, LAUNCHER)
        program = self.start(self.server.url("/a.html"))
        program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
        self.assertEqual(os.readlink(f"/proc/{program.pid}/exe"), os.path.join(root, BROWSER))
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)
