#!/usr/bin/env python3
"""The resident suite left idle on a private X server (Xvfb, openbox, its own session bus).

Opens 0, 40 and 100 plain client windows in turn and, after a settling time, reads over a window
of T seconds the CPU time, context switches (as wake-ups) and resident memory of the suite and,
when installed, of a peer panel (tint2) running beside it. Only processes started here are read.

    python3 bench/idle/idle_bench.py --build build            # taskbar on and off, 60 s each
    python3 bench/idle/idle_bench.py --seconds 120 --counts 0,40,100 --modes on
    python3 bench/idle/idle_bench.py --seconds 5 --settle 2    # a quick smoke run
    python3 bench/idle/idle_bench.py --counts "" --modes off --compare /tmp/before/Tovrika
        # window churn alone: the cost of each window opened and closed, this build against another's

Window churn (--churn N, 40 unless 0): after the idle counts, one client opens a window, waits until the window manager shows it,
closes it, and again, N times at --churn-interval. The cost per window is what the suite (and the
peer) spent from the first window until --settle seconds after the last, less what they spend idle
over as long (read just before), divided by N. With --compare, each of the given executables runs
the same case in turn in this run, alternating for --rounds rounds.
"""
import argparse
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def cpu_ticks(pid):
    # utime and stime of the whole process (all threads, living and gone), fields 14 and 15.
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def switches(pid):
    """Context switches by thread id. Every sleep ends in a wake-up; a thread's counts live in its
    own status file."""
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        counts[tid] = counts.get(tid, 0) + int(line.split()[1])
        except FileNotFoundError:
            pass
    return counts


def switches_between(before, after):
    """The switches of the threads alive at the end since the start (a new thread's from zero).
    A thread that ended inside the window takes its counts with it: the sum is then a lower bound,
    told by the second value."""
    total = sum(n - before.get(tid, 0) for tid, n in after.items())
    return total, any(tid not in after for tid in before)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


class Drain(threading.Thread):
    """Copies a pipe to a log file and announces the first line holding a marker."""

    def __init__(self, pipe, path, marker=None):
        super().__init__(daemon=True)
        self.pipe, self.path, self.marker = pipe, path, marker
        self.seen = threading.Event()
        self.start()

    def run(self):
        with open(self.path, "ab") as log:
            for line in self.pipe:
                log.write(line)
                log.flush()
                if self.marker and self.marker in line:
                    self.seen.set()


