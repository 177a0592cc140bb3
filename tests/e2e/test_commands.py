"""The frame's commands on real pages, reached as a person reaches them: the toolbar's
buttons, the address box, the text-size drop-down and the keys, judged by what the screen,
the clipboard and the pages themselves show."""

import html
import subprocess

import harness

SOURCE_TITLE = "HTML源文件"
FIND_TITLE = "查找"
# Left to right; the two drop-down buttons draw an arrow each after their image.
TOOLBAR_BUTTONS = ("back", "forward", "stop", "refresh", "home", "search", "view source",
                   "print", "text size", "favourites")
# "最大(&G)", "较大(&L)", "中(&M)", "较小(&S)", "最小(&A)", top to bottom.
TEXT_SIZE_ROWS = 5
MEDIUM_ROW = 2

WORDS = "Tabrino 复制测试 line one"
SECOND_LINE = "第二行 second line"
NEEDLE = "zebra"
NOTHING_SELECTED = "Nothing selected"

# The page's selection, reported in its title, tells where a select-all or a search went.
REPORT_SELECTION = (
    "<script>document.addEventListener('selectionchange', () => {"
    " const text = String(window.getSelection());"
    f" document.title = text ? 'selected:' + text : {NOTHING_SELECTED!r}; }});</script>")
# Black text on white, its laid-out width in the title. The engine gives no resize
# notification for a change of text size, so the page looks at every frame.
REPORT_WIDTH = (
    "<style>body{margin:20px;background:#fff}"
    "#w{font:bold 30px sans-serif;color:#000}</style>"
    "<script>addEventListener('DOMContentLoaded', () => {"
    " const w = document.getElementById('w');"
    " const report = () => { const title = 'width:' + w.offsetWidth;"
    " if (document.title !== title) document.title = title; requestAnimationFrame(report); };"
    " report(); });</script>")

PAGES = {
    "/copy.html": harness.html_page(
        NOTHING_SELECTED, f"<p>{html.escape(WORDS)}</p><p>{SECOND_LINE}</p>", REPORT_SELECTION),
    "/find.html": harness.html_page(
        NOTHING_SELECTED,
        f"<p style='font-size:40px;color:#000'>Look for the {NEEDLE} among the horses.</p>",
        REPORT_SELECTION),
    "/size.html": harness.html_page("width:0", "<span id='w'>Grow</span>", REPORT_WIDTH),
}


def rect(text):
    return tuple(int(v) for v in text.split(","))


def centre(area):
    x, y, w, h = area
    return x + w // 2, y + h // 2


def magick(*argv):
    return subprocess.run(argv, capture_output=True, check=True,
                          timeout=harness.DEFAULT_TIMEOUT).stdout.decode()


def grey_rows(png):
    """The image as rows of grey levels 0-255."""
    width, height = (int(v) for v in magick("identify", "-format", "%w %h", png).split())
    raw = subprocess.run(["convert", png, "-colorspace", "gray", "-depth", "8", "gray:-"],
                         capture_output=True, check=True, timeout=harness.DEFAULT_TIMEOUT).stdout
    return [raw[y * width:(y + 1) * width] for y in range(height)]


