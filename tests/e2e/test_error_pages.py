"""The page shown in place of one the network did not deliver, on the real engine: its reason
in Chinese, the engine's own words only as a detail, read off the page through the clipboard."""

import os
import socket
import subprocess
import threading

import harness
import test_commands as commands


class ClosingServer:
    """Takes each connection on a loopback port, reads the request and hangs up unanswered."""

    def __init__(self):
        self.sock = socket.create_server(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.sock.accept()
            except OSError:
                return
            with connection:
                connection.recv(4096)

    def close(self):
        self.sock.close()


def closed_port():
    """A loopback port nobody listens on."""
    with socket.create_server(("127.0.0.1", 0)) as sock:
        return sock.getsockname()[1]


LOAD_FAILED_TITLE = "无法显示此网页"
RESTRICTED_PORT = "为安全起见，不允许访问此端口。"


@commands.drives_the_window("read_clipboard", "clipboard", "copy_until")
class ErrorPagesTest(harness.E2ETestCase):

    def page_lines(self, *wanted):
        """The text of the page shown, once it holds every wanted text, through select-all
        and copy: the clipboard may still hold the page before."""
        self.click_at(commands.centre(self.page_area()))
        text = self.copy_until(lambda: self.keys("ctrl+a", "ctrl+c"),
                               lambda t: all(w in t for w in wanted), "the error page's text")
        return [line for line in text.splitlines() if line]

    def test_an_address_on_a_port_the_engine_refuses_is_told_at_that_address(self):
        program = self.open_on("/a.html")
        cases = [
            # (how the address comes, the address)
            ("typed", "http://127.0.0.1:1/"),
            ("typed", "http://127.0.0.1:6000/x.html?q=1"),
            ("handed over", "http://localhost:10080/"),
        ]
        for index, (how, url) in enumerate(cases):
            with self.subTest(how=how, url=url):
                asked = program.log.find("before-navigate")[-1]
                if how == "typed":
                    self.keys("ctrl+l")
                    self.type_text(url)
                    self.keys("Return")
                else:
                    subprocess.run([self.binary, url], env=self.x.env, check=True,
                                   stdin=subprocess.DEVNULL, timeout=harness.DEFAULT_TIMEOUT)
                page = program.log.wait("before-navigate", url=url, after=asked)["page"]
                program.log.wait("title-change", page=page, title=LOAD_FAILED_TITLE, after=asked)
                program.log.wait("document-complete", page=page, url=url, after=asked)
                program.log.wait("address-box", text=url, after=asked)
                self.x.wait_for_window_name(lambda name: name.startswith(LOAD_FAILED_TITLE),
                                            watch=program.check_running)
                lines = self.page_lines(url, RESTRICTED_PORT)
                self.x.screenshot(f"restricted-port-{index}")
                self.assertEqual(lines[lines.index(url) + 1], RESTRICTED_PORT, lines)
                # Where the page stands, not the engine's empty document.
                self.assertEqual(program.log.find("address-text", page=page)[-1]["url"], url)

    def test_a_frame_on_a_refused_port_leaves_its_page_alone(self):
        # Only the page's own address is told: a frame the engine refuses stays empty inside it.
        self.server.pages["/framed.html"] = harness.html_page(
            "Framed", "<iframe src='http://127.0.0.1:1/'></iframe>"
            "<script>setTimeout(() => document.title = 'Framed done', 300)</script>")
        program = self.open_on("/framed.html")
        program.log.wait("title-change", page=1, title="Framed done")
        program.log.wait("document-complete", page=1)
        self.assertEqual([e["title"] for e in program.log.find("title-change", page=1)
                          if e["title"] == LOAD_FAILED_TITLE], [])
        self.assertEqual(program.log.find("address-text", page=1)[-1]["url"],
                         self.server.url("/framed.html"))

    def test_a_connection_that_ends_unanswered_is_told_in_chinese(self):
        closing = ClosingServer()
        self.addCleanup(closing.close)
        program = self.open_on("/a.html")
        url = f"http://127.0.0.1:{closing.port}/gone.html"
        self.keys("ctrl+l")
        self.type_text(url)
        self.keys("Return")
        program.log.wait("title-change", page=1, title=lambda t: t != "Page A" and t != url)
        program.log.wait("document-complete", page=1, url=url)
        self.click_at(commands.centre(self.page_area()))
        text = self.copy_until(lambda: self.keys("ctrl+a", "ctrl+c"),
                               lambda t: "详细信息：" in t, "the error page's text")
        lines = [line for line in text.splitlines() if line]
        self.x.screenshot("error-page")
        detail = next(line for line in lines if line.startswith("详细信息："))
        reason = lines[lines.index(url) + 1]
        self.assertEqual(reason, "连接意外中断。", lines)
        # The engine's English words are there, but only in the detail line.
        self.assertTrue(detail[len("详细信息："):].isascii(), detail)
        self.assertFalse(any(line.isascii() and line != url for line in lines), lines)

    def test_an_unknown_host_a_refused_connection_and_a_missing_file_are_explained(self):
        # A name with a label longer than any name may have: the resolver refuses it without
        # asking anyone.
        unknown = "http://" + "a" * 64 + ".invalid/"
        missing = "file://" + os.path.join(self.tmp, "no-such-page.html")
        cases = [
            (unknown, "找不到服务器。", "请检查地址中的网站名称是否拼写正确"),
            (f"http://127.0.0.1:{closed_port()}/", "服务器拒绝了连接。", "请稍后刷新此网页"),
            (missing, "找不到该文件。", "请检查文件的位置和名称是否正确"),
        ]
        program = self.open_on("/a.html")
        for index, (url, reason, advice) in enumerate(cases):
            with self.subTest(url=url):
                asked = program.log.find("before-navigate")[-1]
                self.keys("ctrl+l")
                self.type_text(url)
                self.keys("Return")
                page = program.log.wait("before-navigate", url=url, after=asked)["page"]
                program.log.wait("title-change", page=page, title=LOAD_FAILED_TITLE, after=asked)
                program.log.wait("document-complete", page=page, url=url, after=asked)
                lines = self.page_lines(url, reason)
                self.x.screenshot(f"explained-{index}")
                at = lines.index(url)
                self.assertEqual(lines[at + 1], reason, lines)
                self.assertIn(advice, lines[at + 2], lines)
                # The engine's English words come only after the Chinese, as the detail.
                self.assertFalse(any(line.isascii() and line != url for line in lines), lines)
