#!/usr/bin/env python3
"""Benchmark of the live panel's push stream (prints numbers, asserts only
that frames come): every gauge of the module on one panel, a flight moving
the variables of all of them.

- frames per second pushed, at the host's tick (1/18 s) and flat out
  (--update-time 0.005), counting gauge pictures and whole-panel updates;
- latency from a slider change (POST /api/set) to the airspeed's new frame
  on the stream, with the flight paused;
- requests on kept-alive connections (POST /api/set, as a dragged slider
  sends them), one client and 20 at once: requests per second and the
  latency of each, median and tail.

usage: bench_serve.py BIN_DIR [--seconds S]"""
import argparse
import concurrent.futures
import http.client
import json
import os
import socket
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import OWN_PAGE, Server, wait_for  # noqa: E402

# Variables that move every gauge of the panel (host units, by id).
MOVING = {61: (40, 200), 62: (0, 90), 74: (0, 9000), 614: (0, 760), 65: (-2000, 2000), 84: (0, 359),
          855: (0, 359), 854: (0, 359), 45: (0, 359), 849: (-1, 1), 850: (-1, 1), 128: (0, 16384),
          129: (0, 16384), 130: (0, 16384), 783: (-0.3, 0.3), 787: (-0.3, 0.3), 328: (0, 16383),
          329: (0, 16383), 362: (0, 1), 303: (0, 50), 304: (0, 50), 331: (0, 16383), 336: (11, 14),
          3: (0, 23), 4: (0, 59), 5: (0, 59)}


def flight_file(seconds):
    f = tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False)
    ids = sorted(MOVING)
    f.write("time," + ",".join(str(i) for i in ids) + "\n")
    steps = max(2, int(seconds))
    for k in range(steps + 1):
        t = k * seconds / steps * 4
        f.write("%g," % t + ",".join("%g" % (MOVING[i][k % 2]) for i in ids) + "\n")
    f.close()
    return f.name


class Stream:
    """Reads the push stream on a thread, keeping (arrival time, message) of frames."""

    def __init__(self, server):
        self.frames = []
        self.lock = threading.Lock()
        self.conn = http.client.HTTPConnection(server.host, timeout=30)
        self.conn.request("GET", "/api/events", headers=OWN_PAGE)
        self.sock = self.conn.sock  # the response may take it over
        self.resp = self.conn.getresponse()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.resp.fp:
                if line.startswith(b'data: {"type":"frame"'):
                    m = json.loads(line[6:])
                    with self.lock:
                        self.frames.append((time.monotonic(), m["gauge"]))
        except (OSError, ValueError):
            pass

    def since(self, t):
        with self.lock:
            return [f for f in self.frames if f[0] >= t]

    def close(self):
        # Shut the socket first: the reading thread holds the response open.
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.conn.close()


def throughput(panelhost, seconds, update_time):
    flight = flight_file(seconds)
    try:
        with Server(panelhost, ["--flight", flight, "--update-time", str(update_time)]) as s:
            gauges = len(s.request("GET", "/api/panel")[1]["gauges"])
            stream = Stream(s)
            time.sleep(0.5)  # the snapshot
            s.request("POST", "/api/flight", {"action": "play"})
            start = time.monotonic()
            time.sleep(seconds)
            frames = len(stream.since(start))
            stream.close()
            return gauges, frames / seconds
    finally:
        os.remove(flight)


def latency(panelhost, samples):
    with Server(panelhost, ["Airspeed", "Altimeter", "HSI"]) as s:
        airspeed = next(g["id"] for g in s.request("GET", "/api/panel")[1]["gauges"] if g["name"] == "Airspeed")
        stream = Stream(s)
        time.sleep(0.5)
        out = []
        for k in range(samples):
            t0 = time.monotonic()
            s.request("POST", "/api/set", {"variable": "airspeed", "value": 60 + 10 * (k % 10)})
            wait_for(lambda: any(g == airspeed for _, g in stream.since(t0)), 5, "the airspeed frame")
            arrived = next(t for t, g in stream.since(t0) if g == airspeed)
            out.append((arrived - t0) * 1000)
            time.sleep(0.03)
        stream.close()
        return out


def kept_alive_client(host, start, end):
    """One client of kept_alive, in a process of its own (the clients must
    not share one interpreter's lock): its latencies in ms, and how many
    requests failed on a connection the server closed."""
    body = json.dumps({"variable": "airspeed", "value": 80}).encode()
    conn = http.client.HTTPConnection(host, timeout=10)
    ms, closed = [], 0
    time.sleep(max(0.0, start - time.time()))
    while time.time() < end:
        t0 = time.perf_counter()
        try:
            conn.request("POST", "/api/set", body, {"Content-Type": "application/json"})
            conn.getresponse().read()
        except (OSError, http.client.HTTPException):
            conn.close()
            closed += 1
            continue
        ms.append((time.perf_counter() - t0) * 1000)
    conn.close()
    return ms, closed


def kept_alive(panelhost, clients, seconds):
    """(requests per second, sorted latencies in ms, requests failed on a
    closed connection) of `clients` clients, each on a kept-alive connection
    (a new one when the server closes it), sending /api/set for `seconds`."""
    with Server(panelhost, ["Airspeed", "Altimeter", "HSI"]) as s:
        start = time.time() + 1  # the processes started
        with concurrent.futures.ProcessPoolExecutor(clients) as pool:
            results = list(pool.map(kept_alive_client, [s.host] * clients, [start] * clients,
                                    [start + seconds] * clients))
        ms = sorted(m for out, _ in results for m in out)
        return len(ms) / seconds, ms, sum(closed for _, closed in results)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--seconds", type=float, default=10)
    args = ap.parse_args()
    panelhost = os.path.join(args.bin, "panelhost")
    ok = True
    for label, update in [("host tick 1/18 s", 1 / 18), ("flat out", 0.005)]:
        gauges, fps = throughput(panelhost, args.seconds, update)
        print("frames pushed, %s: %.1f gauge frames/s = %.1f full-panel frames/s (%d gauges)"
              % (label, fps, fps / gauges, gauges))
        ok = ok and fps > 0
    ms = latency(panelhost, max(5, int(args.seconds * 4)))
    ms.sort()
    print("slider change to new frame: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms (%d samples)"
          % (statistics.median(ms), ms[int(len(ms) * 0.9) - 1], ms[-1], len(ms)))
    for clients in (1, 20):
        rate, ms, closed = kept_alive(panelhost, clients, max(1.0, args.seconds / 2))
        print("kept-alive requests, %d client%s: %.0f requests/s, median %.2f ms, 90th percentile %.2f ms, "
              "99th %.2f ms (%d requests, %d failed on a closed connection)"
              % (clients, "" if clients == 1 else "s", rate, statistics.median(ms), ms[int(len(ms) * 0.9)],
                 ms[int(len(ms) * 0.99)], len(ms), closed))
        ok = ok and len(ms) > 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
