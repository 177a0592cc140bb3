"""The history on the real engine: visited pages are kept in the user's history file and offered
again while the user types, Tab moves into the offered addresses, the drop-down arrow lists the
typed ones, and the history window lists, searches, deletes and opens them."""

import os
import socket
import sqlite3

import harness


def rect(text):
    return tuple(int(v) for v in text.split(","))


# Three pages, each visited in turn; the second's title holds Chinese words to search for.
PAGES = {
    "/one.html": harness.html_page("First page"),
    "/two.html": harness.html_page("新闻中心 Two"),
    "/three.html": harness.html_page("Third page"),
}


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
    def setUp(self):
        super().setUp()
        self.server.pages.update(PAGES)

    def visit_three(self):
        """The program that visited one, two and three, the last two typed into the address box;
        the window active, the address box's rectangle known."""
        urls = [self.server.url(path) for path in PAGES]
        program = self.start_and_wait_ready(urls[0])
        program.log.wait("document-complete", page=1, url=urls[0])
        layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        self.frame = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame)])
        self.box = rect(layout["bands"].split(";")[3])
        for url, title in zip(urls[1:], ["新闻中心 Two", "Third page"]):
            self.keys("ctrl+l")
            self.type_text(url)
            self.keys("Return")
            program.log.wait("title-change", page=1, title=title)
        harness.wait_for(lambda: set(urls) <= self.history_urls(), what="the pages in the file")
        return program, urls

    def rows(self, program, after=None, **fields):
        shown = program.log.wait("history-rows", after=after, **fields)
        return shown, [row.split("\t") for row in shown["rows"].split("\n")] if shown["rows"] else []

    def test_lists_newest_first_filters_deletes_and_opens(self):
        program, (one, two, three) = self.visit_three()
        self.keys("ctrl+h")
        shown, rows = self.rows(program)
        self.assertEqual(rows, [["# 今天"], ["Third page", three], ["新闻中心 Two", two],
                                ["First page", one]])
        window = harness.wait_for(lambda: self.popups(program, self.frame),
                                  what="the history window")[0]
        self.assertEqual(self.x.window_name(window), "历史记录")
        self.x.screenshot("history-window")

        # The search field has the keyboard: a Chinese word of a title finds its page.
        self.type_text("新闻")
        shown, rows = self.rows(program, after=shown, search="新闻")
        self.assertEqual(rows, [["# 今天"], ["新闻中心 Two", two]])
        self.x.screenshot("history-search")

        # Down into the list, on the page found; Delete takes it out of the file and the
        # address box's suggestions.
        self.keys("Down", "Delete")
        program.log.wait("history-removed", count=1, after=shown)
        shown, rows = self.rows(program, after=shown)
        self.assertEqual(rows, [])
        harness.wait_for(lambda: two not in self.history_urls(), what="the page out of the file")
        self.assertEqual(self.history_urls(), {one, three})

        # Back in the search field, everything again; Enter opens the oldest in the window's page.
        self.keys("ctrl+f", "BackSpace")
        shown, rows = self.rows(program, after=shown, search="")
        self.assertEqual(rows, [["# 今天"], ["Third page", three], ["First page", one]])
        loaded = program.log.find("document-complete")[-1]
        self.keys("Down", "Down", "Return")
        program.log.wait("document-complete", page=1, url=one, after=loaded)

        # Ctrl+Enter opens a page behind the one in front.
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.keys("Up", "ctrl+Return")
        program.log.wait("document-complete", page=2, url=three, after=loaded)
        self.assertEqual(program.log.find("page-activated")[-1]["page"], 1)

        # The address box no longer suggests the deleted page.
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.frame)])
        self.keys("ctrl+l")
        prefix = f"127.0.0.1:{self.server.port}/t"
        self.type_text(prefix)
        suggested = program.log.wait("address-suggestions", typed=prefix)
        self.assertEqual(suggested["urls"].split("\n"), [three])

    def test_the_drop_down_arrow_lists_typed_addresses_and_loads_the_one_chosen(self):
        program, (one, two, three) = self.visit_three()
        x, y, w, h = self.box
        # The arrow is the box's right end.
        self.x.run(["xdotool", "mousemove", str(x + w - h // 2), str(y + h // 2), "click", "1"])
        listed = program.log.wait("address-list")
        # Only what was typed, newest first: the first page came from the command line.
        self.assertEqual(listed["items"].split("\n"), [three, two])
        self.x.screenshot("address-list")
        loaded = program.log.find("document-complete")[-1]
        self.keys("Down", "Return")
        program.log.wait("document-complete", page=1, url=two, after=loaded)
