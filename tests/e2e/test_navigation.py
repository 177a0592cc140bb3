"""What one page reports while it loads: every frame's navigation, and a document that is
complete only when all of it has arrived."""

import harness
import test_commands as commands


@commands.drives_the_window("click_address_box", "enter_address")
class NavigationEventsTest(harness.E2ETestCase):
    def test_inner_frames_navigate_but_only_the_page_names_the_tab(self):
        url = self.server.url("/frames.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        for inner in ("/a.html", "/b.html"):
            self.server.wait_for_request(inner)
            program.log.wait("before-navigate", page=1, url=self.server.url(inner))
        program.log.wait("title-change", page=1, title="Frames")
        titles = {e["title"] for e in program.log.find("title-change", page=1)}
        self.assertFalse(titles & {"Page A", "Page B"}, "an inner frame renamed the tab")

    def test_a_held_page_is_navigated_but_not_complete_until_it_arrives(self):
        url = self.server.url("/slow.html")
        program = self.start_and_wait_ready(url)
        self.server.wait_for_request("/slow.html")
        program.log.wait("navigate-complete", page=1, url=url)
        self.assertEqual(program.log.find("document-complete", page=1, url=url), [])
        # The frame follows the load while the page is still arriving.
        self.x.wait_for_window_name(
            lambda name: name in (f"{url} - Tabrino", "Slow page - Tabrino"),
            watch=program.check_running)
        self.server.release_held()
        program.log.wait("document-complete", page=1, url=url)
        program.log.wait("title-change", page=1, title="Slow page")

    def test_a_document_a_typed_address_cuts_short_is_not_complete(self):
        self.server.pages["/slow-too.html"] = harness.slow_page("Slow too")
        url, typed = self.server.url("/slow.html"), self.server.url("/slow-too.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("navigate-complete", page=1, url=url)
        self.layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if commands.rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        self.activate(self.frame_window())
        # The held page goes for the typed address, itself held once it has begun.
        self.enter_address(typed)
        program.log.wait("navigate-complete", page=1, url=typed)
        self.assertEqual(program.log.find("document-complete", page=1), [],
                         "a document that is not whole was reported complete")
        self.server.release_held()
        program.log.wait("title-change", page=1, title="Slow too")
        program.log.wait("document-complete", page=1, url=typed)
        self.assertEqual([e["url"] for e in program.log.find("document-complete", page=1)],
                         [typed])
