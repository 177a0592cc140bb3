"""The main window as a person sees it: three band rows, the page, the status bar panes."""

import harness


def rect(text):
    return tuple(int(v) for v in text.split(","))


class WindowTest(harness.E2ETestCase):
    def test_bands_page_and_status_panes_are_laid_out_and_drawn(self):
        program = self.start_and_wait_ready()
        program.log.wait("title-change", page=1)
        self.x.wait_for_window_name(lambda name: name == "Tabrino 起始页 - Tabrino",
                                    watch=program.check_running)
        # A clean profile opens maximised: the last layout is the screen-sized one.
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]

        self.assertEqual(layout["rows"], 3)
        menu, animation, toolbar, address = (rect(b) for b in layout["bands"].split(";"))
        # The menu bar and the animated icon share the first row, the icon at its end.
        self.assertEqual(menu[1], animation[1])
        self.assertGreater(animation[0], menu[0] + menu[2] - animation[2] - 40)
        self.assertGreater(toolbar[1], menu[1])
        self.assertGreater(address[1], toolbar[1])
        page = rect(layout["page"])
        status = rect(layout["status"])
        self.assertGreaterEqual(page[1], address[1] + address[3])
        self.assertGreaterEqual(status[1], page[1] + page[3])

        panes = [rect(p) for p in layout["panes"].split(";")]
        self.assertEqual(len(panes), 3)
        self.assertEqual(layout["tab_pane_width"], 3 * rect(layout["window"])[2] // 5)
        tabs = rect(layout["tabs"])
        self.assertEqual(tabs[:3], panes[1][:3])
        self.assertEqual(layout["message"], "就绪")

        # Kept beside the test's logs for a person to look at.
        self.x.screenshot("main-window")
        for name, area in [("menu", menu), ("toolbar", toolbar), ("address", address),
                           ("page", page), ("message pane", panes[0]), ("tabs", tabs)]:
            with self.subTest(area=name):
                self.assertGreater(harness.colour_count(self.x.screenshot(name, area)), 4)
