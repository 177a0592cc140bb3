"""Measures Tabrino against a bare one-view WebKitGTK program, run with and without the
engine's web process sandbox (and surf, when installed): start to first page loaded, memory
and web processes with 1 page, 10 pages of one site and 10 pages of 10 sites, the hand-offs to
a running window (to an open site, the 7th page of a site, a new site) and 100 open/close
cycles.

Every page tells the server when its onload has run (a request for /beacon with the page's
own query), so every program is timed the same way: from its spawn to that request. Memory
is summed over the program's whole process tree once it has settled, and told apart by the
kind of process. Each figure is printed with its median, 95th percentile and min-max, and the
ratios of medians and of 95th percentiles to each bare program; nothing is judged.

One function per figure: a new figure is a function that returns {program: [samples]} and a
line in FIGURES.
"""

import argparse
import base64
import itertools
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = "/page.html"
PAGE_TITLE = "Bench page"
POLL = 0.002
TIMEOUT = 60.0
SITES = 10


def wait(predicate, what, timeout=TIMEOUT, interval=POLL):
    return harness.wait_for(predicate, timeout, what, interval)


def bench_page():
    return harness.html_page(
        PAGE_TITLE, "<h1>bench</h1>",
        "<script>addEventListener('load', () => fetch('/beacon' + location.search));</script>")


class BenchXSession(harness.XSession):
    """An X session whose display no X server of another network namespace can take over.

    A server that picks its own display number looks only at the sockets of its own network
    namespace, and replaces the socket file of a server on that number elsewhere; sandboxed
    web processes reach the display through that file only, so pages started after it went
    could not start. A server given its number takes the display's lock file, which every
    server given a number respects, and the high numbers used here are far above those the
    self-choosing servers settle on."""

    FIRST_DISPLAY = 600
    LAST_DISPLAY = 999

    def _start_xvfb(self, size):
        for number in range(self.FIRST_DISPLAY, self.LAST_DISPLAY + 1):
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            xvfb = self._spawn(["Xvfb", f":{number}", "-screen", "0", size, "-nolisten", "tcp"],
                               "xvfb")
            # A server that finds the lock taken ends; the lock names the server that holds it.
            harness.wait_for(lambda: xvfb.poll() is not None or self._serves(number, xvfb.pid),
                             what=f"Xvfb on display :{number}")
            if xvfb.poll() is None:
                return f":{number}"
        raise AssertionError(f"no free display from :{self.FIRST_DISPLAY} to "
                             f":{self.LAST_DISPLAY}")

    @staticmethod
    def _serves(number, pid):
        try:
            with open(f"/tmp/.X{number}-lock", encoding="ascii") as lock:
                if lock.read().strip() != str(pid):
                    return False
        except (OSError, ValueError):
            return False
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(f"/tmp/.X11-unix/X{number}")
            except OSError:
                return False
        return True


