"""The page's Save As and print dialogs on the real engine, in a locale that is not Chinese:
their texts, what they save, and that the page outlives them whatever is clicked meanwhile."""

import os
import re

import harness
import test_commands

SAVE_TITLE = "另存为"
# The toolkit's own title of its print dialog, from its Chinese catalogue.
PRINT_TITLE = "打印"
PAGE_TITLE = "测试页"
MARKER = "single-file-marker"
PAGE = harness.html_page(PAGE_TITLE, f"<h1>你好</h1><p>{MARKER}</p>")
PRINT_BUTTON = test_commands.TOOLBAR_BUTTONS.index("print")
# The bits of the window manager hints a dialog must leave out.
MWM_ALL = 0x1
MWM_FUNC_MINIMISE, MWM_FUNC_MAXIMISE = 0x8, 0x10
MWM_DECOR_MINIMISE, MWM_DECOR_MAXIMISE = 0x20, 0x40


class DialogsTest(harness.E2ETestCase):
    # The print dialog asks the system bus for printers; the test session has none.
    allowed_stderr = (r"Couldn't connect to D-Bus system bus",)

    def setUp(self):
        super().setUp()
        self.server.pages["/page.html"] = PAGE
        # A plain UTF-8 locale without any Chinese in it, as on many machines.
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.x.env.pop(name, None)
        self.x.env["LANG"] = "C.UTF-8"
        # The file chooser keeps its own settings; without a session bus, in memory.
        self.x.env["GSETTINGS_BACKEND"] = "memory"

    def open_page(self):
        url = self.server.url("/page.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        self.layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout")
                     if test_commands.rect(e["window"])[2] >= 1200][-1:],
            what="the maximised layout")[-1]
        self.window = self.frame_window()
        self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        return program

    def band(self, index):
        return test_commands.rect(self.layout["bands"].split(";")[index])

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", *keys])

    def click_at(self, point):
        self.x.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"])

    def windows_named(self, program, name):
        found = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                           check=False)
        return [int(w) for w in found.split() if self.x.window_name(int(w)) == name]

    def wait_for_dialog(self, program, name):
        return harness.wait_for(lambda: self.windows_named(program, name),
                                what=f"the {name} dialog")[0]

    def wait_until_closed(self, program, name):
        harness.wait_for(lambda: not self.windows_named(program, name),
                         what=f"the {name} dialog to close")

    def open_save_dialog(self, program):
        self.keys("ctrl+s")
        return self.wait_for_dialog(program, SAVE_TITLE)

    def open_print_dialog(self, program):
        # The printer picture is the eighth image drawn in the toolbar's band.
        x, y, w, h = self.band(2)
        self.x.run(["xdotool", "mousemove", str(x + w - 5), str(y + h // 2)])
        runs = test_commands.drawn_column_runs(self.x.screenshot("toolbar", (x, y, w, h)))
        images = [(x + start, width) for start, width in runs if width >= 12]
        left, width = images[PRINT_BUTTON]
        self.click_at((left + width // 2, y + h // 2))
        return self.wait_for_dialog(program, PRINT_TITLE)

    def choose_second_file_type(self, dialog):
        """Picks the second entry of the chooser's type list, which sits at its lower right."""
        info = self.x.run(["xwininfo", "-id", str(dialog)])
        x, y, w, h = (int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                      for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                  "Height"))
        self.click_at((x + w - 109, y + h - 69))
        self.keys("Down", "Return")

    def saved(self, path, complete):
        def read():
            try:
                with open(path, "rb") as saved:
                    data = saved.read()
            except FileNotFoundError:
                return None
            return (data,) if complete(data) else None
        return harness.wait_for(read, what=f"{path} to be written")[0]

    def test_save_as_writes_the_page_in_the_chosen_form(self):
        program = self.open_page()
        served = PAGE.body
        cases = [
            # (second file type, name typed or None for the one offered, file, complete)
            # The name offered, or typed, with the other form's extension takes the chosen one's.
            (True, None, f"{PAGE_TITLE}.mhtml", lambda data: data.rstrip().endswith(b"--")),
            (False, None, f"{PAGE_TITLE}.html", lambda data: len(data) >= len(served)),
            (True, "single.mhtml", "single.mhtml", lambda data: data.rstrip().endswith(b"--")),
            (False, "back.mhtml", "back.html", lambda data: len(data) >= len(served)),
        ]
        for second, typed, name, complete in cases:
            with self.subTest(file=name):
                dialog = self.open_save_dialog(program)
                self.x.screenshot(f"save-{name}")
                if second:
                    self.choose_second_file_type(dialog)
                    # Back to the name, so Return saves.
                    self.keys("alt+n")
                if typed:
                    self.keys("alt+n", "ctrl+a")
                    self.x.run(["xdotool", "type", "--delay", "10", typed])
                self.keys("Return")
                self.wait_until_closed(program, SAVE_TITLE)
                data = self.saved(os.path.join(self.x.home, name), complete)
                if second:
                    self.assertIn(b"MIME-Version: 1.0", data)
                    self.assertIn(b"multipart/related", data)
                    self.assertIn(MARKER.encode(), data)
                else:
                    self.assertEqual(data, served)

    def test_print_dialog_speaks_chinese_and_cancels(self):
        program = self.open_page()
        self.open_print_dialog(program)
        self.x.screenshot("print")
        self.keys("Escape")
        self.wait_until_closed(program, PRINT_TITLE)
        program.check_running()

    def test_printing_to_a_file_proposes_where_the_user_keeps_files(self):
        folders = {name: os.path.join(self.x.home, name)
                   for name in ("Documents", "文档", "saved pages")}
        for folder in folders.values():
            os.makedirs(folder)
        config = self.x.env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "Zentrop"))
        # (the user's folders file, the program's settings, where the file goes); the
        # program's working folder is home, where no file may land.
        cases = (
            ("", "", "Documents"),
            ('XDG_DOCUMENTS_DIR="$HOME/文档"\n', f"LastSaveDir={folders['saved pages']}\n",
             "saved pages"),
        )
        for dirs, settings, expected in cases:
            with self.subTest(folder=expected):
                with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as f:
                    f.write(dirs)
                with open(os.path.join(config, "Zentrop", "Tabrino.conf"), "w",
                          encoding="utf-8") as f:
                    f.write(settings)
                program = self.open_page()
                try:
                    dialog = self.open_print_dialog(program)

                    def printed():
                        # Printers come into the list as they are found; to a file is the one
                        # here, and it prints to the place it proposes.
                        if self.windows_named(program, PRINT_TITLE):
                            self.x.run(["xdotool", "windowactivate", "--sync", str(dialog)],
                                       check=False)
                            self.keys("Down", "Return")
                        return [name for name in os.listdir(folders[expected])
                                if name.endswith(".pdf")]
                    harness.wait_for(printed, what=f"the page printed to a file in {expected}",
                                     interval=0.5)
                    self.assertEqual([name for name in os.listdir(self.x.home)
                                      if name.endswith(".pdf")], [])
                finally:
                    self.finish(program)

    def test_the_icon_closes_no_page_under_its_dialog(self):
        program = self.open_page()
        icon = test_commands.centre(self.band(1))
        for title, open_dialog in ((SAVE_TITLE, self.open_save_dialog),
                                   (PRINT_TITLE, self.open_print_dialog)):
            with self.subTest(dialog=title):
                open_dialog(program)
                self.click_at(icon)
                # The dialog still answers, and the frame's keys work once it is gone.
                self.keys("Escape")
                self.wait_until_closed(program, title)
                self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        shown = len(program.log.find("page-created"))
        self.keys("ctrl+n")
        program.log.wait("page-created", page=shown + 1)
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1, 2])

    def test_our_dialogs_ask_the_window_manager_for_no_minimise_or_maximise(self):
        program = self.open_page()
        for keys, title in ((("alt+h", "a"), "关于 Tabrino"), (("alt+v", "o"), "Internet选项"),
                            (("alt+a", "a"), "添加到收藏夹"), (("alt+a", "o"), "整理收藏夹"),
                            (("alt+a", "i"), "导入和导出收藏夹"), (("ctrl+f",), "查找")):
            with self.subTest(dialog=title):
                self.x.run(["xdotool", "windowactivate", "--sync", str(self.window)])
                self.keys(*keys)
                dialog = self.wait_for_dialog(program, title)
                hints = self.x.run(["xprop", "-id", str(dialog), "_NET_WM_WINDOW_TYPE",
                                    "WM_TRANSIENT_FOR", "_MOTIF_WM_HINTS"])
                self.assertIn("= _NET_WM_WINDOW_TYPE_DIALOG\n", hints)
                self.assertEqual(int(re.search(r"window id # (0x[0-9a-f]+)", hints).group(1), 16),
                                 self.window)
                flags, functions, decorations = (
                    int(v, 16) for v in re.search(r"_MOTIF_WM_HINTS\S* = (.*)", hints)
                    .group(1).split(", ")[:3])
                # Both the functions and the decorations are given, neither with the all bit,
                # and neither lets the dialog be minimised or maximised.
                self.assertEqual(flags & 0x3, 0x3)
                self.assertEqual(functions & (MWM_ALL | MWM_FUNC_MINIMISE | MWM_FUNC_MAXIMISE), 0)
                self.assertEqual(decorations & (MWM_ALL | MWM_DECOR_MINIMISE | MWM_DECOR_MAXIMISE),
                                 0)
                self.x.run(["xdotool", "windowactivate", "--sync", str(dialog), "key", "Escape"])
                self.wait_until_closed(program, title)
