#!/usr/bin/env python3
"""The live bridge against a real FlightGear (scripts/flightgear: the c172p in
the air on the PHNL 08L approach, its autopilot on the ILS, speed-up x4),
serving the demo panel with `panelhost serve --flightgear`:

  - the altimeter and the airspeed indicator follow the feed within a tick;
  - the radio altimeter's callouts play in descending order as the height
    above ground crosses their heights;
  - a click on our Flaps gauge moves FlightGear's flaps (read back from its
    own feed) within a second;
  - FlightGear stopped: the page is told the data is stale and the values
    hold; started again (the amphibious c172p), the data is live again;
  - a click on our gear lever moves the amphibious c172p's gear command, and
    its legs follow.

The test sits between FlightGear and the bench: FlightGear sends to the
test's port, which passes each datagram on to the bench and notes when.

  test_integration.py BIN SOURCE_DIR

Where fgfs is not installed the test says so in one line and is skipped
(exit 77), unless VANDOR_REQUIRE_FLIGHTGEAR=1 (CI), which makes that a failure.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import http.client

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_support import OWN_PAGE, Server, wait_for  # noqa: E402

TICK = 1 / 18
FG_PORT = int(os.environ.get("VANDOR_FLIGHTGEAR_TEST_PORT", "5720"))
BENCH_PORT = FG_PORT + 10
CALLOUT_FEET = {60: 2500, 70: 1000, 80: 500, 90: 400, 100: 300, 110: 200, 120: 100, 130: 50, 140: 40,
                150: 30, 160: 20, 170: 10}

failures = []
passed = []


def check(ok, what):
    (passed if ok else failures).append(what)
    print(("ok   " if ok else "FAIL ") + what, flush=True)


class Relay:
    """FlightGear's datagrams, noted and passed on to the bench."""

    def __init__(self):
        self.rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rx.bind(("127.0.0.1", FG_PORT))
        self.rx.settimeout(0.2)
        self.tx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.seen = []  # (monotonic time, fields)
        self.running = True
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while self.running:
            try:
                data = self.rx.recv(65536)
            except socket.timeout:
                continue
            now = time.monotonic()
            self.tx.sendto(data, ("127.0.0.1", BENCH_PORT))
            fields = {}
            for item in data.decode(errors="replace").strip().split(",")[1:]:
                key, _, value = item.partition("=")
                try:
                    fields[key] = float(value)
                except ValueError:
                    fields[key] = value
            self.seen.append((now, fields))

    def latest(self):
        return self.seen[-1][1] if self.seen else {}


class Stream:
    """The page's push stream, every message with the time it came."""

    def __init__(self, server):
        self.messages = []
        self.conn = http.client.HTTPConnection(server.host, timeout=600)
        self.conn.request("GET", "/api/events", headers=OWN_PAGE)
        self.response = self.conn.getresponse()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        try:
            while True:
                line = self.response.fp.readline()
                if not line:
                    return
                if line.startswith(b"data: "):
                    self.messages.append((time.monotonic(), json.loads(line[6:])))
        except (OSError, ValueError):
            return

    def of(self, kind, since=0):
        return [(t, m) for t, m in self.messages if m["type"] == kind and t >= since]


def wait(predicate, seconds):
    """predicate()'s first true value within `seconds`, else None."""
    try:
        return wait_for(predicate, seconds, "")
    except AssertionError:
        return None


def flightgear(source, *args):
    run = subprocess.run([os.path.join(source, "scripts", "flightgear"), *args, "--port", str(FG_PORT)],
                         capture_output=True, text=True, timeout=400)
    print(run.stdout.strip(), run.stderr.strip(), flush=True)
    return run.returncode == 0


def follows_within_a_tick(relay, stream, variable, field, start, end):
    """The share of datagrams whose value the page had within two ticks, and the latencies."""
    shown = [(t, m["values"][variable]) for t, m in stream.of("values", start) if variable in m["values"]]
    datagrams = [(t, f[field]) for t, f in relay.seen if start <= t <= end and field in f]
    late = []
    for i, (t, value) in enumerate(datagrams):
        later = {v for _, v in datagrams[i:]}
        when = next((ts for ts, v in shown if ts >= t - 0.001 and v in later), None)
        late.append(when - t if when is not None else 99)
    within = sum(1 for d in late if d <= 2 * TICK)
    return within, len(late), sorted(late)


def gauge_box(panel, name, event):
    g = next(g for g in panel["gauges"] if g["name"] == name)
    box = next(b for b in g["mouse"] if b["event"] == event)
    return g["id"], box["x"] + box["w"] // 2, box["y"] + box["h"] // 2