class Bench:
    def __init__(self, options):
        self.options = options
        self.root = options.work_dir
        # One server per site: sites differ in host, every host a loopback address.
        self.servers = [harness.PageServer({PAGE: bench_page()}, host=f"127.0.0.{i + 1}")
                        for i in range(SITES)]
        self.x = BenchXSession(os.path.join(self.root, "x"))
        self._homes = 0
        self._ids = itertools.count(1)

    def close(self):
        self.x.close()
        for server in self.servers:
            server.close()

    def page(self, site=0):
        """(URL of a new page on a site, its id)."""
        page_id = next(self._ids)
        return self.servers[site].url(f"{PAGE}?id={page_id}"), page_id

    def beacon_time(self, page_id):
        """When the page's onload beacon arrived, or None."""
        wanted = f"/beacon?id={page_id}"
        for server in self.servers:
            for request in server.requests(wanted):
                return request.time
        return None

    def wait_loaded(self, page_ids, what, timeout=TIMEOUT):
        return wait(lambda: all(self.beacon_time(i) is not None for i in page_ids), what,
                    timeout=timeout)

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

    def spawn(self, argv, env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        return subprocess.Popen(harness.tied_to_us(argv), env=env, cwd=env["HOME"],
                                stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                                start_new_session=True)


# ---------------------------------------------------------------------------------------------
# The programs: each run starts with some pages, can open and close one more, and ends.


class TabrinoRun:
    """One Tabrino window with its diagnostic log; further pages come through hand-offs."""

    def __init__(self, bench, binary, urls, before_start=None):
        self.bench = bench
        self.binary = binary
        self.env = bench.fresh_env()
        if before_start:
            before_start(self.env)
        self.env["TABRINO_DIAG_LOG"] = os.path.join(self.env["HOME"], "diag.jsonl")
        self.log = harness.DiagLog(self.env["TABRINO_DIAG_LOG"])
        self.handoffs = []
        self.program = harness.Follower(bench.spawn([binary, urls[0]], self.env), self.log)
        for url in urls[1:]:
            self.log.poll()
            harness.wait_for(lambda: self.log.find("ready"), TIMEOUT, "Tabrino's window")
            self.open(url)

    def open(self, url):
        """Hands the URL over from a second start; records (second start gone, the page's
        onload beacon) in s, or fails when the second start did not hand it over."""
        page_id = int(url.rsplit("=", 1)[1])
        started = time.monotonic()
        launcher = self.bench.spawn([self.binary, url], self.env)
        launcher.wait(TIMEOUT)
        gone = time.monotonic() - started
        if launcher.returncode != 0 or len(self.log.find("ready")) > 1:
            raise AssertionError("a second start did not hand its URL over")
        self.bench.wait_loaded([page_id], "the handed-over page")
        self.handoffs.append((gone, self.bench.beacon_time(page_id) - started))

    @property
    def pids(self):
        return [self.program.pid()]

    def close_last(self):
        """Ctrl+W on the handed-over page, which is the active one; waits for the first page
        to be active again."""
        activated = self.log.find("page-activated")
        window = wait(lambda: self.bench.x.windows(), "Tabrino's window")[0]
        self.bench.x.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        self.bench.x.run(["xdotool", "key", "--clearmodifiers", "ctrl+w"])
        wait(lambda: self.log.find("page-activated", after=activated[-1] if activated else None,
                                   page=1), "the first page active again", interval=0.01)

    def stop(self):
        self.program.stop()


class BareRun:
    def __init__(self, bench, binary, urls, options=()):
        self.bench = bench
        self.out = os.path.join(bench.root, f"bare{time.monotonic_ns()}.out")
        with open(self.out, "wb") as out:
            self.popen = bench.spawn([binary, *options, *urls], bench.fresh_env(),
                                     stdin=subprocess.PIPE, stdout=out)
        self.pids = [self.popen.pid]

    def command(self, line):
        self.popen.stdin.write(line.encode() + b"\n")
        self.popen.stdin.flush()

    def open(self, url):
        self.command(f"open {url}")
        self.bench.wait_loaded([int(url.rsplit("=", 1)[1])], "the bare program's new page")

    def close_last(self):
        closed = self.closed()
        self.command("close")
        wait(lambda: self.closed() > closed, "the bare program to close a view")

    def closed(self):
        with open(self.out) as out:
            return sum(line.startswith("closed ") for line in out)

    def stop(self):
        harness.end_process(self.popen)


class SurfRun:
    """surf has one window per process: n pages are n processes."""

    def __init__(self, bench, binary, urls):
        self.bench = bench
        self.binary = binary
        self.env = bench.fresh_env()
        self.popens = [bench.spawn([binary, url], self.env) for url in urls]

    @property
    def pids(self):
        return [p.pid for p in self.popens]

    def open(self, url):
        self.popens.append(self.bench.spawn([self.binary, url], self.env))
        self.bench.wait_loaded([int(url.rsplit("=", 1)[1])], "surf's new page")

    def close_last(self):
        harness.end_process(self.popens.pop())

    def stop(self):
        for popen in self.popens:
            harness.end_process(popen)


RUNS = {"tabrino": TabrinoRun, "bare": BareRun, "surf": SurfRun}


class Program:
    def __init__(self, name, kind, binary, options=()):
        self.name, self.kind, self.binary, self.options = name, kind, binary, options

    def start(self, bench, urls):
        if self.options:
            return RUNS[self.kind](bench, self.binary, urls, self.options)
        return RUNS[self.kind](bench, self.binary, urls)


# ---------------------------------------------------------------------------------------------
# Samples


def family_of(pids):
    family = set(pids)
    for pid in pids:
        family.update(harness.descendants_of(pid))
    return family


def web_processes(pids):
    return sum(harness.command_name(p).startswith("WebKitWebProc") for p in family_of(pids))


# The kinds of process a program's tree holds, by command name; the rest is the program's own.
ROLES = (("web processes", ("WebKitWebProc",)), ("network process", ("WebKitNetwork",)),
         ("sandbox helpers", ("bwrap", "xdg-dbus-proxy")))


def role_of(pid):
    name = harness.command_name(pid)
    return next((role for role, prefixes in ROLES if name.startswith(prefixes)), "own process")


def rollup_of(pid):
    """(RSS, PSS) of one process in KB, or None once it has gone."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                key, _, value = line.partition(":")
                if key == "Rss":
                    rss += int(value.split()[0])
                elif key == "Pss":
                    pss += int(value.split()[0])
    except (OSError, ValueError):
        return None
    return rss, pss


def memory_of(pids):
    """(RSS, PSS, {role: PSS}) in MB summed over the processes and all their descendants."""
    rss = pss = 0
    roles = {}
    for pid in family_of(pids):
        figures = rollup_of(pid)
        if figures is None:
            continue
        rss += figures[0]
        pss += figures[1]
        role = role_of(pid)
        roles[role] = roles.get(role, 0) + figures[1] / 1024
    return rss / 1024, pss / 1024, roles


def settled(run):
    """(RSS, PSS, web processes, {role: PSS}) once three readings in a row agree within 2%,
    for at most ten seconds."""
    readings = [memory_of(run.pids)]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        time.sleep(0.25)
        readings.append(memory_of(run.pids))
        last = readings[-3:]
        if len(last) == 3 and max(r[1] for r in last) <= 1.02 * min(r[1] for r in last):
            break
    rss, pss, roles = readings[-1]
    return rss, pss, web_processes(run.pids), roles


def interleaved(bench, programs, runs, sample):
    """{program: [sample(program), ...]}, the programs taking turns so that a busy moment of
    the machine does not land on one of them only."""
    samples = {p.name: [] for p in programs}
    for _ in range(runs):
        for program in programs:
            samples[program.name].append(sample(program))
    return samples


# ---------------------------------------------------------------------------------------------
# Figures: each returns {figure label: {program: [samples]}}


def start_to_onload(bench, programs):
    def sample(program):
        url, page_id = bench.page()
        started = time.monotonic()
        run = program.start(bench, [url])
        try:
            bench.wait_loaded([page_id], f"{program.name}'s first page")
            return bench.beacon_time(page_id) - started
        finally:
            run.stop()
    times = interleaved(bench, programs, bench.options.runs, sample)
    return {"start to onload, ms": {n: [1000 * t for t in v] for n, v in times.items()}}


def pages_memory(bench, programs, count, sites, label, handoffs=None):
    def sample(program):
        pages = [bench.page(i % sites) for i in range(count)]
        run = program.start(bench, [url for url, _ in pages])
        try:
            bench.wait_loaded([i for _, i in pages], f"{program.name}'s {count} pages")
            figures = settled(run)
            if handoffs is not None and isinstance(run, TabrinoRun):
                handoffs.setdefault(program.name, []).extend(run.handoffs)
            return figures
        finally:
            run.stop()
    samples = interleaved(bench, programs, bench.options.memory_runs, sample)
    rows = {f"{label}: RSS, MB": {n: [s[0] for s in v] for n, v in samples.items()},
            f"{label}: PSS, MB": {n: [s[1] for s in v] for n, v in samples.items()},
            f"{label}: web processes": {n: [s[2] for s in v] for n, v in samples.items()}}
    for role in ("own process", *(r for r, _ in ROLES)):
        rows[f"{label}: PSS of the {role}, MB"] = {
            n: [s[3].get(role, 0.0) for s in v] for n, v in samples.items()}
    return rows


def one_page(bench, programs):
    return pages_memory(bench, programs, 1, 1, "1 page")


def same_site_pages(bench, programs):
    return pages_memory(bench, programs, bench.options.pages, 1,
                        f"{bench.options.pages} pages, 1 site")


def cross_site_pages(bench, programs):
    handoffs = {}
    figures = pages_memory(bench, programs, bench.options.pages, SITES,
                           f"{bench.options.pages} pages, {SITES} sites", handoffs)
    return (figures | hand_off_rows(handoffs, "a new site")
            | first_and_later_rows(handoffs, bench.options.pages - 1, "a new site, back to back"))


# Pages a web process takes before a site's next page needs a process of its own.
PAGES_PER_PROCESS = 6


def site_hand_offs(bench, programs):
    """In one window with a page of a site: hand-offs to that open site back to back until
    its process is full, then one more, the first page of the site's next process."""
    def sample(program):
        first, first_id = bench.page(0)
        run = program.start(bench, [first])
        try:
            bench.wait_loaded([first_id], f"{program.name}'s first page")
            for _ in range(PAGES_PER_PROCESS):
                run.open(bench.page(0)[0])
            return [t for _, t in run.handoffs]
        finally:
            run.stop()
    tabrinos = [p for p in programs if p.kind == "tabrino"]
    samples = interleaved(bench, tabrinos, bench.options.handoff_runs, sample)
    return {"hand-off to an open site: new page onload, ms":
            {n: [1000 * t for s in v for t in s[:-1]] for n, v in samples.items()},
            f"hand-off of the {PAGES_PER_PROCESS + 1}th page of a site: new page onload, ms":
            {n: [1000 * s[-1] for s in v] for n, v in samples.items()}}


def hand_off_rows(handoffs, site):
    return {f"hand-off to {site}: second start gone, ms":
            {n: [1000 * g for g, _ in v] for n, v in handoffs.items()},
            f"hand-off to {site}: new page onload, ms":
            {n: [1000 * t for _, t in v] for n, v in handoffs.items()}}


def first_and_later_rows(handoffs, per_run, site):
    """The new page's onload of each run's first hand-off apart from the later ones': a
    spare view is only kept once a second page has been opened."""
    first = {n: [1000 * t for i, (_, t) in enumerate(v) if i % per_run == 0]
             for n, v in handoffs.items()}
    later = {n: [1000 * t for i, (_, t) in enumerate(v) if i % per_run != 0]
             for n, v in handoffs.items()}
    return {f"hand-off to {site}: first, new page onload, ms": first,
            f"hand-off to {site}: later, new page onload, ms": later}


# A user's pace: the next address comes a while after the last page has loaded.
HAND_OFF_PAUSE = 1.5


def paced_new_site_hand_offs(bench, programs):
    """Hand-offs to a new site each, one window, each HAND_OFF_PAUSE after the page before
    has loaded."""
    def sample(program):
        first, first_id = bench.page(0)
        run = program.start(bench, [first])
        try:
            bench.wait_loaded([first_id], f"{program.name}'s first page")
            for site in range(1, SITES):
                time.sleep(HAND_OFF_PAUSE)
                run.open(bench.page(site)[0])
            return [t for _, t in run.handoffs]
        finally:
            run.stop()
    tabrinos = [p for p in programs if p.kind == "tabrino"]
    samples = interleaved(bench, tabrinos, bench.options.memory_runs, sample)
    return {"paced hand-off to a new site: first, new page onload, ms":
            {n: [1000 * s[0] for s in v] for n, v in samples.items()},
            "paced hand-off to a new site: later, new page onload, ms":
            {n: [1000 * t for s in v for t in s[1:]] for n, v in samples.items()}}


def open_close_cycles(bench, programs):
    """Growth of the process tree from after the first open/close cycle to after the last,
    and the web processes left then."""
    cycles = bench.options.cycles

    def sample(program):
        url, page_id = bench.page()
        run = program.start(bench, [url])
        try:
            bench.wait_loaded([page_id], f"{program.name}'s first page")
            after = []
            for cycle in range(cycles):
                run.open(bench.page()[0])
                run.close_last()
                if cycle in (0, cycles - 1):
                    after.append(settled(run))
            (rss1, pss1, _, _), (rssn, pssn, webn, _) = after
            return rssn - rss1, pssn - pss1, webn
        finally:
            run.stop()
    samples = interleaved(bench, programs, bench.options.cycle_runs, sample)
    label = f"{cycles} open/close cycles"
    return {f"{label}: RSS growth, MB": {n: [s[0] for s in v] for n, v in samples.items()},
            f"{label}: PSS growth, MB": {n: [s[1] for s in v] for n, v in samples.items()},
            f"{label}: web processes after": {n: [s[2] for s in v] for n, v in samples.items()}}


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


def start_with_orphaned_session(bench, programs):
    """Tabrino's start to onload without a session file and with an orphaned one of
    SESSION_TABS tabs, interleaved; the orphaned runs must have offered it."""
    tabrinos = [p for p in programs if p.kind == "tabrino"]
    times = {(p.name, orphan): [] for p in tabrinos for orphan in (False, True)}
    for _ in range(bench.options.runs):
        for program in tabrinos:
            for orphan in (False, True):
                url, page_id = bench.page()
                started = time.monotonic()
                run = TabrinoRun(bench, program.binary, [url],
                                 write_orphan_session if orphan else None)
                try:
                    bench.wait_loaded([page_id], f"{program.name}'s first page")
                    times[program.name, orphan].append(bench.beacon_time(page_id) - started)
                    if orphan:
                        run.log.wait("session-offer", pages=SESSION_TABS)
                finally:
                    run.stop()
    label = f"start to onload with a {SESSION_TABS}-tab orphaned session"
    return {f"{label}: none, ms": {p.name: [1000 * t for t in times[p.name, False]]
                                   for p in tabrinos},
            f"{label}: with, ms": {p.name: [1000 * t for t in times[p.name, True]]
                                   for p in tabrinos},
            f"{label}: with / none": {
                p.name: [statistics.median(times[p.name, True]) /
                         statistics.median(times[p.name, False])] for p in tabrinos}}


FIGURES = [start_to_onload, start_with_orphaned_session, one_page, same_site_pages,
           cross_site_pages, site_hand_offs, paced_new_site_hand_offs, open_close_cycles]


# ---------------------------------------------------------------------------------------------
# The table


def p95(values):
    """The 95th percentile, taken between the nearest ranks."""
    ordered = sorted(values)
    rank = 0.95 * (len(ordered) - 1)
    low = int(rank)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (rank - low)


def cell(values):
    if not values:
        return "n/a"
    digits = 0 if max(abs(v) for v in values) >= 10 else 1
    return (f"{statistics.median(values):.{digits}f} / {p95(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def ratio(values, floor):
    if not values or not floor or statistics.median(floor) == 0 or p95(floor) == 0:
        return "n/a"
    return (f"{statistics.median(values) / statistics.median(floor):.2f} / "
            f"{p95(values) / p95(floor):.2f}")


FLOORS = ("bare", "bare+sandbox")


def print_table(names, rows):
    floors = [f for f in FLOORS if f in names]
    others = [n for n in names if n not in floors]
    pairs = [(n, f) for f in floors for n in others]
    header = (["figure: median / p95 (min-max)"] + names + [f"{n}/{f}" for n, f in pairs])
    lines = [header]
    for label, samples in rows.items():
        lines.append([label] + [cell(samples.get(n)) for n in names]
                     + [ratio(samples.get(n), samples.get(f)) for n, f in pairs])
    widths = [max(len(row[i]) for row in lines) for i in range(len(header))]
    for row in lines:
        print("  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i])
                        for i, c in enumerate(row)), flush=True)


def programs_from(options):
    programs = [Program("Tabrino", "tabrino", options.tabrino)]
    for variant in options.variant:
        name, _, binary = variant.partition("=")
        programs.append(Program(name, "tabrino", binary))
    programs.append(Program("bare", "bare", options.bare))
    if options.bare_sandbox:
        programs.append(Program("bare+sandbox", "bare", options.bare, ("--sandbox",)))
    for variant in options.bare_variant:
        name, _, binary = variant.partition("=")
        programs.append(Program(name, "bare", binary))
    if options.surf and shutil.which("surf"):
        programs.append(Program("surf", "surf", shutil.which("surf")))
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tabrino", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=PATH",
                        help="another Tabrino build to measure alongside (a launcher's path)")
    parser.add_argument("--bare-variant", action="append", default=[], metavar="NAME=PATH",
                        help="another bare program to measure alongside (ratios stay to --bare)")
    parser.add_argument("--no-bare-sandbox", dest="bare_sandbox", action="store_false",
                        help="leave out the bare program running the engine's sandbox")
    parser.add_argument("--runs", type=int, default=15, help="start-up runs per program")
    parser.add_argument("--memory-runs", type=int, default=3, help="runs per memory figure")
    parser.add_argument("--cycle-runs", type=int, default=1, help="runs of the cycles")
    parser.add_argument("--handoff-runs", type=int, default=9,
                        help=f"windows for the hand-offs to a site, {PAGES_PER_PROCESS} each")
    parser.add_argument("--pages", type=int, default=10, help="pages for the memory figures")
    parser.add_argument("--cycles", type=int, default=100, help="open/close cycles")
    parser.add_argument("--only", action="append", default=[],
                        choices=[f.__name__ for f in FIGURES], help="measure only these")
    parser.add_argument("--no-surf", dest="surf", action="store_false",
                        help="leave surf out even when it is installed")
    parser.add_argument("--work-dir", help="where profiles and logs go (kept when given)")
    parser.add_argument("--favorites-menu", help="the favourites drop-down bench, run in the session")
    parser.add_argument("--bookmark-import", help="the bookmark import bench")
    options = parser.parse_args()
    keep = options.work_dir is not None
    if not keep:
        options.work_dir = tempfile.mkdtemp(prefix="tabrino-bench-")
    os.makedirs(options.work_dir, exist_ok=True)

    programs = programs_from(options)
    figures = [f for f in FIGURES if not options.only or f.__name__ in options.only]
    rows = {}
    bench = Bench(options)
    try:
        for figure in figures:
            rows.update(figure(bench, programs))
        if options.favorites_menu and not options.only:
            subprocess.run([options.favorites_menu], env=bench.fresh_env(), check=False)
        if options.bookmark_import and not options.only:
            subprocess.run([options.bookmark_import], env=bench.fresh_env(), check=False)
    finally:
        bench.close()
        if not keep:
            shutil.rmtree(options.work_dir, ignore_errors=True)
    print_table([p.name for p in programs], rows)


if __name__ == "__main__":
    main()
