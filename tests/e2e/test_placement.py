"""The main window's place on the screen across real restarts: a window closed while neither
maximised nor minimised comes back with exactly the outer rectangle it was closed with."""

import os
import re

import harness

RESTARTS = 3


def rect_size(text):
    return tuple(int(v) for v in text.split(",")[2:4])


class PlacementTest(harness.E2ETestCase):
    def profile_path(self):
        return os.path.join(self.x.env["XDG_CONFIG_HOME"], "Zentrop", "Tabrino.conf")

    def store_normal_show_state(self):
        os.makedirs(os.path.dirname(self.profile_path()), exist_ok=True)
        with open(self.profile_path(), "w", encoding="utf-8") as profile:
            profile.write("[Placement]\nShowCmd=1\n")

    def stored_rect(self):
        """(left, top, width, height) of the stored restored rectangle."""
        with open(self.profile_path(), encoding="utf-8") as profile:
            text = profile.read()
        section = text.split("[Placement]", 1)[1].split("\n[", 1)[0]
        values = dict(re.findall(r"^(\w+)=(-?\d+)$", section, re.MULTILINE))
        left, top = int(values["Left"]), int(values["Top"])
        return left, top, int(values["Right"]) - left, int(values["Bottom"]) - top

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame, once it has told."""
        text = self.x.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        numbers = re.findall(r"\d+", text.partition("=")[2])
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def outer_rect(self, window):
        """(x, y, width, height) of the window with its frame, as the screen has it."""
        extents = self.frame_extents(window)
        if extents is None:
            return None
        info = self.x.run(["xwininfo", "-id", str(window)], check=False)
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)$",
                                 info, re.MULTILINE))
        if len(values) < 4:
            return None
        left, right, top, bottom = extents
        return (int(values["Absolute upper-left X"]) - left,
                int(values["Absolute upper-left Y"]) - top,
                int(values["Width"]) + left + right, int(values["Height"]) + top + bottom)

    def wait_for_outer_rect(self, window, wanted, program):
        seen = []

        def placed():
            program.check_running()
            seen.append(self.outer_rect(window))
            return seen[-1] == wanted
        try:
            harness.wait_for(placed, what=f"the window at {wanted}")
        except harness.WaitTimeout:
            self.fail(f"the window stays at {seen[-1]}, not at {wanted}")

    def close_by_window_manager(self, window, program):
        harness.close_by_window_manager(self.x, window, program)
        self.assertEqual(program.popen.returncode, 0)

    def test_a_normal_window_comes_back_exactly_where_it_was_closed(self):
        self.store_normal_show_state()
        with self.running("about:blank") as program:
            program.log.wait("ready")
            window = self.frame_window()
            # The stored default restored rectangle.
            self.wait_for_outer_rect(window, (30, 30, 610, 470), program)
            self.x.run(["xdotool", "windowsize", "--sync", str(window), "700", "500"])
            self.x.run(["xdotool", "windowmove", "--sync", str(window), "150", "120"])
            left, right, top, bottom = self.frame_extents(window)
            moved = (150, 120, 700 + left + right, 500 + top + bottom)
            self.wait_for_outer_rect(window, moved, program)
            # The program has laid itself out at the new size, as it has long before a person
            # reaches for the close box.
            harness.wait_for(
                lambda: any(rect_size(e["window"]) == (moved[2], moved[3])
                            or rect_size(e["window"]) == (700, 500)
                            for e in program.log.find("layout")),
                what="the program to lay itself out at the new size")
            self.close_by_window_manager(window, program)
        self.assertEqual(self.stored_rect(), moved)

        for run in range(RESTARTS):
            with self.subTest(restart=run + 1), self.running("about:blank") as program:
                program.log.wait("ready")
                window = self.frame_window()
                self.wait_for_outer_rect(window, moved, program)
                self.close_by_window_manager(window, program)
                self.assertEqual(self.stored_rect(), moved)
