"""Measures Tabrino against a bare one-view WebKitGTK program (and surf, when installed):
start to first page loaded, memory with 1 and 10 pages, and the hand-off to a running window.

Figures are printed, never judged: the ratios to the bare program are what to watch.
"""

import argparse
import base64
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = "/a.html"
PAGE_TITLE = "Page A"
POLL = 0.002
TIMEOUT = 60.0


def wait(predicate, what, timeout=TIMEOUT, interval=POLL):
    return harness.wait_for(predicate, timeout, what, interval)


class Bench:
    def __init__(self, options):
        self.options = options
        self.root = options.work_dir
        self.server = harness.PageServer()
        self.url = self.server.url(PAGE)
        self.x = harness.XSession(os.path.join(self.root, "x"))
        self._homes = 0

    def close(self):
        self.x.close()
        self.server.close()

    def fresh_env(self):
        """The session's environment with a new, empty home, so every run starts cold."""
        self._homes += 1
        home = os.path.join(self.root, f"home{self._homes}")
        env = dict(self.x.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(env[key], mode=0o700)
        return env

    def spawn(self, argv, env, stdout=subprocess.DEVNULL):
        return subprocess.Popen(harness.tied_to_us(argv), env=env, cwd=env["HOME"],
                                stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.DEVNULL, start_new_session=True)


class TabrinoRun:
    """One Tabrino process with its diagnostic log; hand-offs go through further starts."""

    def __init__(self, bench, before_start=None):
        self.bench = bench
        self.env = bench.fresh_env()
        if before_start:
            before_start(self.env)
        self.env["TABRINO_DIAG_LOG"] = os.path.join(self.env["HOME"], "diag.jsonl")
        self.log = harness.DiagLog(self.env["TABRINO_DIAG_LOG"])
        self.started = time.monotonic()
        self.popen = bench.spawn([bench.options.tabrino, bench.url], self.env)
        self.pid = self.popen.pid

    def loaded_pages(self):
        return {e["page"] for e in self.log.find("document-complete", url=self.bench.url)}

    def wait_first_page(self):
        wait(self.loaded_pages, "Tabrino's first page")
        return time.monotonic() - self.started

    def hand_off(self):
        """(launcher lifetime, time to the new page loaded), or None when the second start
        did not hand its URL over."""
        before = self.loaded_pages()
        started = time.monotonic()
        launcher = self.bench.spawn([self.bench.options.tabrino, self.bench.url], self.env)
        try:
            launcher.wait(10)
        except subprocess.TimeoutExpired:
            harness.end_process(launcher)
            return None
        gone = time.monotonic() - started
        if launcher.returncode != 0 or self.log.find("ready", pid=launcher.pid):
            return None
        try:
            wait(lambda: self.loaded_pages() - before, "the handed-over page", timeout=10)
        except harness.WaitTimeout:
            return None
        return gone, time.monotonic() - started

    def stop(self):
        harness.end_process(self.popen)


class BareRun:
    def __init__(self, bench, pages):
        self.bench = bench
        self.pages = pages
        self.out = os.path.join(bench.root, f"bare{time.monotonic_ns()}.out")
        self.started = time.monotonic()
        with open(self.out, "wb") as out:
            self.popen = bench.spawn([bench.options.bare] + [bench.url] * pages,
                                     bench.fresh_env(), out)
        self.pid = self.popen.pid

    def load_times(self):
        with open(self.out) as out:
            return [float(line.split()[1]) / 1000 for line in out if line.startswith("loaded ")]

    def wait_loaded(self):
        times = wait(lambda: len(self.load_times()) >= self.pages and self.load_times(),
                     "the bare program's pages")
        return min(times) - self.started

    def stop(self):
        harness.end_process(self.popen)


class SurfRun:
    """surf has one window per process: n pages are n processes."""

    def __init__(self, bench, pages):
        self.bench = bench
        self.pages = pages
        self.requests_before = len(bench.server.requests(PAGE))
        self.started = time.monotonic()
        env = bench.fresh_env()
        self.popens = [bench.spawn(["surf", bench.url], env) for _ in range(pages)]
        self.pid = None

    def wait_loaded(self):
        def loaded():
            requested = len(self.bench.server.requests(PAGE)) - self.requests_before
            names = self.bench.x.window_names("surf")
            return (requested >= self.pages
                    and sum(PAGE_TITLE in name for name in names) >= self.pages)
        wait(loaded, "surf's pages", interval=0.01)
        return time.monotonic() - self.started

    def stop(self):
        for popen in self.popens:
            harness.end_process(popen)


def memory_of(pids):
    """(RSS, PSS) in MB summed over the processes and all their descendants."""
    rss = pss = 0
    family = set()
    for pid in pids:
        family.add(pid)
        family.update(harness.descendants_of(pid))
    for pid in family:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    key, _, value = line.partition(":")
                    if key == "Rss":
                        rss += int(value.split()[0])
                    elif key == "Pss":
                        pss += int(value.split()[0])
        except (OSError, ValueError):
            continue
    return rss / 1024, pss / 1024


def settled_memory(pids):
    """Samples until three readings in a row agree within 2%, for at most ten seconds."""
    readings = [memory_of(pids)]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        time.sleep(0.25)
        readings.append(memory_of(pids))
        last = readings[-3:]
        if len(last) == 3 and max(p for _, p in last) <= 1.02 * min(p for _, p in last):
            break
    return readings[-1]


def measure_start(bench, programs):
    times = {name: [] for name in programs}
    for _ in range(bench.options.runs):
        # Interleaved, so that a busy moment of the machine does not land on one program only.
        for name in programs:
            if name == "Tabrino":
                run = TabrinoRun(bench)
                times[name].append(run.wait_first_page())
            elif name == "bare":
                run = BareRun(bench, 1)
                times[name].append(run.wait_loaded())
            else:
                run = SurfRun(bench, 1)
                times[name].append(run.wait_loaded())
            run.stop()
    return {name: statistics.median(values) for name, values in times.items()}


def measure_memory(bench, programs, pages):
    """Memory with one and with `pages` pages, and Tabrino's hand-off times on the way."""
    figures = {}
    handoffs = []
    for name in programs:
        for count in (1, pages):
            if name == "Tabrino":
                run = TabrinoRun(bench)
                run.wait_first_page()
                while len(run.loaded_pages()) < count:
                    result = run.hand_off()
                    if result is None:
                        break
                    handoffs.append(result)
                if len(run.loaded_pages()) < count:
                    figures[name, count] = None
                else:
                    figures[name, count] = settled_memory([run.pid])
                run.stop()
                continue
            run = BareRun(bench, count) if name == "bare" else SurfRun(bench, count)
            run.wait_loaded()
            pids = [run.pid] if name == "bare" else [p.pid for p in run.popens]
            figures[name, count] = settled_memory(pids)
            run.stop()
    return figures, handoffs


SESSION_TABS = 20


def write_orphan_session(env, tabs=SESSION_TABS):
    """A session file of `tabs` pages, each with a back/forward state of a few KB, left by a
    process that is gone: the next start finds it and offers it."""
    owner = subprocess.Popen(["true"])
    owner.wait()
    with open("/proc/sys/kernel/random/boot_id", encoding="ascii") as f:
        boot = f.read().strip()
    lines = ["tabrino-session 1", f"owner\t{owner.pid}\t1\t{boot}", f"active\t{tabs - 1}"]
    for n in range(tabs):
        history = base64.b64encode(os.urandom(3000)).decode()
        lines.append(f"page\thttp://127.0.0.1:9/page-{n}.html\tPage {n}\t{history}")
    lines.append(f"end\t{tabs}\t0")
    sessions = os.path.join(env["XDG_DATA_HOME"], "Zentrop", "Tabrino", "sessions")
    os.makedirs(sessions, mode=0o700)
    with open(os.path.join(sessions, f"{owner.pid}-0123456789abcdef.session"), "w",
              encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def measure_session_start(bench):
    """Tabrino's start to its first page loaded without a session file and with an orphaned
    one of SESSION_TABS tabs, interleaved; the orphaned runs must have offered it."""
    times = {"none": [], "orphan": []}
    for _ in range(bench.options.runs):
        for kind in times:
            run = TabrinoRun(bench, write_orphan_session if kind == "orphan" else None)
            times[kind].append(run.wait_first_page())
            if kind == "orphan":
                run.log.wait("session-offer", pages=SESSION_TABS)
            run.stop()
    return times


def print_session_start(times):
    def figure(values):
        return (f"{statistics.median(values):.3f} s "
                f"({min(values):.3f}-{max(values):.3f})")
    ratio = statistics.median(times["orphan"]) / statistics.median(times["none"])
    print(f"start to first page loaded, median (min-max) of {len(times['none'])}: "
          f"no session {figure(times['none'])}, {SESSION_TABS}-tab orphaned session "
          f"{figure(times['orphan'])}, ratio {ratio:.3f}")


def print_table(programs, rows):
    others = [p for p in programs if p != "bare"]
    header = ["figure"] + programs + [f"{p}/bare" for p in others]
    lines = [header]
    for label, values, unit in rows:
        cells = [label]
        for program in programs:
            value = values.get(program)
            cells.append("n/a" if value is None else f"{value:.{unit}f}")
        for program in others:
            value, floor = values.get(program), values.get("bare")
            cells.append("n/a" if value is None or not floor else f"{value / floor:.2f}")
        lines.append(cells)
    widths = [max(len(row[i]) for row in lines) for i in range(len(header))]
    for row in lines:
        print("  ".join(cell.ljust(widths[0]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(row)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tabrino", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--runs", type=int, default=5, help="start-up runs per program")
    parser.add_argument("--pages", type=int, default=10, help="pages for the memory figure")
    parser.add_argument("--work-dir", help="where profiles and logs go (kept when given)")
    parser.add_argument("--favorites-menu", help="the favourites drop-down bench, run in the session")
    parser.add_argument("--bookmark-import", help="the bookmark import bench")
    options = parser.parse_args()
    keep = options.work_dir is not None
    if not keep:
        options.work_dir = tempfile.mkdtemp(prefix="tabrino-bench-")
    os.makedirs(options.work_dir, exist_ok=True)

    programs = ["Tabrino", "bare"] + (["surf"] if shutil.which("surf") else [])
    bench = Bench(options)
    try:
        start = measure_start(bench, programs)
        memory, handoffs = measure_memory(bench, programs, options.pages)
        session_start = measure_session_start(bench)
        if options.favorites_menu:
            subprocess.run([options.favorites_menu], env=bench.fresh_env(), check=False)
        if options.bookmark_import:
            subprocess.run([options.bookmark_import], env=bench.fresh_env(), check=False)
    finally:
        bench.close()
        if not keep:
            shutil.rmtree(options.work_dir, ignore_errors=True)

    def pick(count, index):
        return {p: None if memory.get((p, count)) is None else memory[p, count][index]
                for p in programs}

    rows = [
        (f"start to first page loaded, s (median of {options.runs})", start, 3),
        ("RSS, 1 page, MB", pick(1, 0), 0),
        ("PSS, 1 page, MB", pick(1, 1), 0),
        (f"RSS, {options.pages} pages, MB", pick(options.pages, 0), 0),
        (f"PSS, {options.pages} pages, MB", pick(options.pages, 1), 0),
    ]
    if handoffs:
        rows += [
            (f"hand-off: second start gone, ms (median of {len(handoffs)})",
             {"Tabrino": 1000 * statistics.median(g for g, _ in handoffs)}, 0),
            (f"hand-off: new page loaded, ms (median of {len(handoffs)})",
             {"Tabrino": 1000 * statistics.median(t for _, t in handoffs)}, 0),
        ]
    else:
        rows.append(("hand-off", {"Tabrino": None}, 0))
    print_table(programs, rows)
    print_session_start(session_start)


if __name__ == "__main__":
    main()