def drawn_column_runs(png, tolerance=24):
    """(start, width) of each run of columns that hold anything besides the background,
    which is what most columns of a row show."""
    rows = grey_rows(png)
    width = len(rows[0])
    backgrounds = [sorted(row)[width // 2] for row in rows]
    drawn = [any(abs(row[x] - background) > tolerance for row, background in zip(rows, backgrounds))
             for x in range(width)]
    runs, start = [], None
    for x, marked in enumerate(drawn + [False]):
        if marked and start is None:
            start = x
        elif not marked and start is not None:
            runs.append((start, x - start))
            start = None
    return runs


def wait_until(measure, accept, what):
    """Measures until the value is accepted, and returns that value."""
    def accepted():
        value = measure()
        return (value,) if accept(value) else None
    return harness.wait_for(accepted, what=what, interval=0.1)[0]


def darkest(png):
    """The darkest grey level of an image, 0 (black) to 1 (white)."""
    return float(magick("convert", png, "-colorspace", "gray", "-format", "%[fx:minima]",
                        "info:"))


def dark_width(png):
    """How wide the dark drawing on a light image is; 0 when there is none."""
    box = magick("convert", png, "-colorspace", "gray", "-threshold", "50%", "-format", "%@",
                 "info:")
    return int(box.split("x")[0])


def largest_tint(png):
    """How many pixels the most frequent colour shows that is neither near white nor near
    black: a marked stretch of text shows as a block of one such colour."""
    counts = []
    for line in magick("convert", png, "-format", "%c", "histogram:info:").splitlines():
        count, _, colour = line.partition(":")
        channels = [int(v) for v in colour.split("(")[1].split(")")[0].split(",")[:3]]
        if (40 < min(channels) and max(channels) < 235) or max(channels) - min(channels) > 40:
            counts.append(int(count))
    return max(counts, default=0)


class CommandsTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.pages.update(PAGES)

    # --- the window as the screen shows it -------------------------------------------------

    def open_on(self, path):
        """The program on one served page, its window maximised and active, the toolbar's
        buttons found on the screen."""
        url = self.server.url(path)
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        self.layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        self.window = self.frame_window()
        self.activate(self.window)
        self.buttons = self.find_buttons()
        return program

    def band(self, index):
        return rect(self.layout["bands"].split(";")[index])

    def page_area(self):
        return rect(self.layout["page"])

    def activate(self, window):
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])

    def rest_pointer(self):
        """Leaves the pointer in a corner of the page, so no button is drawn hot."""
        x, y, w, h = self.page_area()
        self.x.run(["xdotool", "mousemove", str(x + w - 20), str(y + h - 20)])

    def click_at(self, point):
        self.x.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"])

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type_text(self, text):
        self.x.run(["xdotool", "type", "--clearmodifiers", "--delay", "10", text])

    def find_buttons(self):
        """The toolbar's buttons by the columns the screen draws in its band: the images are
        wide runs, the drop-down arrows narrow ones, the separators lines."""
        self.rest_pointer()
        band = self.band(2)
        runs = drawn_column_runs(self.x.screenshot("toolbar", band))
        images = [(band[0] + x, band[1], w, band[3]) for x, w in runs if w >= 12]
        arrows = [(band[0] + x, band[1], w, band[3]) for x, w in runs if 3 <= w < 12]
        self.assertEqual((len(images), len(arrows)), (len(TOOLBAR_BUTTONS), 2),
                         f"the toolbar draws these column runs: {runs}")
        buttons = dict(zip(TOOLBAR_BUTTONS, images))
        buttons["text size arrow"], buttons["favourites arrow"] = arrows
        return buttons

    def press(self, button):
        self.click_at(centre(self.buttons[button]))
        self.rest_pointer()

    def looks_enabled(self, button):
        # A disabled button's image is drawn faded: nothing in it is darker than light grey.
        return darkest(self.x.screenshot(button, self.buttons[button])) < 0.6

    def wait_for_looks(self, button, enabled):
        harness.wait_for(lambda: self.looks_enabled(button) == enabled,
                         what=f"the {button} button to look {'en' if enabled else 'dis'}abled")

    # --- the address box and the clipboard -------------------------------------------------

    def click_address_box(self):
        x, y, w, h = self.band(3)
        self.click_at((x + w // 4, y + h // 2))

    def enter_address(self, text):
        self.click_address_box()
        self.keys("End", "shift+Home")
        self.type_text(text)
        self.keys("Return")

    def read_clipboard(self, target):
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                              env=self.x.env, capture_output=True,
                              timeout=harness.DEFAULT_TIMEOUT)
        return done.stdout.decode() if done.returncode == 0 else None

    def clipboard(self):
        """The clipboard's text, or None while nobody offers text. An owner that offers
        text but hands over none holds an empty text."""
        text = self.read_clipboard("UTF8_STRING")
        if text is None and "UTF8_STRING" in (self.read_clipboard("TARGETS") or "").split():
            return ""
        return text

    def copy_until(self, copy, wanted, what):
        """Copies once and waits until the clipboard holds what is wanted (the engine's copy
        may still be on its way), and returns it."""
        copy()
        return wait_until(self.clipboard, lambda text: text is not None and wanted(text), what)

    def address_text(self):
        self.click_address_box()
        self.keys("End", "shift+Home", "ctrl+c")
        return self.clipboard()

    # --- other windows of the program ------------------------------------------------------

    def windows_of(self, program):
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split()]

    def windows_named(self, program, name):
        # xdotool's own name search misses titles beyond Latin-1, so names are compared here.
        return [w for w in self.windows_of(program) if self.x.window_name(w) == name]

    def wait_for_new_window(self, program, name, known=()):
        return harness.wait_for(
            lambda: [w for w in self.windows_named(program, name) if w not in known],
            what=f"a new {name} window")[0]

    # --- the tests -------------------------------------------------------------------------

    def test_address_box_and_history_buttons_move_the_one_page(self):
        program = self.open_on("/a.html")
        url_a, url_b = self.server.url("/a.html"), self.server.url("/b.html")
        self.assertEqual((self.looks_enabled("back"), self.looks_enabled("forward")),
                         (False, False))

        # Typed without its scheme, so only the page's own report can put the full URL there.
        self.enter_address(f"127.0.0.1:{self.server.port}/b.html")
        at_b = program.log.wait("document-complete", page=1, url=url_b)
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])
        harness.wait_for(lambda: self.address_text() == url_b, what="the box to show B's URL")
        self.wait_for_looks("back", True)
        self.assertFalse(self.looks_enabled("forward"))

        self.press("back")
        at_a = program.log.wait("document-complete", page=1, url=url_a, after=at_b)
        self.x.wait_for_window_name(lambda name: name == "Page A - Tabrino",
                                    watch=program.check_running)
        self.wait_for_looks("forward", True)
        self.wait_for_looks("back", False)
        harness.wait_for(lambda: self.address_text() == url_a, what="the box to show A's URL")

        self.press("forward")
        program.log.wait("document-complete", page=1, url=url_b, after=at_a)
        self.wait_for_looks("back", True)
        self.wait_for_looks("forward", False)
        self.x.screenshot("back-and-forward")
        self.assertEqual(len(program.log.find("page-created")), 1)
        self.assertEqual(len(self.x.windows()), 1)

    def open_text_size_menu(self, program):
        """Opens the drop-down from the text-size button's arrow; its window on the screen."""
        shown = set(self.windows_of(program))
        self.click_at(centre(self.buttons["text size arrow"]))
        menu = harness.wait_for(
            lambda: [w for w in self.windows_of(program)
                     if w not in shown and self.x.window_geometry(w)[3] > 20 * TEXT_SIZE_ROWS],
            what="the text-size menu")[0]
        return self.x.window_geometry(menu)

    def marked_row(self, menu):
        """The row of the menu whose radio mark is filled: the one with the most dark pixels
        at its left, where the marks are drawn."""
        x, y, _, height = menu
        rows = grey_rows(self.x.screenshot("text-size-menu", (x, y, 30, height)))
        dark = [0] * TEXT_SIZE_ROWS
        for top, row in enumerate(rows):
            dark[top * TEXT_SIZE_ROWS // height] += sum(level < 90 for level in row)
        return dark.index(max(dark))

    def test_text_size_menu_changes_the_rendered_text_and_marks_the_level(self):
        program = self.open_on("/size.html")

        def width_after(event):
            title = program.log.wait("title-change", page=1, after=event,
                                     title=lambda t: t.startswith("width:") and t != "width:0")
            return title, int(title["title"].split(":")[1])

        def drawn_width(name):
            return dark_width(self.x.screenshot(name, self.page_area()))

        reported, medium_width = width_after(None)
        medium_drawn = wait_until(lambda: drawn_width("medium"), bool, "the text to be drawn")
        cases = [
            # (mnemonic of the item chosen, its row, least and most size against medium)
            ("g", 0, 1.3, 1.7),
            ("a", 4, 0.6, 0.85),
        ]
        marked = MEDIUM_ROW
        for key, row, least, most in cases:
            with self.subTest(row=row):
                self.assertEqual(self.marked_row(self.open_text_size_menu(program)), marked)
                self.keys(key)
                self.rest_pointer()
                reported, width = width_after(reported)
                self.assertTrue(least < width / medium_width < most,
                                f"laid out {width} px wide, {medium_width} px at medium")
                wait_until(lambda: drawn_width(f"row-{row}") / medium_drawn,
                           lambda ratio: least < ratio < most, "the drawn text to follow")
                self.assertEqual(self.marked_row(self.open_text_size_menu(program)), row)
                self.keys("Escape")
                marked = row

    def test_find_dialog_marks_the_word_in_the_page(self):
        program = self.open_on("/find.html")
        # The key goes to the frame, not to the page that has the focus.
        self.click_at(centre(self.page_area()))
        before = largest_tint(self.x.screenshot("before-find", self.page_area()))
        self.keys("ctrl+f")
        dialog = self.wait_for_new_window(program, FIND_TITLE)
        self.activate(dialog)
        self.type_text(NEEDLE)
        self.keys("Return")
        program.log.wait("title-change", page=1, title=f"selected:{NEEDLE}")
        wait_until(lambda: largest_tint(self.x.screenshot("found", self.page_area())),
                   lambda tint: tint > 4 * max(before, 200), "the word to be marked on screen")
        self.assertEqual(self.windows_named(program, FIND_TITLE), [dialog])

    def test_select_all_and_copy_put_the_page_text_on_the_clipboard(self):
        program = self.open_on("/copy.html")

        def whole_page(title):
            return title.startswith("selected:") and WORDS in title and SECOND_LINE in title

        # In the address box the select-all still goes to the page, while copy takes the
        # box's own selection, which is empty.
        self.click_address_box()
        self.keys("ctrl+a")
        selected = program.log.wait("title-change", page=1, title=whole_page)
        self.assertEqual(self.copy_until(lambda: self.keys("ctrl+c"), lambda t: True,
                                         "the box's empty selection"), "")

        self.click_at(centre(self.page_area()))
        cleared = program.log.wait("title-change", page=1, title=NOTHING_SELECTED, after=selected)
        self.keys("ctrl+a")
        program.log.wait("title-change", page=1, title=whole_page, after=cleared)
        text = self.copy_until(lambda: self.keys("ctrl+c"), lambda t: WORDS in t,
                               "the page's text on the clipboard")
        self.assertEqual([line for line in text.splitlines() if line], [WORDS, SECOND_LINE])

    def source_text(self, window):
        """The text of a source window, through its own select-all and copy."""
        before = self.clipboard()

        def copy():
            self.activate(window)
            self.keys("ctrl+a", "ctrl+c")
        return self.copy_until(copy, lambda text: text and text != before,
                               "the source window's text on the clipboard")

    def test_view_source_opens_a_window_per_use_with_the_served_html(self):
        program = self.open_on("/copy.html")
        cases = [
            # (page, the served HTML as text)
            ("/copy.html", PAGES["/copy.html"].body.decode("utf-8")),
            ("/gbk.html", harness.standard_pages()["/gbk.html"].body.decode("gbk")),
        ]
        opened = []
        for path, _ in cases:
            if path != cases[0][0]:
                self.activate(self.window)
                self.enter_address(self.server.url(path))
                program.log.wait("document-complete", page=1, url=self.server.url(path))
            self.press("view source")
            opened.append(self.wait_for_new_window(program, SOURCE_TITLE, opened))
            self.x.screenshot(f"source-{len(opened)}")
        self.assertEqual(sorted(self.windows_named(program, SOURCE_TITLE)), sorted(opened))
        # Each window keeps the source of the page it was opened on.
        for window, (path, served) in zip(opened, cases):
            with self.subTest(page=path):
                self.assertEqual(self.source_text(window), served)


# The helpers of CommandsTest that every test of the main window drives it with.
DRIVING = ("open_on", "band", "page_area", "activate", "rest_pointer", "click_at", "keys",
           "type_text", "find_buttons")


def focus_page(self):
    self.click_at(centre(self.page_area()))


def drives_the_window(*more):
    """Gives a test class CommandsTest's helpers for driving the window, those named in more,
    and focus_page (a click in the middle of the page)."""
    def give(cls):
        for name in DRIVING + more:
            setattr(cls, name, getattr(CommandsTest, name))
        cls.focus_page = focus_page
        return cls
    return give
