"""文件 ▸ 打开 (Ctrl+O) on the real program, by keys alone: an address typed into its field, or
a local file chosen with "浏览(&B)..." in the file chooser, opens in the active page, and the
chooser opens in the folder of the file chosen last."""

import os
import urllib.parse

import harness
import test_commands as commands

LOCAL_TITLE = "本地页面"


@commands.drives_the_window("windows_of", "windows_named", "wait_for_new_window")
class OpenTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        # The file chooser keeps its own settings; without a session bus, in memory.
        self.x.env["GSETTINGS_BACKEND"] = "memory"

    def open_dialog(self, program, after=None):
        """Ctrl+O, and the "打开" window that comes up, active."""
        self.keys("ctrl+o")
        program.log.wait("open-dialog", after=after)
        dialog = self.wait_for_new_window(program, "打开")
        self.activate(dialog)
        return dialog

    def test_a_typed_address_opens_in_the_active_page(self):
        program = self.open_on("/a.html")
        self.open_dialog(program)
        self.x.screenshot("open-dialog")
        url = self.server.url("/b.html")
        self.type_text(url)
        self.keys("Return")
        program.log.wait("document-complete", page=1, url=url)
        self.assertEqual([e["page"] for e in program.log.find("page-created")], [1])

    def test_a_file_chosen_in_the_chooser_opens_and_its_folder_is_the_next_start(self):
        folder = os.path.join(self.x.home, "pages")
        os.makedirs(folder)
        path = os.path.join(folder, "local page.html")
        with open(path, "w", encoding="utf-8") as page:
            page.write(harness.html_page(LOCAL_TITLE).body.decode())
        program = self.open_on("/a.html")

        self.open_dialog(program)
        self.keys("alt+b")
        asked = program.log.wait("open-file-dialog", folder=self.x.home)
        chooser = self.wait_for_new_window(program, "打开文件")
        self.activate(chooser)
        self.x.screenshot("open-file-chooser")
        # The chooser's own keys: a path typed after Ctrl+L, and Enter.
        self.keys("ctrl+l")
        self.type_text(path)
        self.keys("Return")
        harness.wait_for(lambda: not self.windows_named(program, "打开文件"),
                         what="the chooser to close")
        self.keys("Return")
        url = "file://" + urllib.parse.quote(path)
        program.log.wait("document-complete", page=1, url=url, after=asked)
        self.x.wait_for_window_name(lambda name: name == f"{LOCAL_TITLE} - Tabrino",
                                    watch=program.check_running)

        opened = self.open_dialog(program, after=asked)
        self.keys("alt+b")
        program.log.wait("open-file-dialog", folder=folder, after=asked)
        chooser = self.wait_for_new_window(program, "打开文件")
        self.activate(chooser)
        self.keys("Escape")
        harness.wait_for(lambda: not self.windows_named(program, "打开文件"),
                         what="the chooser to close")
        self.activate(opened)
        self.keys("Escape")
        harness.wait_for(lambda: not self.windows_named(program, "打开"),
                         what="the dialog to close")
        self.assertEqual(len(program.log.find("document-complete", page=1, url=url)), 1)
