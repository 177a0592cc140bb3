"""Source windows on the real engine: a closed one is gone, not kept hidden until exit."""

import harness
import test_commands as commands

OPENED = 3


class SourceWindowsTest(harness.E2ETestCase):
    def source_windows(self, program, visible_only):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible_only else [])
        found = self.x.run(argv + ["--pid", str(program.pid)], check=False)
        return [int(w) for w in found.split()
                if self.x.window_name(int(w)) == commands.SOURCE_TITLE]

    def test_closed_source_windows_are_destroyed(self):
        url = self.server.url("/a.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        frame = self.frame_window()
        band = commands.rect(layout["bands"].split(";")[2])
        page = commands.rect(layout["page"])
        self.x.run(["xdotool", "mousemove", str(page[0] + page[2] - 20),
                    str(page[1] + page[3] - 20)])
        runs = commands.drawn_column_runs(self.x.screenshot("toolbar", band))
        images = [(band[0] + x, band[1], w, band[3]) for x, w in runs if w >= 12]
        button = commands.centre(images[commands.TOOLBAR_BUTTONS.index("view source")])

        opened = []
        for _ in range(OPENED):
            self.x.run(["xdotool", "windowactivate", "--sync", str(frame)])
            self.x.run(["xdotool", "mousemove", str(button[0]), str(button[1]), "click", "1"])
            opened.append(harness.wait_for(
                lambda: [w for w in self.source_windows(program, True) if w not in opened],
                what="a new source window")[0])
        self.x.screenshot("sources")

        # Esc for the first, the window manager's close for the others.
        for index, window in enumerate(opened):
            self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
            self.x.run(["xdotool", "key", "--clearmodifiers",
                        "Escape" if index == 0 else "alt+F4"])
            harness.wait_for(lambda: window not in self.source_windows(program, False),
                             what="the closed source window to be destroyed")
        self.assertEqual(self.source_windows(program, False), [])
        self.assertEqual(self.x.windows(), [frame])
