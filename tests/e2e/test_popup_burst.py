"""A click that asks for many new windows gets one, and that one loads."""

import harness

BURST = 200


class PopupBurstTest(harness.E2ETestCase):
    def test_one_click_opens_one_window_however_many_it_asks_for(self):
        burst = harness.html_page(
            "Burst",
            f"<button style='{harness.FULL_VIEW}' onclick=\"let opened = 0;"
            f" for (let i = 0; i < {BURST}; i++) {{"
            "   if (window.open('/popup-target.html?' + i)) opened++; }"
            " document.title = 'opened ' + opened;\">burst</button>",
        )
        self.server.pages["/burst.html"] = burst
        self.server.pages["/popup-target.html"] = harness.html_page("Popup target", "<h1>t</h1>")
        with self.running(self.server.url("/burst.html")) as program:
            program.log.wait("document-complete", page=1, url=self.server.url("/burst.html"))
            self.click_page_centre()
            # The title is set once every call has had its answer.
            program.log.wait("title-change", page=1, title="opened 1")
            opened = program.log.find("new-window", page=1)
            self.assertEqual(len(opened), 1, opened)
            self.assertEqual(len(program.log.find("popup-refused")), BURST - 1)
            new_page = opened[0]["new_page"]
            self.assertEqual(len(program.log.find("tab-added")), 2)
            program.log.wait("document-complete", page=new_page,
                             url=self.server.url("/popup-target.html?0"))
            program.log.wait("title-change", page=new_page, title="Popup target")
