#!/usr/bin/env python3
"""Many pages on one live panel (a home cockpit's screens): the demo panel
flies the same stretch of the demo approach with one page on the push
stream, then with 32 (--max-viewers 32). Every page gets every frame, the
same frames in the same order, at the tick, and none starts again from the
state (a page that fell behind would). The server encodes each frame once
for all pages: its CPU time for 32 pages must stay below 8 times its time
for one (counted by the kernel, not timed). Prints the numbers: bytes a page
gets per second of flight, CPU time of the server and of its module worker,
and how far apart the pages get a tick's frames.

usage: test_viewers.py BIN_DIR [--viewers N] [--seconds S]"""
import argparse
import multiprocessing
import os
import re
import selectors
import socket
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A frame, or the flight's state (sent every tick while it plays, and when it pauses).
EVENT = re.compile(rb'data: \{"type":"(?:frame","gauge":(\d+),"tick":(\d+)|flight".*?"playing":(true|false))')
START = 10  # s into the approach: the gear and the flaps moving, then the turn
CLOCK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK


def worker_pid(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        children = f.read().split()
    return int(children[0]) if children else None


def read_pages(host, count, seconds, ready, go):
    """`count` pages on the push stream, read in one loop until `seconds`
    after `go` is set: per page, [(gauge, tick, arrival)] of its frames while
    the flight played, the state messages it got and its bytes."""
    sel = selectors.DefaultSelector()
    pages = []
    for _ in range(count):
        name, port = host.rsplit(":", 1)
        sock = socket.create_connection((name, int(port)), timeout=10)
        sock.sendall(("GET /api/events HTTP/1.1\r\nHost: %s\r\nSec-Fetch-Site: same-origin\r\n\r\n" % host).encode())
        sock.setblocking(False)
        page = {"sock": sock, "rest": b"", "frames": [], "states": 0, "bytes": 0, "phase": 0}
        pages.append(page)
        sel.register(sock, selectors.EVENT_READ, page)
    ready.set()
    go.wait()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for key, _ in sel.select(0.2):
            page = key.data
            try:
                data = page["sock"].recv(1 << 20)
            except BlockingIOError:
                continue
            now = time.monotonic()
            data = page["rest"] + data
            cut = data.rfind(b"\n\n") + 2
            page["rest"] = data[cut:]
            for m in EVENT.finditer(data, 0, cut):
                if m.group(3):  # 0 before the flight plays, 1 while it plays, 2 once it has paused
                    page["phase"] = 1 if m.group(3) == b"true" and page["phase"] < 2 else 2 if page["phase"] else 0
                elif page["phase"] == 1:
                    page["frames"].append((int(m.group(1)), int(m.group(2)), now))
            if page["phase"] == 1:
                page["bytes"] += cut  # of the flight played (the snapshot before it not counted)
            page["states"] += data.count(b'data: {"type":"state"', 0, cut)
    for page in pages:
        page["sock"].close()
    return [(p["frames"], p["states"], p["bytes"]) for p in pages]


def fly(server, viewers, seconds):
    """The stretch flown with `viewers` pages: (the pages' results, server
    CPU s, worker CPU s, ticks flown, the ticks' frames first seen)."""
    server.request("POST", "/api/flight", {"action": "pause"})
    server.request("POST", "/api/flight", {"action": "seek", "time": START})
    groups = min(viewers, 4)  # reading processes, each with a share of the pages
    shares = [viewers // groups + (1 if i < viewers % groups else 0) for i in range(groups)]
    ctx = multiprocessing.get_context("fork")
    readies = [ctx.Event() for _ in shares]
    go, results = ctx.Event(), ctx.Queue()
    readers = [ctx.Process(target=lambda n, r: results.put(read_pages(server.host, n, seconds + 2, r, go)),
                           args=(n, r), daemon=True) for n, r in zip(shares, readies)]
    for r in readers:
        r.start()
    for r in readies:
        r.wait(20)
    time.sleep(1)  # every page's snapshot read
    worker = worker_pid(server.pid)
    cpu0, work0 = cpu_seconds(server.pid), cpu_seconds(worker)
    go.set()
    start = server.request("POST", "/api/flight", {"action": "play"})[1]["time"]
    time.sleep(seconds)
    stop = server.request("POST", "/api/flight", {"action": "pause"})[1]["time"]
    cpu, work = cpu_seconds(server.pid) - cpu0, cpu_seconds(worker) - work0
    pages = [page for _ in readers for page in results.get(timeout=60)]
    for r in readers:
        r.join(10)
    return pages, cpu, work, round((stop - start) * 18)


def check(pages, viewers, ticks):
    """Problems with what the pages got. A page that reads two ticks at once
    gets them as one chunk, each gauge's frames in order: the pages are
    compared gauge by gauge, over the ticks every page saw played."""
    problems = []
    if len(pages) != viewers:
        return ["%d pages read, not %d" % (len(pages), viewers)]
    if any(not frames for frames, _, _ in pages):
        return ["a page got no frames"]
    lo = max(min(t for _, t, _ in frames) for frames, _, _ in pages)
    hi = min(max(t for _, t, _ in frames) for frames, _, _ in pages)
    if hi - lo + 1 < ticks - 4:
        problems.append("the pages share frames of ticks %d to %d, of %d flown" % (lo, hi, ticks))

    def by_gauge(frames):
        out = {}
        for g, t, _ in frames:
            if lo <= t <= hi:
                out.setdefault(g, []).append(t)
        return out

    first = by_gauge(pages[0][0])
    seen = sorted({t for ts in first.values() for t in ts})
    if len(seen) != hi - lo + 1:
        problems.append("ticks without frames: %d of %d to %d" % (hi - lo + 1 - len(seen), lo, hi))
    for i, (frames, states, _) in enumerate(pages):
        got = by_gauge(frames)
        if got != first:
            wrong = [g for g in set(got) | set(first) if got.get(g) != first.get(g)]
            problems.append("page %d got other frames than page 0 of gauges %s" % (i, sorted(wrong)))
        if any(ts != sorted(ts) for ts in got.values()):
            problems.append("page %d got a gauge's frames out of order" % i)
        if states != 1:
            problems.append("page %d got the state %d times" % (i, states))
    return problems


def spread(pages):
    """Per tick, how far apart (ms) the pages got its first frame."""
    seen = {}
    for frames, _, _ in pages:
        firsts = {}
        for _, t, at in frames:
            firsts.setdefault(t, at)
        for t, at in firsts.items():
            seen.setdefault(t, []).append(at)
    return sorted((max(v) - min(v)) * 1000 for v in seen.values() if len(v) == len(pages))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--viewers", type=int, default=32)
    ap.add_argument("--seconds", type=float, default=8)
    args = ap.parse_args()
    panel = ["--panel", os.path.join(ROOT, "demo", "panel.cfg"), "--flight", os.path.join(ROOT, "demo", "approach.csv"),
             "--max-viewers", str(args.viewers)]
    failures = []
    with Server(os.path.join(args.bin, "panelhost"), panel) as server:
        cost = {}
        for viewers in (1, args.viewers):
            pages, cpu, work, ticks = fly(server, viewers, args.seconds)
            problems = check(pages, viewers, ticks)
            failures += ["%d pages: %s" % (viewers, p) for p in problems]
            apart = spread(pages) or [0]
            flown = ticks / 18
            cost[viewers] = cpu
            print("%2d page%s: %d ticks flown, %.0f bytes a page per second of flight, %d frames each; server CPU "
                  "%.2f s (%.1f %% of a core), module worker %.2f s; a tick's frames reach the pages within "
                  "%.1f ms of each other (median), %.1f ms (worst)"
                  % (viewers, " " if viewers == 1 else "s", ticks, statistics.mean(p[2] for p in pages) / flown,
                     len(pages[0][0]), cpu, 100 * cpu / args.seconds, work, statistics.median(apart), apart[-1]))
        ratio = cost[args.viewers] / max(cost[1], 0.01)
        print("server CPU, %d pages against one: %.2f x" % (args.viewers, ratio))
        if ratio >= 8:
            failures.append("%d pages cost the server %.2f x the CPU of one (at most 8 x)" % (args.viewers, ratio))
        if not server.alive():
            failures.append("the server ended: " + "".join(server.stderr)[-2000:])
    for f in failures:
        print("FAIL", f)
    print("viewers: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
