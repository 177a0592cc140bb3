"""A page never sends a form's data again without asking: a reload of the result, the result
reopened after closing it, and the result restored after a crash each ask first, and sending
goes ahead only on "重新发送"."""

import harness

FORM = ("<form method='post' action='/posted.html'><input type='hidden' name='order' value='7'>"
        f"<button type='submit' style='{harness.FULL_VIEW}'>send</button></form>")
TITLE = "重新发送表单"
TEXT = "此网页需要再次发送您之前提交的数据。重新发送会重复之前的操作（例如付款或提交订单）。要重新发送吗？"
# Keys from the dialog's default button, 取消, to each answer.
CANCEL = "Return"
RESEND = "Tab Return"


class ResendTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages["/form.html"] = harness.html_page("Form", FORM)
        self.server.pages["/posted.html"] = harness.html_page("Posted", "<h1>Posted</h1>")
        self.form = self.server.url("/form.html")
        self.posted = self.server.url("/posted.html")

    def keys(self, *keys):
        window = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def posts(self):
        return [r for r in self.server.requests("/posted.html") if r.method == "POST"]

    def submit(self):
        """A window whose only page shows the result of one submission of the form."""
        program = self.start_and_wait_ready(self.form)
        program.log.wait("document-complete", page=1, url=self.form)
        self.click_page_centre()
        program.log.wait("document-complete", page=1, url=self.posted)
        self.x.wait_for_window_name(lambda name: name == "Posted - Tabrino",
                                    watch=program.check_running)
        self.assertEqual([r.body for r in self.posts()], [b"order=7"])
        # The user's own submission is never asked about.
        self.assertEqual(program.log.find("resubmit-question"), [])
        return program

    def dialogs(self, program):
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split() if self.x.window_name(int(w)) == TITLE]

    def answer(self, program, keys, answer, screenshot=None):
        """Waits for the next question and answers it with keys until the program has heard."""
        asked = len(program.log.find("resubmit-answer"))
        question = program.log.wait("resubmit-question",
                                    after=program.log.find("resubmit-answer")[-1]
                                    if asked else None)
        self.assertEqual((question["title"], question["text"]), (TITLE, TEXT))

        def answered():
            heard = program.log.find("resubmit-answer")[asked:]
            if heard:
                return heard
            for dialog in self.dialogs(program):
                self.x.run(["xdotool", "windowactivate", "--sync", str(dialog)], check=False)
                if screenshot:
                    self.x.screenshot(screenshot)
                self.x.run(["xdotool", "key", "--clearmodifiers", *keys.split()], check=False)
            return None
        heard = harness.wait_for(answered, what=f"the answer {answer}", interval=1.0)
        self.assertEqual(heard[0]["answer"], answer)
        return heard[0]

    def test_reload_asks_and_sends_again_only_when_told(self):
        program = self.submit()
        shown = program.log.find("document-complete")[-1]
        self.keys("F5")
        self.answer(program, CANCEL, "cancel", screenshot="resend-question")
        # Cancelled: nothing sent, nothing loaded, the result still shown.
        self.assertEqual(len(self.posts()), 1)
        self.assertEqual(program.log.find("before-navigate", after=shown), [])
        self.x.wait_for_window_name(lambda name: name == "Posted - Tabrino",
                                    watch=program.check_running)

        self.keys("F5")
        self.answer(program, RESEND, "resend")
        program.log.wait("document-complete", page=1, url=self.posted, after=shown)
        self.assertEqual([r.body for r in self.posts()], [b"order=7", b"order=7"])

    def test_step_forward_to_the_result_asks(self):
        program = self.submit()
        self.click_page_centre()
        shown = program.log.find("document-complete")[-1]
        self.keys("alt+Left")
        program.log.wait("document-complete", page=1, url=self.form, after=shown)
        self.x.wait_for_window_name(lambda name: name == "Form - Tabrino",
                                    watch=program.check_running)
        shown = program.log.find("document-complete")[-1]
        self.keys("alt+Right")
        self.answer(program, CANCEL, "cancel")
        # The form stays; the step is not taken.
        self.assertEqual(program.log.find("before-navigate", after=shown), [])
        self.assertEqual(len(self.posts()), 1)
        self.assertEqual(self.x.window_name(self.frame_window()), "Form - Tabrino")

    def test_reopened_result_asks_and_cancel_sends_nothing(self):
        program = self.submit()
        # The only page: a blank one takes its place.
        self.keys("ctrl+w")
        program.log.wait("page-created", page=2)
        self.keys("ctrl+shift+t")
        restored = program.log.wait("page-restored", page=3)
        self.assertEqual((restored["url"], restored["history"]), (self.posted, "kept"))
        self.answer(program, CANCEL, "cancel")
        # The page stands at the result's address and says why it shows nothing.
        program.log.wait("address-text", page=3, url=self.posted)
        self.x.wait_for_window_name(lambda name: name == "未重新发送表单 - Tabrino",
                                    watch=program.check_running)
        self.assertEqual(len(self.posts()), 1)

    def test_restored_result_asks_and_cancel_sends_nothing(self):
        first = self.submit()
        # Written once the result was shown: the file holds the result's entry.
        first.log.wait("session-written", pages=1,
                       after=first.log.find("document-complete", url=self.posted)[-1])
        first.popen.kill()
        first.popen.wait(harness.DEFAULT_TIMEOUT)
        self.finish(first)

        second = self.start_and_wait_ready()
        second.log.wait("session-offer", pages=1)
        second.log.wait("document-complete", page=1)

        def accepted():
            # Where the offer last said its button is: the window may still be being sized.
            offer = second.log.find("session-offer", pages=1)[-1]
            x, y, w, h = (int(v) for v in offer["restore"].split(","))
            self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
            try:
                return second.log.wait("session-answer", timeout=2, answer="restore")
            except harness.WaitTimeout:
                return None
        harness.wait_for(accepted, what="the restore offer to take the click")
        self.answer(second, CANCEL, "cancel")
        self.x.wait_for_window_name(lambda name: name == "未重新发送表单 - Tabrino",
                                    watch=second.check_running)
        self.assertEqual(len(self.posts()), 1)
