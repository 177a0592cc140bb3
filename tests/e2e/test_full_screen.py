"""Full screen on the real window manager: F11 puts the window over the whole screen without
its bands and status bar, the pointer at the top edge brings the bands back, F11 or Esc ends it,
and the placement stored at a close is the window's own rectangle, never the screen's."""

import harness
import test_placement

SCREEN = (0, 0, 1280, 1024)
NORMAL = (30, 30, 610, 470)


class FullScreenTest(harness.E2ETestCase):
    profile_path = test_placement.PlacementTest.profile_path
    store_normal_show_state = test_placement.PlacementTest.store_normal_show_state
    stored_rect = test_placement.PlacementTest.stored_rect
    frame_extents = test_placement.PlacementTest.frame_extents
    outer_rect = test_placement.PlacementTest.outer_rect
    wait_for_outer_rect = test_placement.PlacementTest.wait_for_outer_rect
    close_by_window_manager = test_placement.PlacementTest.close_by_window_manager

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def wait_for_geometry(self, window, wanted, program):
        def placed():
            program.check_running()
            return self.x.window_geometry(window) == wanted
        harness.wait_for(placed, what=f"the window's client area at {wanted}")

    def wait_for_page(self, program, wanted):
        """The page laid out over the wanted screen rectangle, with no status bar."""
        text = ",".join(str(v) for v in wanted)
        return program.log.wait("layout", page=text, status="0,0,0,0")

    def switch(self, program, key, on, bands, status):
        last = program.log.find("full-screen")
        self.keys(key)
        return program.log.wait("full-screen", after=last[-1] if last else None,
                                on=on, bands=bands, status=status)

    def test_f11_covers_the_screen_without_bars_and_the_placement_stays_the_windows(self):
        self.store_normal_show_state()
        self.server.pages["/a.html"] = harness.html_page("Page A", "<h1>A</h1>")
        with self.running(self.server.url("/a.html")) as program:
            program.log.wait("document-complete", page=1, url=self.server.url("/a.html"))
            window = self.frame_window()
            self.wait_for_outer_rect(window, NORMAL, program)
            inner = self.x.window_geometry(window)
            self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
            self.x.run(["xdotool", "mousemove", "640", "600"])

            self.switch(program, "F11", on=1, bands=0, status=0)
            self.wait_for_geometry(window, SCREEN, program)
            self.wait_for_page(program, SCREEN)
            self.x.screenshot("full-screen")
            # The pointer at the top edge brings the bands over the page, and leaving them
            # takes them away.
            shown = program.log.find("full-screen")[-1]
            self.x.run(["xdotool", "mousemove", "640", "0"])
            shown = program.log.wait("full-screen", after=shown, on=1, bands=1)
            self.x.screenshot("full-screen-bands")
            self.x.run(["xdotool", "mousemove", "640", "600"])
            program.log.wait("full-screen", after=shown, on=1, bands=0)

            self.switch(program, "F11", on=0, bands=1, status=1)
            self.wait_for_geometry(window, inner, program)
            self.switch(program, "F11", on=1, bands=0, status=0)
            self.wait_for_geometry(window, SCREEN, program)
            self.switch(program, "Escape", on=0, bands=1, status=1)
            self.wait_for_geometry(window, inner, program)

            # Closed while over the whole screen, the window keeps its own rectangle.
            self.switch(program, "F11", on=1, bands=0, status=0)
            self.wait_for_geometry(window, SCREEN, program)
            self.close_by_window_manager(window, program)
        self.assertEqual(self.stored_rect(), NORMAL)

    def test_a_pages_own_full_screen_request_uses_the_same_mode(self):
        self.store_normal_show_state()
        self.server.pages["/video.html"] = harness.html_page(
            "full:0",
            f"<button style='{harness.FULL_VIEW}'"
            " onclick='document.documentElement.requestFullscreen()'>full</button>",
            "<script>document.addEventListener('fullscreenchange', () => {"
            " document.title = 'full:' + (document.fullscreenElement ? 1 : 0); });</script>")
        url = self.server.url("/video.html")
        with self.running(url) as program:
            program.log.wait("document-complete", page=1, url=url)
            window = self.frame_window()
            self.wait_for_outer_rect(window, NORMAL, program)
            inner = self.x.window_geometry(window)
            self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
            _, _, width, height = inner
            self.x.click(window, width // 2, height // 2)
            program.log.wait("full-screen", on=1, page=1, bands=0, status=0)
            program.log.wait("title-change", page=1, title="full:1")
            self.wait_for_geometry(window, SCREEN, program)
            self.wait_for_page(program, SCREEN)
            self.x.screenshot("page-full-screen")
            # The page hears Esc and ends it; the window follows.
            self.keys("Escape")
            program.log.wait("title-change", page=1, title="full:0")
            program.log.wait("full-screen", on=0, bands=1, status=1)
            self.wait_for_geometry(window, inner, program)
            self.close_by_window_manager(window, program)
        self.assertEqual(self.stored_rect(), NORMAL)
