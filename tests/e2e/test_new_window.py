"""Links and scripts that ask for a new window get a new page, and the opener keeps its link
to it."""

import harness


class NewWindowTest(harness.E2ETestCase):
    CASES = [
        # (opener page, page the new window loads, its title, the opener's title afterwards:
        # the popup posts a message to window.opener, which the opener shows as its title;
        # target=_blank implies no opener)
        ("/blank.html", "/blank-target.html", "Blank target", None),
        ("/opener.html", "/popup.html", "Popup", harness.POPUP_MESSAGE),
    ]

    def test_new_window_requests_open_a_page_that_keeps_its_opener(self):
        for opener, target, target_title, opener_title in self.CASES:
            with self.subTest(opener=opener):
                with self.running(self.server.url(opener)) as program:
                    program.log.wait("document-complete", page=1, url=self.server.url(opener))
                    self.click_page_centre()
                    new_page = program.log.wait("new-window", page=1)["new_page"]
                    self.assertNotEqual(new_page, 1)
                    self.assertTrue(program.log.find("page-created", page=new_page))
                    self.server.wait_for_request(target)
                    program.log.wait("document-complete", page=new_page,
                                     url=self.server.url(target))
                    program.log.wait("title-change", page=new_page, title=target_title)
                    if opener_title:
                        program.log.wait("title-change", page=1, title=opener_title)
