"""Importing bookmarks into the favourites and exporting them, on the real program: a home
with a profile of a browser of the Firefox kind and one of the Chromium kind, the dialog of
收藏 ▸ 导入和导出 driven with real keys, and the favourites drop-down showing what came in."""

import html.parser
import json
import os
import sqlite3
import stat

import harness


def write_places(path, rows):
    """A places database with the tables and columns such a profile has; rows are
    (id, type, parent, position, title, url, guid)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    db = sqlite3.connect(path)
    db.executescript(
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
        " rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL,"
        " typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL,"
        " last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL,"
        " url_hash INTEGER DEFAULT 0 NOT NULL);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT"
        " NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER,"
        " folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT,"
        " syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);")
    for id_, type_, parent, position, title, url, guid in rows:
        fk = None
        if url:
            db.execute("INSERT INTO moz_places (id, url, title) VALUES (?, ?, ?)", (id_, url, title))
            fk = id_
        db.execute("INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?)",
                   (id_, type_, fk, parent, position, title, guid or f"guid{id_}"))
    db.commit()
    db.close()


class BookmarkLinks(html.parser.HTMLParser):
    """The folders and links of a bookmarks file, each with the folders it stands in."""

    def __init__(self):
        super().__init__()
        self.path, self.pending, self.text, self.href = [], None, None, None
        self.folders, self.links = [], []

    def handle_starttag(self, tag, attrs):
        if tag == "dl" and self.pending is not None:
            self.path.append(self.pending)
            self.pending = None
        elif tag in ("h3", "a"):
            self.text, self.href = "", dict(attrs).get("href")

    def handle_endtag(self, tag):
        if tag == "dl" and self.path:
            self.path.pop()
        elif tag == "h3":
            self.pending = self.text
            self.folders.append("/".join(self.path + [self.text]))
            self.text = None
        elif tag == "a":
            self.links.append(("/".join(self.path + [self.text]), self.href))
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


class ImportTest(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        # The file chooser keeps its settings; the test session has no bus for dconf.
        self.x.env["GSETTINGS_BACKEND"] = "memory"
        home = self.x.home
        self.folder = os.path.join(home, "收藏夹")
        os.makedirs(self.folder)
        config = self.x.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
            dirs.write('XDG_FAVORITES_DIR="$HOME/收藏夹"\n')
        url = self.server.url
        firefox = os.path.join(home, ".mozilla", "firefox")
        os.makedirs(firefox)
        with open(os.path.join(firefox, "profiles.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Profile0]\nName=default-release\nIsRelative=1\nPath=x1.default\n")
        write_places(os.path.join(firefox, "x1.default", "places.sqlite"), [
            (1, 2, 0, 0, "", None, "root________"),
            (2, 2, 1, 0, "menu", None, "menu________"),
            (3, 2, 1, 1, "toolbar", None, "toolbar_____"),
            (4, 1, 2, 0, "火狐页", url("/frames.html"), None),
            (5, 3, 2, 1, "", None, None),
            (6, 1, 3, 0, "Script", "javascript:void(0)", None),
        ])
        chromium = os.path.join(config, "chromium")
        os.makedirs(os.path.join(chromium, "Default"))
        with open(os.path.join(chromium, "Local State"), "w", encoding="utf-8") as state:
            json.dump({"profile": {"info_cache": {"Default": {"name": "张三"}}}}, state)
        with open(os.path.join(chromium, "Default", "Bookmarks"), "w", encoding="utf-8") as marks:
            json.dump({"roots": {
                "bookmark_bar": {"type": "folder", "name": "Bookmarks bar", "children": [
                    {"type": "folder", "name": "新闻", "children": [
                        {"type": "url", "name": "中文 & 页", "url": url("/gbk.html")}]},
                    {"type": "url", "name": "Page B", "url": url("/b.html")}]},
                "other": {"type": "folder", "name": "Other", "children": []},
                "synced": {"type": "folder", "name": "Mobile", "children": []}},
                "version": 1}, marks, ensure_ascii=False)

    def open_program(self):
        url = self.server.url("/a.html")
        program = self.start_and_wait_ready(url)
        program.log.wait("document-complete", page=1, url=url)
        self.layout = harness.wait_for(
            lambda: [e for e in program.log.find("layout") if e.get("arrows")][-1:],
            what="a layout with the toolbar's buttons")[-1]
        self.window = self.frame_window()
        self.activate(self.window)
        return program

    def activate(self, window):
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)])

    def keys(self, *keys):
        self.x.run(["xdotool", "key", "--clearmodifiers", "--delay", "80", *keys])

    def type_text(self, text):
        self.x.run(["xdotool", "type", "--delay", "20", text])

    def named_window(self, name, program):
        def found():
            ids = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                              "--name", f"^{name}$"], check=False).split()
            # The search also lists the main window now and then: keep the exact name only.
            return [int(i) for i in ids if self.x.window_name(i) == name]
        return harness.wait_for(found, what=f"the window {name!r}")[0]

    def open_dialog(self, program):
        self.activate(self.window)
        self.keys("alt+a", "i")
        dialog = self.named_window("导入和导出收藏夹", program)
        self.activate(dialog)
        return dialog

    def close_message(self, program, title):
        box = self.named_window(title, program)
        self.activate(box)
        self.keys("Return")
        harness.wait_for(lambda: box not in self.visible(program), what=f"{title} to close")

    def visible(self, program):
        ids = self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                          "--name", "."], check=False).split()
        return [int(i) for i in ids]

    def shortcut_url(self, relative):
        path = os.path.join(self.folder, relative)
        harness.wait_for(lambda: os.path.exists(path), what=f"the shortcut {relative}")
        with open(path, encoding="ascii") as file:
            return file.read()

    def written_tree(self, top):
        root = os.path.join(self.folder, top)
        found = set()
        for folder, dirs, files in os.walk(root):
            relative = os.path.relpath(folder, root)
            found.update(os.path.normpath(os.path.join(relative, d)) + "/" for d in dirs)
            found.update(os.path.normpath(os.path.join(relative, f)) for f in files)
        return found

    def test_a_chromium_profile_imported_from_the_dialog_opens_from_the_drop_down(self):
        program = self.open_program()
        self.open_dialog(program)
        self.x.screenshot("import-dialog")
        # The list lists the Firefox profile, then the Chromium one.
        self.keys("Down", "alt+n")
        self.close_message(program, "导入收藏")
        top = "从 Chromium 导入"
        self.assertEqual(self.written_tree(top),
                         {"书签栏/", "书签栏/新闻/", "书签栏/新闻/中文 & 页.url", "书签栏/Page B.url",
                          "其他书签/", "移动设备书签/"})
        self.assertIn(self.server.url("/b.html"), self.shortcut_url(f"{top}/书签栏/Page B.url"))

        # 从 Chromium 导入 ▸ 书签栏 ▸ (新闻 ▸, Page B): the empty folders are not shown.
        self.activate(self.window)
        x, y, w, h = (int(v) for v in self.layout["arrows"]["32779"].split(","))
        mark = program.log.find("before-navigate")[-1]
        self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        self.x.screenshot("import-drop-down")
        self.keys("Down", "Right", "Right", "Down", "Return")
        program.log.wait("document-complete", url=self.server.url("/b.html"), after=mark)

        # The Firefox profile too: its menu root with one page, the script and the separator
        # skipped, the toolbar left empty.
        self.open_dialog(program)
        self.keys("alt+n")
        self.close_message(program, "导入收藏")
        self.assertEqual(self.written_tree("从 Firefox 导入"),
                         {"书签菜单/", "书签菜单/火狐页.url", "书签工具栏/"})

    def test_an_export_holds_every_shortcut_and_imports_back(self):
        shortcuts = {"Alpha.url": "/a.html", "新闻/本地 <1>.url": "/gbk.html",
                     "新闻/B & C.url": "/b.html"}
        for relative, page in shortcuts.items():
            path = os.path.join(self.folder, relative.replace("<", "(").replace(">", ")"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(f"[InternetShortcut]\r\nURL={self.server.url(page)}?q=1&r=2\r\n")
        program = self.open_program()
        self.open_dialog(program)
        self.keys("alt+e", "alt+n")
        chooser = self.named_window("把收藏夹导出到书签文件", program)
        self.activate(chooser)
        exported = os.path.join(self.tmp, "export.html")
        self.keys("ctrl+a")
        self.type_text(exported)
        self.keys("Return")
        self.close_message(program, "导出收藏")

        # The export is a personal file, as the favourites and the settings are.
        self.assertEqual(stat.S_IMODE(os.stat(exported).st_mode), 0o600)
        with open(exported, encoding="utf-8") as file:
            text = file.read()
        self.assertTrue(text.startswith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"))
        links = BookmarkLinks()
        links.feed(text)
        self.assertEqual(links.folders, ["新闻"])
        self.assertEqual(sorted(links.links), sorted(
            (name[:-4].replace("<", "(").replace(">", ")"), self.server.url(page) + "?q=1&r=2")
            for name, page in shortcuts.items()))

        # The exported file imports back through the file chooser as the same tree.
        self.open_dialog(program)
        self.keys("alt+f", "alt+n")
        chooser = self.named_window("选择要导入的书签文件", program)
        self.activate(chooser)
        self.keys("ctrl+l")
        self.type_text(exported)
        self.keys("Return")
        self.close_message(program, "导入收藏")
        self.assertEqual(self.written_tree("从 export.html 导入"),
                         {"Alpha.url", "新闻/", "新闻/本地 (1).url", "新闻/B & C.url"})

    def test_imported_titles_keep_what_a_person_reads(self):
        titles = ["FF: Page Two", '第三页 "quoted" & <amp>', "AC/DC"]
        chromium = os.path.join(self.x.env["XDG_CONFIG_HOME"], "chromium", "Default")
        with open(os.path.join(chromium, "Bookmarks"), "w", encoding="utf-8") as marks:
            json.dump({"roots": {
                "bookmark_bar": {"type": "folder", "name": "Bar", "children": [
                    {"type": "url", "name": title, "url": self.server.url(page)}
                    for title, page in zip(titles, ("/b.html", "/a.html", "/frames.html"))]},
                "other": {"type": "folder", "name": "Other", "children": []},
                "synced": {"type": "folder", "name": "Mobile", "children": []}},
                "version": 1}, marks, ensure_ascii=False)
        program = self.open_program()
        self.open_dialog(program)
        self.keys("Down", "alt+n")
        self.close_message(program, "导入收藏")
        self.assertEqual(self.written_tree("从 Chromium 导入"),
                         {"书签栏/", "书签栏/FF: Page Two.url", '书签栏/第三页 "quoted" & <amp>.url',
                          "书签栏/AC／DC.url", "其他书签/", "移动设备书签/"})

        # 从 Chromium 导入 ▸ 书签栏 ▸ (AC／DC, FF: Page Two, 第三页 ...)
        self.activate(self.window)
        # The 收藏 menu that led to the dialog listed the favourites of then as it opened.
        before = program.log.find("favorites-menu")[-1]
        x, y, w, h = (int(v) for v in self.layout["arrows"]["32779"].split(","))
        self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        opened = program.log.wait("favorites-menu", after=before)
        self.keys("Down", "Right")
        opened = program.log.wait("favorites-menu", after=opened)
        self.keys("Right")
        shown = program.log.wait("favorites-menu", after=opened)["labels"].split("\n")
        self.assertEqual(shown, ["AC／DC", "FF: Page Two", '第三页 "quoted" & <amp>'])
        self.x.screenshot("imported-names")
        mark = program.log.find("before-navigate")[-1]
        self.keys("Down", "Return")
        program.log.wait("document-complete", url=self.server.url("/b.html"), after=mark)
    def test_an_export_to_a_link_the_user_chose_writes_where_it_leads(self):
        with open(os.path.join(self.folder, "Alpha.url"), "w", encoding="utf-8") as file:
            file.write(f"[InternetShortcut]\r\nURL={self.server.url('/a.html')}\r\n")
        synced = os.path.join(self.tmp, "同步", "bookmarks.html")
        os.makedirs(os.path.dirname(synced))
        with open(synced, "w", encoding="utf-8") as file:
            file.write("an earlier export")
        chosen = os.path.join(self.tmp, "bookmarks.html")
        os.symlink(synced, chosen)
        program = self.open_program()
        self.open_dialog(program)
        self.keys("alt+e", "alt+n")
        chooser = self.named_window("把收藏夹导出到书签文件", program)
        self.activate(chooser)
        self.keys("ctrl+a")
        self.type_text(chosen)
        shown = set(self.visible(program))
        self.keys("Return")
        # The chooser asks whether to replace the file the name stands for: 替换(R).
        question = harness.wait_for(lambda: set(self.visible(program)) - shown,
                                    what="the question whether to replace the file").pop()
        self.activate(question)
        self.x.screenshot("export-replace-question")
        self.keys("alt+r")
        self.close_message(program, "导出收藏")

        self.assertEqual(os.readlink(chosen), synced)
        self.assertEqual(stat.S_IMODE(os.stat(synced).st_mode), 0o600)
        with open(synced, encoding="utf-8") as file:
            self.assertIn(self.server.url("/a.html"), file.read())
        self.assertEqual(sorted(os.listdir(os.path.dirname(synced))), ["bookmarks.html"])
