#!/usr/bin/env python3
"""Where an idle process wakes up: strace -f of a process started by the caller, summarised per thread.

Every return from a call that sleeps (poll, ppoll, epoll_wait, select, futex waits, nanosleep,
...) is one wake-up. They are grouped by thread name, call and cause: a timeout (with the timeout
asked for, which names the timer behind it), a ready file descriptor, or a futex wake by another
thread.

    python3 bench/idle/wakeups.py <pid> [seconds]
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

SLEEPERS = {"poll", "ppoll", "epoll_wait", "epoll_pwait", "select", "pselect6", "futex", "nanosleep",
            "clock_nanosleep", "read", "recvmsg", "wait4"}
LINE = re.compile(r"^(\d+)\s+\S+\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)$")
RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$")


def timeout_of(name, args):
    if name == "poll":
        m = re.search(r"\], \d+, (-?\d+)\)", args)
        return f"{m.group(1)} ms" if m else "?"
    if name == "ppoll":
        m = re.search(r"tv_sec=(\d+), tv_nsec=(\d+)", args)
        return f"{int(m.group(1)) * 1000 + int(m.group(2)) // 1000000} ms" if m else "none"
    if name in ("epoll_wait", "epoll_pwait"):
        m = re.search(r", \d+, (-?\d+)", args)
        return f"{m.group(1)} ms" if m else "?"
    if name == "futex":
        return "wait" if "FUTEX_WAIT" in args else "wake"
    return ""


def summarise(path, pid, seconds):
    names = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                names[tid] = f.read().strip()
        except OSError:
            pass
    pending = {}
    counts = collections.Counter()
    with open(path) as f:
        for raw in f:
            m = LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            tid, rest = m.groups()
            r = RESUMED.match(rest)
            if r:
                name, tail = r.groups()
                args = pending.pop(tid, "")
            else:
                c = CALL.match(rest)
                if not c:
                    continue
                name, tail = c.groups()
                if tail.endswith("<unfinished ...>"):
                    pending[tid] = tail
                    continue
                args = tail
            if name not in SLEEPERS or (name == "futex" and "FUTEX_WAIT" not in args):
                continue
            if name in ("read", "recvmsg") and "EAGAIN" in tail:
                continue
            cause = "timeout" if "Timeout" in tail or re.search(r"= 0$", tail.strip()) and name != "futex" else "event"
            if name == "futex" and "ETIMEDOUT" in tail:
                cause = "timeout"
            counts[(names.get(tid, tid), name, timeout_of(name, args), cause)] += 1
    print(f"{'thread':16} {'call':14} {'asked':>10} {'cause':8} {'per s':>7}")
    for (thread, name, asked, cause), n in counts.most_common():
        print(f"{thread:16} {name:14} {asked:>10} {cause:8} {n / seconds:7.2f}")
    print(f"total sleeping-call returns per second: {sum(counts.values()) / seconds:.1f}")


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "trace")
        subprocess.run(["timeout", "-s", "INT", str(seconds), "strace", "-f", "-tt", "-qq", "-o", out,
                        "-e", "trace=" + ",".join(sorted(SLEEPERS)), "-p", str(pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        summarise(out, pid, seconds)


if __name__ == "__main__":
    main()
