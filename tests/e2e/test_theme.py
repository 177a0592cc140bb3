"""The bars in the desktop's theme: under light, dark and high-contrast themes every label of
ours reads on its ground, measured from the screen's pixels; the desktop's dark choice, told by
a stand-in settings portal, and a new theme, told by a settings manager on the display, change
the window while it runs."""

import os
import shutil
import subprocess
import tempfile

import harness
import lowmemory
import xsettings

THEMES = ["Adwaita", "Adwaita:dark", "HighContrast", "HighContrastInverse"]
# The least contrast of body text that reads (WCAG 2, level AA).
LEGIBLE = 4.5


def rect(text):
    return tuple(int(v) for v in text.split(","))


def rects(text):
    return [rect(part) for part in text.split(";")] if text else []


def pixels(png, area):
    """The area's pixels as (r, g, b) triples."""
    x, y, w, h = area
    raw = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True,
                         timeout=harness.DEFAULT_TIMEOUT).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def luminance(colour):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def ink_and_ground(png, area):
    """The ground is the area's colour of middle lightness (text covers less than half of it);
    the ink is the colour, seen on a few pixels at least, that stands out from it the most."""
    seen = pixels(png, area)
    ground = sorted(seen, key=luminance)[len(seen) // 2]
    counts = {}
    for colour in seen:
        counts[colour] = counts.get(colour, 0) + 1
    inks = [colour for colour, count in counts.items() if count >= 3] or [ground]
    return max(inks, key=lambda colour: contrast(colour, ground)), ground


def shrunk(area, by=2):
    x, y, w, h = area
    return x + by, y + by, w - 2 * by, h - 2 * by


def label_areas(layout):
    """Each label of ours the window shows, with where it lies on the screen."""
    areas = [(f"menu {i}", area) for i, area in enumerate(rects(layout["menus"]))]
    areas += [("band text", area) for area in rects(layout["band_texts"]) if area[2] > 0]
    selected = layout["selected_tab"]
    for index, area in enumerate(rects(layout["tab_texts"])):
        areas.append(("selected tab" if index == selected else f"tab {index}", area))
    areas.append(("status message", shrunk(rects(layout["panes"])[0])))
    return areas


def contrasts(png, layout):
    return {name: contrast(*ink_and_ground(png, area)) for name, area in label_areas(layout)}


def ground_of_bars(png, layout):
    """The colour of middle lightness of the menu band."""
    return ink_and_ground(png, rects(layout["bands"])[0])[1]


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


class SettingsPortal(lowmemory.LowMemoryBus):
    """A private session bus with a stand-in settings portal on it that tells the desktop's
    colour scheme: 0 no preference, 1 dark, 2 light."""

    DARK, LIGHT = 1, 2

    def __init__(self, scheme):
        self._processes = []
        self._socket_dir = tempfile.mkdtemp(prefix="tabrino-bus-")
        # A bus that starts no service of the machine's: only the portal is on it.
        config = os.path.join(self._socket_dir, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(folder=self._socket_dir))
        self.daemon = self._start(["dbus-daemon", f"--config-file={config}", "--nofork",
                                   "--print-address=1"], {}, "dbus-daemon")
        self.address = lowmemory._read_line(self.daemon, "the bus address")
        service = os.environ.get("TABRINO_SETTINGS_PORTAL") or os.path.join(
            os.path.dirname(harness.E2ETestCase.binary), "tests", "e2e", "settings-portal-service")
        self.service = self._start([service, str(scheme)],
                                   {"DBUS_SESSION_BUS_ADDRESS": self.address},
                                   "the settings portal", stdin=subprocess.PIPE)
        if lowmemory._read_line(self.service, "the portal's name") != "ready":
            raise AssertionError("the settings portal did not get its name")

    def env(self, base):
        return dict(base, DBUS_SESSION_BUS_ADDRESS=self.address)

    def tell(self, scheme):
        self.service.stdin.write(f"{scheme}\n".encode())
        self.service.stdin.flush()
        if lowmemory._read_line(self.service, "the change to be told") != "sent":
            raise AssertionError("the settings portal did not tell the change")


class ThemeTest(harness.E2ETestCase):

    def open_two_tabs(self):
        """The window with a page behind and one in front; the layout once both are named."""
        program = self.start_and_wait_ready(self.server.url("/a.html"))
        program.log.wait("tab-text", page=1, text="Page A")
        subprocess.run([self.binary, self.server.url("/b.html")], env=self.x.env, check=True,
                       stdin=subprocess.DEVNULL, timeout=harness.DEFAULT_TIMEOUT)
        named = program.log.wait("tab-text", page=2, text="Page B")
        layout = program.log.wait("layout", after=named, selected_tab=1,
                                  tab_texts=lambda t: t and len(t.split(";")) == 2)
        return program, layout

    def settled_shot(self, name, ready):
        """A screenshot once the window shows what ready(png) wants of it."""
        shots = []

        def shot():
            shots.append(self.x.screenshot(name))
            return ready(shots[-1])

        harness.wait_for(shot, what=f"the window drawn for {name}")
        return shots[-1]

    def steady_figures(self, name, layout):
        """The labels' contrasts once two screenshots in a row agree on them."""
        seen = []

        def steady():
            seen.append(contrasts(self.x.screenshot(name), layout))
            return len(seen) > 1 and seen[-1] == seen[-2]

        harness.wait_for(steady, what=f"the window drawn for {name}")
        return seen[-1]

    def test_every_label_reads_in_light_dark_and_high_contrast_themes(self):
        failures = []
        for theme in THEMES:
            with self.subTest(theme=theme):
                self.x.env["GTK_THEME"] = theme
                # Each run starts afresh, with no pages to offer back.
                shutil.rmtree(os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop"),
                              ignore_errors=True)
                program, layout = self.open_two_tabs()
                try:
                    program.log.wait("document-complete", page=2)
                    self.assertTrue(rects(layout["menus"]), layout)
                    self.assertTrue(layout["message"], layout)
                    figures = self.steady_figures("theme-" + theme.replace(":", "-"), layout)
                finally:
                    self.finish(program)
                print(f"{theme}: " + ", ".join(f"{k} {v:.1f}" for k, v in figures.items()))
                failures += [f"{theme} {k} {v:.2f}" for k, v in figures.items() if v < LEGIBLE]
        self.assertEqual(failures, [])

    def test_the_desktops_dark_choice_is_followed_at_start_and_while_running(self):
        portal = SettingsPortal(SettingsPortal.DARK)
        self.addCleanup(portal.close)
        # The engine's sandbox binds a socket for the bus under the runtime folder, whose
        # path must be short; a test's own folder may be too deep.
        runtime = tempfile.mkdtemp(prefix="tabrino-run-")
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        self.x.env = dict(portal.env(self.x.env), XDG_RUNTIME_DIR=runtime)
        program, layout = self.open_two_tabs()
        program.log.wait("theme", dark=1)
        dark = self.settled_shot(
            "portal-dark", lambda png: luminance(ground_of_bars(png, layout)) < 0.2)
        self.assertGreaterEqual(min(contrasts(dark, layout).values()), LEGIBLE)

        told = program.log.find("theme")[-1]
        portal.tell(SettingsPortal.LIGHT)
        program.log.wait("theme", after=told, dark=0)
        light = self.settled_shot(
            "portal-light", lambda png: luminance(ground_of_bars(png, layout)) > 0.6)
        self.assertGreaterEqual(min(contrasts(light, layout).values()), LEGIBLE)

    def test_a_new_theme_from_the_desktop_redraws_the_running_window(self):
        settings = xsettings.XSettings(self.x.display, {"Net/ThemeName": "Adwaita"})
        self.addCleanup(settings.close)
        program, layout = self.open_two_tabs()
        self.settled_shot("before-switch",
                          lambda png: luminance(ground_of_bars(png, layout)) > 0.6)
        told = program.log.find("theme")[-1]
        settings.set("Net/ThemeName", "HighContrastInverse")
        program.log.wait("theme", after=told, theme_name="HighContrastInverse")
        after = self.settled_shot("after-switch",
                                  lambda png: luminance(ground_of_bars(png, layout)) < 0.2)
        self.assertGreaterEqual(min(contrasts(after, layout).values()), LEGIBLE)
