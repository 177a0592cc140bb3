"""Memory given back under the desktop's low-memory warning: Tabrino with ten pages, each on
a site of its own (pages of one site share a web process), its memory before and after a critical warning, and the time from a
click on a tab whose page gave its memory back to that page loaded again.

Figures are printed, never judged.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
import lowmemory  # noqa: E402
import runner  # noqa: E402


def rect(text):
    return [int(v) for v in text.split(",")]


class PressureRun:
    def __init__(self, bench, bus, pages):
        self.bench = bench
        self.env = bus.env(bench.fresh_env())
        self.env["TABRINO_DIAG_LOG"] = os.path.join(self.env["HOME"], "diag.jsonl")
        self.urls = [bench.page(n % runner.SITES)[0] for n in range(pages)]
        self.log = harness.DiagLog(self.env["TABRINO_DIAG_LOG"], watch=self.check_running)
        self.program = harness.Follower(
            bench.spawn([bench.options.tabrino, self.urls[0]], self.env), self.log)

    def open_pages(self):
        self.log.wait("document-complete", page=1, url=self.urls[0], timeout=runner.TIMEOUT)
        for page, url in enumerate(self.urls[1:], start=2):
            launcher = self.bench.spawn([self.bench.options.tabrino, url], self.env)
            launcher.wait(10)
            self.log.wait("document-complete", page=page, url=url, timeout=runner.TIMEOUT)

    @property
    def pids(self):
        return [self.program.pid()]

    def web_processes(self):
        return [p for p in harness.descendants_of(self.program.pid())
                if harness.command_name(p).startswith("WebKitWebProc")]

    def check_running(self):
        process = self.program.process()
        if process.poll() is not None:
            raise AssertionError(f"Tabrino ended with status {process.returncode}")

    def click_discarded_tab(self, discarded):
        """Seconds from a click on the first tab in view, whose page gave its memory back, to
        that page loaded again, and from the page's activation to that, as the program's own
        clock has it. With more tabs than the strip holds, the strip keeps the front tab in
        view, so the first tab in view need not be the first tab."""
        layout = runner.wait(lambda: [e for e in self.log.find("layout")
                                      if rect(e["tabs"])[2] > 0][-1:], "the tab strip")[-1]
        x, y, _, h = rect(layout["tabs"])
        point = (x + 12, y + h // 2)
        self.bench.x.run(["xdotool", "mousemove", str(point[0]), str(point[1])])
        before = self.log.poll()[-1]
        clicked = time.monotonic()
        self.bench.x.run(["xdotool", "click", "1"])
        activated = runner.wait(lambda: self.log.find("page-activated", after=before),
                                f"the click at {point} to select a tab")[0]
        page = activated["page"]
        if page not in discarded:
            raise AssertionError(f"the click at {point} selected page {page}, which kept its "
                                 f"web process; pages given back: {sorted(discarded)}")
        # The reload is logged just before the activation it comes with.
        if not self.log.find("page-reloaded", page=page, after=before):
            raise AssertionError(f"page {page} gave its memory back and was selected, but was "
                                 f"not loaded again")
        done = runner.wait(lambda: self.log.find("document-complete", page=page, after=before),
                           f"page {page} to load again once selected")[0]
        shown = time.monotonic() - clicked
        return shown, (done["t"] - activated["t"]) / 1000

    def stop(self):
        self.program.stop()


def span(values, scale=1.0, digits=0):
    if not values:
        return "n/a"
    return (f"{scale * statistics.median(values):.{digits}f} "
            f"({scale * min(values):.{digits}f}–{scale * max(values):.{digits}f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tabrino", required=True)
    parser.add_argument("--service", help="the stand-in low-memory service")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--work-dir", help="where profiles and logs go (kept when given)")
    options = parser.parse_args()
    options.tabrino = os.path.abspath(options.tabrino)
    keep = options.work_dir is not None
    if not keep:
        options.work_dir = tempfile.mkdtemp(prefix="tabrino-pressure-")
    os.makedirs(options.work_dir, exist_ok=True)
    service = options.service or lowmemory.service_binary(options.tabrino)

    figures = {key: [] for key in ("rss before", "pss before", "rss after", "pss after",
                                   "processes before", "processes after", "discarded",
                                   "click", "activated")}
    bench = runner.Bench(options)
    try:
        for _ in range(options.runs):
            bus = lowmemory.LowMemoryBus(service)
            run = PressureRun(bench, bus, options.pages)
            try:
                run.open_pages()
                rss, pss, _, _ = runner.settled(run)
                figures["rss before"].append(rss)
                figures["pss before"].append(pss)
                figures["processes before"].append(len(run.web_processes()))
                warned = bus.warn(run.log, lowmemory.CRITICAL)
                figures["discarded"].append(warned["discarded"])
                runner.wait(lambda: len(run.web_processes()) <= options.pages - warned["discarded"],
                            "the discarded pages' web processes to end")
                rss, pss, _, _ = runner.settled(run)
                figures["rss after"].append(rss)
                figures["pss after"].append(pss)
                figures["processes after"].append(len(run.web_processes()))
                discarded = {e["page"] for e in run.log.find("page-discarded")}
                click, activated = run.click_discarded_tab(discarded)
                figures["click"].append(click)
                figures["activated"].append(activated)
            finally:
                run.stop()
                bus.close()
    finally:
        bench.close()
        if not keep:
            shutil.rmtree(options.work_dir, ignore_errors=True)

    print(f"memory pressure, {options.pages} pages of as many sites, "
          f"median (min–max) of {options.runs}")
    print(f"  RSS before / after the critical warning, MB: {span(figures['rss before'])} / "
          f"{span(figures['rss after'])}")
    print(f"  PSS before / after the critical warning, MB: {span(figures['pss before'])} / "
          f"{span(figures['pss after'])}")
    print(f"  web processes before / after: {span(figures['processes before'])} / "
          f"{span(figures['processes after'])}; pages discarded: {span(figures['discarded'])}")
    print(f"  click on a discarded tab -> its page loaded, ms: {span(figures['click'], 1000)}")
    print(f"  of which page activated -> loaded (program's clock), ms: "
          f"{span(figures['activated'], 1000)}")


if __name__ == "__main__":
    main()
