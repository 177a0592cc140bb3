"""The address box's history on the real engine: visited pages are kept in the user's history
file and offered again while the user types, and Tab moves into the offered addresses."""

import os
import socket
import sqlite3

import harness


def rect(text):
    return tuple(int(v) for v in text.split(","))


class HistoryTest(harness.E2ETestCase):
    def history_rows(self):
        """The history file's addresses and their titles."""
        path = os.path.join(self.x.env["XDG_DATA_HOME"], "Zentrop", "Tabrino", "history.sqlite")
        if not os.path.exists(path):
            return {}
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return dict(db.execute("SELECT url, title FROM urls"))

    def history_urls(self):
        return set(self.history_rows())

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type_text(self, text):
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "20", text])

    def popups(self, program, frame):
        """The program's other windows on the screen: the suggestion popup while it shows."""
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split() if int(w) != frame]

    def test_typed_prefix_offers_both_visited_pages_and_tab_picks_one(self):
        url_a, url_b = self.server.url("/a.html"), self.server.url("/b.html")
        program = self.start_and_wait_ready(url_a)
        program.log.wait("document-complete", page=1, url=url_a)
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        frame = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(frame)])
        x, y, w, h = rect(layout["bands"].split(";")[3])
        box = (x + w // 4, y + h // 2)

        def enter(text):
            self.x.run(["xdotool", "mousemove", str(box[0]), str(box[1]), "click", "1"])
            self.keys("End", "shift+Home")
            self.type_text(text)

        enter(url_b)
        self.keys("Return")
        program.log.wait("document-complete", page=1, url=url_b)
        harness.wait_for(lambda: {url_a, url_b} <= self.history_urls(),
                         what="both pages in the history file")

        prefix = f"127.0.0.1:{self.server.port}/"
        rows_before = len(program.log.find("suggestion-row", by="update"))
        # Tab follows the typing at once, before the toolkit's update of the list that comes
        # a moment after the last change of the text.
        self.x.run(["xdotool", "mousemove", str(box[0]), str(box[1]), "click", "1"])
        self.keys("End", "shift+Home")
        names = {".": "period", ":": "colon", "/": "slash"}
        self.keys("--delay", "20", *(names.get(c, c) for c in prefix), "Tab")
        popup = harness.wait_for(lambda: self.popups(program, frame),
                                 what="the suggestion popup")[0]
        update = harness.wait_for(
            lambda: program.log.find("suggestion-row", by="update")[rows_before:],
            what="the list's update after the Tab")[-1]
        self.assertEqual(update["row"], 0, "the update let go of the row Tab moved to")
        self.x.screenshot("suggestions")
        _, popup_top, _, _ = self.x.window_geometry(popup)
        self.assertGreaterEqual(popup_top, y + h // 2, "the popup hangs below the address box")

        done_before = len(program.log.find("document-complete"))
        self.keys("Return")
        picked = harness.wait_for(
            lambda: program.log.find("document-complete")[done_before:],
            what="the picked suggestion to load")[0]
        # Without the move into the list, Enter would load the prefix itself; the typed
        # address comes before the one only visited.
        self.assertEqual(picked["url"], url_b)
        harness.wait_for(lambda: not self.popups(program, frame), what="the popup to close")

    def test_a_page_that_could_not_be_shown_is_no_visit(self):
        # A port nobody listens on: the engine shows our page saying the load failed.
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            gone = f"http://127.0.0.1:{closed.getsockname()[1]}/gone.html"
        url_a, url_b = self.server.url("/a.html"), self.server.url("/b.html")
        program = self.start_and_wait_ready(url_a)
        program.log.wait("document-complete", page=1, url=url_a)
        frame = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(frame)])
        def enter(url):
            self.keys("ctrl+l")
            self.type_text(url)
            self.keys("Return")
        enter(gone)
        program.log.wait("title-change", page=1, title="无法显示此网页")
        enter(url_b)
        program.log.wait("document-complete", page=1, url=url_b)
        harness.wait_for(lambda: self.history_rows().get(url_b) == "Page B",
                         what="the next page in the history file")
        self.assertNotIn(gone, self.history_rows())