class Session:
    def __init__(self, args, taskbar, peer):
        self.args, self.taskbar = args, taskbar
        self.tmp = tempfile.mkdtemp(prefix="tovrika-idle-")
        self.procs = []  # started here, stopped in reverse order
        self.clients = []
        self.env = dict(os.environ)
        for k in ("XAUTHORITY", "TOVRIKA_PROBE_ROLE", "WAYLAND_DISPLAY"):
            self.env.pop(k, None)
        home = os.path.join(self.tmp, "home")
        os.makedirs(home)
        self.env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                        XDG_CACHE_HOME=home + "/.cache", TMPDIR=self.tmp, QT_QPA_PLATFORM="xcb")
        self.peer = None
        try:
            self._start_x()
            self._start_bus()
            self._start_suite()
            if peer:
                self._start_peer()
        except BaseException:
            self.close()
            raise

    def log(self, name):
        return os.path.join(self.tmp, name + ".log")

    def spawn(self, argv, name, **kw):
        out = kw.pop("stdout", None) or open(self.log(name), "ab")
        p = subprocess.Popen(argv, env=self.env, stdout=out, stderr=kw.pop("stderr", subprocess.STDOUT), **kw)
        self.procs.append(p)
        return p

    def wait_window(self, *search):
        # xdotool waits on the server until a matching window exists.
        subprocess.run(["xdotool", "search", "--sync", *search], env=self.env, stdout=subprocess.DEVNULL,
                       timeout=self.args.timeout, check=True)

    def _start_x(self):
        r, w = os.pipe()
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                "-noreset"], "xvfb", pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display")
        self.env["DISPLAY"] = ":" + number
        # xprop reports the root's property as it changes; openbox sets it once it manages the screen.
        spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(spy)
        self.openbox = self.spawn(["openbox", "--sm-disable"], "openbox")
        timer = threading.Timer(self.args.timeout, spy.kill)
        timer.start()
        for line in spy.stdout:
            if b"window id" in line:
                break
        timer.cancel()
        spy.kill()
        spy.wait()
        if self.openbox.poll() is not None:
            raise RuntimeError("openbox did not start")

    def _start_bus(self):
        self.bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], "bus",
                              stdout=subprocess.PIPE, stderr=open(self.log("bus"), "ab"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().decode().strip()

    def _private_bundle(self, suite):
        # A copy under an identifier of its own: at start the suite ends every running copy that
        # shares its identifier, which must not reach any other copy on this machine.
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(suite))))
        bundle = os.path.join(self.tmp, "Tovrika.app")
        shutil.copytree(source, bundle, symlinks=True)
        info = os.path.join(bundle, "Contents", "Info.plist")
        with open(info, "rb") as f:
            plist = plistlib.load(f)
        plist["CFBundleIdentifier"] = f"com.kolbar.tovrika.idlebench.p{os.getpid()}"
        with open(info, "wb") as f:
            plistlib.dump(plist, f)
        return os.path.join(bundle, "Contents", "MacOS", os.path.basename(suite))

    def _start_suite(self):
        exe = self._private_bundle(self.args.suite)
        self.suite = self.spawn([exe], "suite", stdout=open(self.log("suite"), "ab"), stderr=subprocess.PIPE)
        drain = Drain(self.suite.stderr, self.log("suite"), b"Tovrika: event tap started")
        if not drain.seen.wait(self.args.timeout):
            raise RuntimeError("the suite did not start; see " + self.log("suite"))
        if self.taskbar:
            subprocess.run([exe, "tovrika:?key=taskbarEnabled&value=1"], env=self.env, timeout=self.args.timeout,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            self.wait_window("--name", "^Tovrika taskbar$")

    def _start_peer(self):
        self.peer = self.spawn(["tint2"], "tint2")
        self.wait_window("--class", "^tint2$")

    def open_clients(self, count):
        while len(self.clients) < count:
            p = self.spawn([self.args.client, f"Idle client {len(self.clients) + 1}"], "client",
                           stdout=subprocess.PIPE, stderr=open(self.log("client"), "ab"))
            self.clients.append(p)
        for p in self.clients:
            if not getattr(p, "ready", False):
                if p.stdout.readline().strip() != b"ready":
                    raise RuntimeError("a client window did not map")
                p.ready = True

    def named(self):
        named = [("suite", self.suite.pid)]
        if self.peer:
            named.append(("tint2", self.peer.pid))
        return named + [("Xvfb", self.xvfb.pid), ("openbox", self.openbox.pid)]

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self.args.keep_logs:
            print(f"logs in {self.tmp}", file=sys.stderr)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)


def usage(named):
    return {label: (cpu_ticks(pid), switches(pid)) for label, pid in named}


def spent(named, start):
    """named, usage() at the start -> {label: (CPU seconds, wake-ups)} since then"""
    out = {}
    for label, pid in named:
        sw, _ = switches_between(start[label][1], switches(pid))
        out[label] = ((cpu_ticks(pid) - start[label][0]) / CLK_TCK, sw)
    return out


