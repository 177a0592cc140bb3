"""Tab texts on the real engine: every document names its tab, an untitled one by its address."""

import harness

PAGES = {
    "/titled.html": harness.html_page(
        "Titled", f"<a href='/plain.html' style='{harness.FULL_VIEW}'>on</a>"),
    "/plain.html": harness.Page(b"<!DOCTYPE html><html><body><p>no title here</p></body></html>"),
}


def rect(text):
    return tuple(int(v) for v in text.split(","))


class TitlesTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update(PAGES)

    def test_untitled_page_after_a_titled_one_renames_the_tab_with_its_address(self):
        titled, plain = self.server.url("/titled.html"), self.server.url("/plain.html")
        program = self.start_and_wait_ready(titled)
        program.log.wait("tab-text", page=1, text="Titled")
        self.x.wait_for_window_name(lambda name: name == "Titled - Tabrino",
                                    watch=program.check_running)

        self.click_page_centre()
        program.log.wait("tab-text", page=1, text=plain)
        self.x.wait_for_window_name(lambda name: name == f"{plain} - Tabrino",
                                    watch=program.check_running)
        self.assertEqual([e["text"] for e in program.log.find("tab-text", page=1)][-1], plain)
        layout = program.log.find("layout")[-1]
        self.x.screenshot("tab", rect(layout["tabs"]))