def main():
    bin_dir, source = sys.argv[1:3]
    if not (shutil.which("fgfs") or os.access("/usr/games/fgfs", os.X_OK)):
        print("flightgear_integration: skipped: FlightGear (fgfs) is not installed; scripts/bootstrap --flightgear installs it")
        return 1 if os.environ.get("VANDOR_REQUIRE_FLIGHTGEAR") == "1" else 77
    panelhost = os.path.join(bin_dir, "panelhost")
    relay = Relay()
    server = None
    try:
        if not flightgear(source, "start", "--speed-up", "4"):
            check(False, "scripts/flightgear start brings FlightGear up")
            return 1
        server = Server(panelhost, ["--panel", os.path.join(source, "demo", "panel.cfg"),
                                    "--flightgear", "127.0.0.1:%d,%d" % (BENCH_PORT, FG_PORT + 1)])
        stream = Stream(server)
        status, panel = server.request("GET", "/api/panel")
        live = wait(lambda: [m for _, m in stream.of("flightgear") if m["flightgear"]["state"] == "live"], 10)
        check(bool(live), "the page is told FlightGear is live")
        if live:
            untaken = live[-1]["flightgear"]["untaken"]
            check(any(u.startswith("gear_down: fixed gear") for u in untaken) and
                  any(u.startswith("cowl_flaps_open:") for u in untaken),
                  "the page lists the events the c172p cannot take (gear, cowl flaps)")

        # The needles follow the feed.
        start = time.monotonic()
        time.sleep(6)
        for variable, field, name in (("74", "alt", "altimeter"), ("61", "ias", "airspeed")):
            within, total, late = follows_within_a_tick(relay, stream, variable, field, start + 0.5,
                                                        time.monotonic() - 0.5)
            median = late[len(late) // 2] if late else 99
            check(total > 20 and within >= 0.9 * total,
                  "%s: %d of %d datagrams on the page within two ticks (median %.0f ms)" %
                  (name, within, total, median * 1000))

        # The callouts, as the aircraft descends to 150 ft above the ground.
        descent = time.monotonic()
        wait(lambda: relay.latest().get("agl", 1e9) < 150, 240)
        time.sleep(1)
        sounds = stream.of("sound", descent - 6)
        heights = [CALLOUT_FEET.get(m["sound"]) for _, m in sounds if m["sound"] in CALLOUT_FEET]
        check(len(heights) >= 3 and heights == sorted(heights, reverse=True) and len(set(heights)) == len(heights),
              "callouts in descending order: %s ft" % heights)
        crossed = True
        for t, m in sounds:
            feet = CALLOUT_FEET.get(m["sound"])
            before = [f["agl"] for ts, f in relay.seen if ts <= t and "agl" in f]
            if feet and before and not (feet - 60 <= before[-1] <= feet + 1):
                crossed = False
                print("  callout %d ft with the aircraft at %.0f ft" % (feet, before[-1]))
        check(bool(sounds) and crossed, "each callout as the height above ground crosses it")

        # A click on our flaps gauge moves FlightGear's flaps.
        flaps = relay.latest().get("flaps", 0)
        event = 0x100DE if flaps < 0.9 else 0x100DF
        gauge, x, y = gauge_box(panel, "Flaps", event)
        clicked = time.monotonic()
        server.request("POST", "/api/click", {"gauge": gauge, "x": x, "y": y})
        moved = wait(lambda: abs(relay.latest().get("flaps", flaps) - flaps) > 0.01, 5)
        check(moved is not None and time.monotonic() - clicked <= 1.0,
              "a click on Flaps moves FlightGear's flaps within a second (%.2f s)" % (time.monotonic() - clicked))

        # FlightGear stops: the data is stale, the values hold.
        flightgear(source, "stop")
        stopped = time.monotonic()
        stale = wait(lambda: [m for t, m in stream.of("flightgear", stopped - 5) if m["flightgear"]["state"] == "stale"], 10)
        check(bool(stale), "FlightGear stopped: the page is told the data is stale")
        if stale:
            check("hold the last values" in stale[-1]["flightgear"]["text"], "the stale status says the gauges hold")
        time.sleep(1.5)
        check(not [m for t, m in stream.of("values", stopped + 2.5) if "74" in m["values"]],
              "while stale the altimeter holds its last value")

        # Started again, the amphibious c172p: live again.
        restarted = time.monotonic()
        if not flightgear(source, "start", "--aircraft", "c172p-amphibious", "--speed-up", "4"):
            check(False, "FlightGear starts again")
            return 1
        again = wait(lambda: [m for t, m in stream.of("flightgear", restarted)
                              if m["flightgear"]["state"] == "live" and m["flightgear"]["aircraft"] == "c172p-amphibious"], 20)
        check(bool(again), "FlightGear started again: the page is told it is live (c172p-amphibious)")
        check(bool(wait(lambda: [m for t, m in stream.of("values", restarted) if "74" in m["values"]], 10)),
              "the altimeter follows again")

        # The gear lever: up, and the amphibious c172p's gear follows.
        down = relay.latest().get("gear_cmd", 1)
        event = 0x1021F if down else 0x10220
        gauge, x, y = gauge_box(panel, "Landing_Gear", event)
        legs = relay.latest().get("gear0", 1)
        clicked = time.monotonic()
        server.request("POST", "/api/click", {"gauge": gauge, "x": x, "y": y})
        moved = wait(lambda: relay.latest().get("gear_cmd", down) != down, 5)
        check(moved is not None and time.monotonic() - clicked <= 1.0,
              "a click on the gear lever moves the amphibious c172p's gear command within a second (%.2f s)" %
              (time.monotonic() - clicked))
        legs_moved = wait(lambda: abs(relay.latest().get("gear0", legs) - legs) > 0.01, 10)
        check(legs_moved is not None, "its gear legs move (gear0 %.2f -> %.2f)" % (legs, relay.latest().get("gear0", -1)))
    finally:
        if server:
            server.stop()
        flightgear(source, "stop")
        relay.running = False
    print("flightgear integration: %d passed, %d failed" % (len(passed), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