def churn(session, args):
    """The cost of each window opened and closed: [(label, CPU ms, wake-ups)] per window, net of
    the idle rate read just before over as long."""
    named = session.named()
    p = subprocess.Popen([args.client, "--churn", str(args.churn), str(args.churn_interval), "Churn client"],
                         env=session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    session.procs.append(p)
    start, t0 = usage(named), time.monotonic()
    if p.stdout.readline().strip() != b"done":
        raise RuntimeError("the churn client did not finish")
    time.sleep(args.settle)
    busy = spent(named, start)
    elapsed = time.monotonic() - t0
    start = usage(named)
    time.sleep(elapsed)
    idle = spent(named, start)
    return [(label, 1000.0 * max(0.0, busy[label][0] - idle[label][0]) / args.churn,
             max(0, busy[label][1] - idle[label][1]) / args.churn) for label, _ in named]


def measure(named, seconds):
    """named: [(label, pid)] -> [(label, cpu %, wake-ups/s, RSS MiB, threads)]"""
    start = {label: (cpu_ticks(pid), switches(pid)) for label, pid in named}
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    rows = []
    for label, pid in named:
        ticks = cpu_ticks(pid) - start[label][0]
        sw, lost = switches_between(start[label][1], switches(pid))
        rows.append((label, 100.0 * ticks / CLK_TCK / elapsed, sw / elapsed, rss_kib(pid) / 1024.0,
                     f"{threads(pid)}{'*' if lost else ''}"))
    return rows


def strace_summary(session, seconds):
    if not shutil.which("strace"):
        return "strace is not installed"
    # The wake-ups per thread, call and cause (bench/idle/wakeups.py), and the usual table.
    detail = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "wakeups.py"),
                             str(session.suite.pid), str(seconds)], stdout=subprocess.PIPE, text=True).stdout
    out = os.path.join(session.tmp, "strace.txt")
    subprocess.run(["timeout", "-s", "INT", str(seconds), "strace", "-c", "-f", "-o", out, "-p",
                    str(session.suite.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return detail + "\n" + f.read()


def run_churn(args, peer):
    suites = [args.suite] + [os.path.abspath(s) for s in args.compare]
    print(f"window churn: {args.churn} windows opened and closed one every {args.churn_interval} ms; "
          f"cost per window net of idle, after {args.settle:g} s settling")
    print(f"{'suite':40} {'taskbar':8} {'round':>5}  {'process':8} {'CPU ms':>8} {'wake-ups':>9}")
    for mode in args.modes.split(","):
        for r in range(args.rounds):
            for suite in suites:
                args.suite = suite
                session = Session(args, mode == "on", peer)
                try:
                    time.sleep(args.warmup)
                    for label, cpu, wake in churn(session, args):
                        print(f"{suite[-40:]:40} {mode:8} {r + 1:>5}  {label:8} {cpu:8.2f} {wake:9.1f}", flush=True)
                finally:
                    session.close()
    args.suite = suites[0]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--suite", help="the suite's executable (default: the build's bundle)")
    parser.add_argument("--client", help="the client window program (default: the build's)")
    parser.add_argument("--seconds", type=float, default=60, help="length of each measuring window")
    parser.add_argument("--settle", type=float, default=10, help="idle time before each window")
    parser.add_argument("--warmup", type=float, default=30,
                        help="time after the suite starts before the first count: its one-off start-up work "
                             "(the first update check comes 15 s in) is not idle cost")
    parser.add_argument("--counts", default="0,40,100", help="client window counts, ascending (empty: none)")
    parser.add_argument("--modes", default="on,off", help="taskbar on, off or both")
    parser.add_argument("--no-peer", action="store_true", help="leave tint2 out")
    parser.add_argument("--strace", type=float, default=0, help="seconds of strace -c after the last count")
    parser.add_argument("--timeout", type=float, default=60, help="deadline for each start-up step")
    parser.add_argument("--keep-logs", action="store_true")
    parser.add_argument("--churn", type=int, default=40, help="windows to open and close, one at a time, "
                        "after the idle counts (0: none)")
    parser.add_argument("--churn-interval", type=int, default=200, help="milliseconds between two churn windows")
    parser.add_argument("--compare", action="append", default=[],
                        help="another build's suite executable for the churn case (repeatable)")
    parser.add_argument("--rounds", type=int, default=2, help="churn rounds per executable")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    args.suite = args.suite or os.path.join(build, "bundles/Tovrika.app/Contents/MacOS/Tovrika")
    args.client = args.client or os.path.join(build, "bench/tovrika_idle_client")
    for tool in ("Xvfb", "openbox", "dbus-daemon", "xdotool", "xprop", args.suite, args.client, *args.compare):
        if not shutil.which(tool):
            sys.exit(f"missing: {tool}")
    peer = not args.no_peer and shutil.which("tint2") is not None
    if not peer and not args.no_peer:
        print("note: tint2 is not installed; the peer column is left out", file=sys.stderr)
    counts = [int(c) for c in args.counts.split(",") if c.strip()]

    if counts:
        print(f"window {args.seconds:g} s after {args.settle:g} s settling; CPU in % of one core; "
              f"wake-ups = voluntary + involuntary context switches of all threads per second "
              f"(threads marked * lost one that ended inside the window: its wake-ups are not counted)")
        print(f"{'taskbar':8} {'windows':>7}  {'process':8} {'CPU %':>7} {'CPU s/min':>9} {'wake/s':>8} "
              f"{'RSS MiB':>8} {'threads':>7}")
    for mode in args.modes.split(",") if counts else []:
        session = Session(args, mode == "on", peer)
        try:
            time.sleep(args.warmup)
            for n in counts:
                session.open_clients(n)
                time.sleep(args.settle)
                named = session.named()
                for label, cpu, wake, rss, nthreads in measure(named, args.seconds):
                    print(f"{mode:8} {n:>7}  {label:8} {cpu:7.3f} {cpu * 0.6:9.3f} {wake:8.1f} {rss:8.1f} "
                          f"{nthreads:>7}", flush=True)
            if args.strace > 0:
                print(f"-- strace -c -f of the suite for {args.strace:g} s (taskbar {mode}, {counts[-1]} windows)")
                print(strace_summary(session, args.strace), flush=True)
        finally:
            session.close()
    if args.churn > 0:
        run_churn(args, peer)


if __name__ == "__main__":
    main()
