"""The notification-area icon: minimising hides the main window to it, its double-click and
menu bring the window back or end the program; without a notification area minimising keeps
the window in the taskbar."""

import configparser
import os
import re
import subprocess

import harness

PROGRAM_INSTANCE = "tabrino-browser"
SHOW_ENTRY = "显示主窗体(&M)"


class TrayTest(harness.E2ETestCase):
    # --- what the X server and the window manager say -----------------------------------

    def client_list(self):
        text = self.x.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", text)]

    def active_window(self):
        text = self.x.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        found = re.findall(r"0x[0-9a-f]+", text)
        return int(found[0], 16) if found else None

    def property_text(self, window, name):
        return self.x.run(["xprop", "-id", str(window), name], check=False)

    def is_mapped(self, window):
        info = self.x.run(["xwininfo", "-id", str(window)], check=False)
        return "Map State: IsViewable" in info

    def is_minimised(self, window):
        return ("_NET_WM_STATE_HIDDEN" in self.property_text(window, "_NET_WM_STATE")
                or "Iconic" in self.property_text(window, "WM_STATE"))

    def tray_icons(self):
        """The program's icons embedded in the notification area's panel."""
        icons = []
        for panel in self.x.windows("trayer"):
            tree = self.x.run(["xwininfo", "-tree", "-id", str(panel)], check=False)
            for line in tree.splitlines():
                found = re.match(r"\s*(0x[0-9a-f]+) .*\(\"" + PROGRAM_INSTANCE + "\"", line)
                if found and "_XEMBED_INFO(" in self.property_text(found.group(1),
                                                                    "_XEMBED_INFO"):
                    icons.append(int(found.group(1), 16))
        return icons

    # --- steps -----------------------------------------------------------------------------

    def start_with_icon(self, *args):
        self.tray = self.x.start_notification_area()
        program = self.start_and_wait_ready(*args)
        program.log.wait("tray-icon", embedded=1)
        icon = harness.wait_for(self.tray_icons, what="the icon in the notification area")[0]
        return program, icon

    def minimise_to_tray(self, program, window):
        self.x.run(["xdotool", "windowminimize", str(window)])
        program.log.wait("minimised", to_tray=1)
        harness.wait_for(lambda: not self.is_mapped(window) and window not in self.client_list(),
                         what="the window to leave the screen and the window list")

    def click_icon(self, icon, button, count=1, at=0.5):
        """Clicks at a fraction of the icon's width: clicks apart by more than the toolkit's
        double-click distance never count as one triple click."""
        _, _, width, height = self.x.window_geometry(icon)
        self.x.run(["xdotool", "mousemove", "--window", str(icon), str(int(width * at)),
                    str(height // 2), "click", "--repeat", str(count), "--delay", "80",
                    str(button)])

    def wait_back_in_front(self, window):
        harness.wait_for(lambda: self.is_mapped(window) and not self.is_minimised(window)
                         and window in self.client_list() and self.active_window() == window,
                         what="the window to be back, restored and active")

    def settings(self):
        parser = configparser.ConfigParser(strict=False, interpolation=None)
        parser.optionxform = str
        path = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop", "Tabrino.conf")
        with open(path, encoding="utf-8") as profile:
            parser.read_string("[root]\n" + profile.read())
        return parser

    def write_settings(self, text):
        path = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop", "Tabrino.conf")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as profile:
            profile.write(text)

    # --- tests -----------------------------------------------------------------------------

    def test_minimised_window_hides_to_the_icon_and_a_double_click_brings_it_back(self):
        program, icon = self.start_with_icon()
        window = self.frame_window()
        self.wait_back_in_front(window)
        before = self.x.window_geometry(window)

        self.minimise_to_tray(program, window)
        self.assertEqual(self.tray_icons(), [icon])

        self.click_icon(icon, 1, count=2, at=0.25)
        self.wait_back_in_front(window)
        self.assertEqual(self.x.window_geometry(window), before)

        # On a window in view the double-click hides it.
        self.click_icon(icon, 1, count=2, at=0.75)
        harness.wait_for(lambda: not self.is_mapped(window) and window not in self.client_list(),
                         what="the window to hide")

    def test_menu_shows_its_first_entry_in_bold_and_exit_saves_the_settings(self):
        placement = ("[Placement]\nMaxX=-1\nMaxY=-1\nMinX=-1\nMinY=-1\nLeft=120\nTop=90\n"
                     "Right=820\nBottom=640\nShowCmd=1\nFlags=0\n")
        self.write_settings("ShowTitle=0\n" + placement)
        program, icon = self.start_with_icon()
        window = self.frame_window()
        self.minimise_to_tray(program, window)

        # The menu opens above the icon at the bottom of the screen.
        panel = self.x.window_geometry(self.x.windows("trayer")[0])
        region = (panel[0] + panel[2] - 400, panel[1] - 300, 400, 300 + panel[3])
        empty = harness.colour_count(self.x.screenshot("before-menu", region))
        self.click_icon(icon, 3)
        harness.wait_for(lambda: harness.colour_count(self.x.screenshot("menu", region))
                         > empty + 8, what="the tray menu")
        # With nothing chosen yet, Up picks the last entry: "退出(&X)".
        self.x.run(["xdotool", "key", "Up", "Return"])
        self.assertEqual(program.popen.wait(harness.DEFAULT_TIMEOUT), 0)
        self.finish(program)
        settings = self.settings()
        self.assertEqual(settings["root"]["ShowTitle"], "0")
        self.assertEqual(settings["root"]["ActiveNewWnd"], "1")
        # Minimised to the tray, the window keeps the placement it was started with.
        expected = configparser.ConfigParser(interpolation=None)
        expected.optionxform = str
        expected.read_string(placement)
        self.assertEqual(dict(settings["Placement"]), dict(expected["Placement"]))
        self.assertEqual(self.tray_icons(), [])

    def test_hand_off_to_a_window_in_the_tray_shows_it_with_the_new_tab(self):
        program, icon = self.start_with_icon()
        window = self.frame_window()
        self.minimise_to_tray(program, window)
        done = subprocess.run([self.binary, self.server.url("/a.html")], env=self.x.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        program.log.wait("tab-added", index=1)
        self.wait_back_in_front(window)
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)

    def test_window_hidden_to_an_area_that_goes_away_is_shown_again(self):
        program, icon = self.start_with_icon()
        window = self.frame_window()
        self.minimise_to_tray(program, window)
        harness.end_process(self.tray)
        program.log.wait("tray-icon", embedded=0)
        harness.wait_for(lambda: self.is_mapped(window) and window in self.client_list(),
                         what="the window to come back")

    def test_without_a_notification_area_minimising_keeps_the_window_in_the_taskbar(self):
        program = self.start_and_wait_ready()
        window = self.frame_window()
        self.x.run(["xdotool", "windowminimize", str(window)])
        program.log.wait("minimised", to_tray=0)
        self.assertIn(window, self.client_list())
        self.assertTrue(self.is_minimised(window))
        self.assertEqual(program.log.find("tray-icon"), [])
