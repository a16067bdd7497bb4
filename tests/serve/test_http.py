#!/usr/bin/env python3
"""Requests the live panel's server must refuse, each with its status and
message, the server serving on after every one; a gauge fault reported on
the push stream while the server keeps running, and a crash inside the
module too; a rebuilt module loaded again with the variables kept.

usage: test_http.py BIN_DIR"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server, events, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BIG = b'{"variable": "airspeed", "value": 1, "pad": "' + b"x" * 20000 + b'"}'

# (name, method, path, body, headers, status, words of the message)
CASES = [
    ("foreign Host", "GET", "/api/panel", None, {"Host": "attacker.example"}, 403, "is not this server"),
    ("foreign Host with our port", "GET", "/", None, {"Host": "rebound.example:PORT"}, 403, "is not this server"),
    ("foreign Origin", "POST", "/api/set", {"variable": "airspeed", "value": 1},
     {"Origin": "http://attacker.example"}, 403, "origin"),
    ("Origin of another port", "GET", "/api/panel", None, {"Origin": "http://127.0.0.1:1"}, 403, "origin"),
    ("oversized body", "POST", "/api/set", BIG, {"Content-Type": "application/json"}, 413, "larger than 16384"),
    ("unknown variable", "POST", "/api/set", {"variable": "warp_factor", "value": 9}, {}, 400,
     'unknown variable "warp_factor"'),
    ("unknown variable with a NUL", "POST", "/api/set", {"variable": "warp\u0000factor", "value": 9}, {}, 400,
     'unknown variable "warp\\x00factor"'),
    ("malformed JSON", "POST", "/api/set", b'{"variable": "airspeed", "value": ', {"Content-Type": "application/json"},
     400, "not well-formed JSON"),
    ("JSON that is not an object", "POST", "/api/set", [1, 2], {}, 400, "must be a JSON object"),
    ("body that is not JSON", "POST", "/api/set", b"variable=airspeed", {"Content-Type": "text/plain"}, 415,
     "must be JSON"),
    ("unknown field", "POST", "/api/set", {"variable": "airspeed", "value": 1, "extra": 1}, {}, 400,
     'unknown field "extra"'),
    ("value that is not a number", "POST", "/api/set", {"variable": "airspeed", "value": "fast"}, {}, 400,
     '"value" must be a number'),
    ("value out of bounds", "POST", "/api/set", {"variable": "airspeed", "value": 1e300}, {}, 400, "within 1e9"),
    ("click on no gauge", "POST", "/api/click", {"gauge": 99, "x": 1, "y": 1}, {}, 404, "no gauge 99"),
    ("click outside the gauge", "POST", "/api/click", {"gauge": 1, "x": 500, "y": 1}, {}, 400, "outside"),
    ("click at a fraction", "POST", "/api/click", {"gauge": 1, "x": 1.5, "y": 1}, {}, 400, "whole number"),
    ("unknown click action", "POST", "/api/click", {"gauge": 1, "x": 1, "y": 1, "action": "wiggle"}, {}, 400,
     "click, drag, repeat or up"),
    ("help without a point", "GET", "/api/help?gauge=1&x=3", None, {}, 400, 'parameter "y" is missing'),
    ("help at a bad number", "GET", "/api/help?gauge=1&x=3&y=1e3", None, {}, 400, 'parameter "y" must be'),
    ("unknown flight action", "POST", "/api/flight", {"action": "rewind"}, {}, 400, "play, pause or seek"),
    ("seek past the end", "POST", "/api/flight", {"action": "seek", "time": 99}, {}, 400, "seek needs a time"),
    ("a sound the module lacks", "GET", "/api/sound/61.wav", None, {}, 404, "no WAVE resource 61"),
    ("the picture of no gauge", "GET", "/api/gauge/99.png", None, {}, 404, "no gauge 99"),
    ("no such page", "GET", "/etc/passwd", None, {}, 404, "no such page"),
]


def effects_on_and_off(panelhost):
    """The altimeter knob's key event moves the pressure setting, except with
    --no-effects, where it is only reported."""
    failures = []
    for args, want in [([], 29.93), (["--no-effects"], 29.92)]:
        with Server(panelhost, args + ["Altimeter"]) as s:
            s.request("POST", "/api/set", {"variable": "altimeter_setting", "value": 29.92})
            status, reply = s.request("POST", "/api/click", {"gauge": 1, "x": 28, "y": 136})  # right half
            if status != 200 or reply["events"] != [{"event": 65883, "value": 0}]:
                failures.append("%s knob click: %s %r" % (args, status, reply))
            got = [m for m in events(s, 2) if m["type"] == "values"][0]["values"]["76"]
            if abs(got - want) > 1e-9:
                failures.append("%s: the window reads %r after the click, not %r" % (args, got, want))
    return failures


def held_button(panelhost):
    """With the button held, a lever follows the pointer and a knob repeats;
    neither acts where its rectangle does not ask for it."""
    failures = []
    with Server(panelhost, ["Thrust_Controls", "Altimeter"]) as s:
        # (name, gauge, point, action, events wanted)
        for name, gauge, x, y, action, want in [
                ("throttle dragged to its middle", 1, 20, 41, "drag", [{"event": 65697, "value": 8192}]),
                ("throttle held, not dragged", 1, 20, 41, "repeat", []),
                ("altimeter knob held", 2, 28, 136, "repeat", [{"event": 65883, "value": 0}]),
                ("altimeter knob dragged", 2, 28, 136, "drag", [])]:
            status, reply = s.request("POST", "/api/click", {"gauge": gauge, "x": x, "y": y, "action": action})
            if status != 200 or reply["events"] != want:
                failures.append("%s: %s %r, want %r" % (name, status, reply, want))
        values = [m for m in events(s, 2) if m["type"] == "values"][0]["values"]
        if values.get("128") != 50:  # per cent, the catalogue's friendly unit
            failures.append("the dragged throttle reads %r %%" % values.get("128"))
    return failures


def crash_reported(panelhost, bin_dir):
    """A module that crashes in a mouse function: the click says so, the page is
    told, the server serves on and calls the module no more."""
    failures = []
    with Server(panelhost, ["--module", os.path.join(bin_dir, "Fixture_Gauges.so"), "Crash"]) as s:
        status, reply = s.request("POST", "/api/click", {"gauge": 1, "x": 5, "y": 5})
        if status != 500 or "crashed" not in reply.get("error", ""):
            failures.append("crashing click: %s %r" % (status, reply))
        state = events(s, 1)[0]
        if not state["faulted"] or not any("crashed" in f for f in state["faults"]):
            failures.append("the page is not told of the crash: %r" % state)
        status, reply = s.request("POST", "/api/click", {"gauge": 1, "x": 5, "y": 5})
        if status != 409:
            failures.append("a click after the crash: %s %r" % (status, reply))
        if s.request("GET", "/api/panel")[0] != 200 or not s.alive():
            failures.append("the server stopped after the crash")
    return failures


def reload_keeps_values(panelhost, bin_dir):
    """A rebuilt module is loaded again, with the variables the page had set."""
    folder = tempfile.mkdtemp(prefix="serve-reload-")
    module = os.path.join(folder, "Vandor_Gauges.so")
    shutil.copy(os.path.join(bin_dir, "Vandor_Gauges.so"), module)
    failures = []
    try:
        with Server(panelhost, ["--module", module, "Airspeed"]) as s:
            s.request("POST", "/api/set", {"variable": "airspeed", "value": 123})
            time.sleep(0.2)
            # As a linker writes it: a new file in the module's place.
            shutil.copy(os.path.join(bin_dir, "Vandor_Gauges.so"), module + ".new")
            os.replace(module + ".new", module)
            state = wait_for(lambda: [m for m in events(s, 3) if m["type"] == "state" and m["loads"] == 2], 10,
                             "the module loaded again")
            values = [m for m in events(s, 3) if m["type"] == "values"][0]["values"]
            if values.get("61") != 123:
                failures.append("after the reload airspeed reads %r, not 123" % values.get("61"))
            if state[0]["faulted"]:
                failures.append("the reload failed: %s" % state[0]["faults"])
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return failures


def callout_by_name(panelhost):
    """The push stream names the callout it starts as the page lists it."""
    import http.client
    import json
    with Server(panelhost, ["--flight", os.path.join(HERE, "short_flight.csv"), "Radio_Alt, s1"]) as s:
        conn = http.client.HTTPConnection(s.host, timeout=10)
        conn.request("GET", "/api/events", headers={"Sec-Fetch-Site": "same-origin"})
        resp = conn.getresponse()
        s.request("POST", "/api/flight", {"action": "play"})
        deadline = time.time() + 15
        while time.time() < deadline:
            line = resp.fp.readline()
            if not line:
                break
            if line.startswith(b"data: "):
                m = json.loads(line[6:])
                if m.get("type") == "sound":
                    conn.close()
                    want = {"type": "sound", "sound": 80, "name": "500 ft"}
                    return [] if m == want else ["the 500-ft callout on the push stream: %r, want %r" % (m, want)]
        conn.close()
    return ["the 500-ft callout never came on the push stream"]


def main():
    bin_dir = sys.argv[1]
    panelhost = os.path.join(bin_dir, "panelhost")
    failures = []
    with Server(panelhost, ["--flight", os.path.join(HERE, "short_flight.csv"), "Airspeed", "Radio_Alt, s1"]) as s:
        port = s.host.rsplit(":", 1)[1]
        for name, method, path, body, headers, status, words in CASES:
            headers = {k: v.replace("PORT", port) for k, v in headers.items()}
            got, reply = s.request(method, path, body, headers)
            message = reply.get("error", "") if isinstance(reply, dict) else ""
            if got != status or words not in message:
                failures.append("%s: got %s %r, want %s with %r" % (name, got, message, status, words))
            alive, _ = s.request("GET", "/api/panel")
            if alive != 200:
                failures.append("%s: the server stopped serving (%s)" % (name, alive))
        # What a well-formed request gets, for contrast.
        ok, reply = s.request("POST", "/api/set", {"variable": "airspeed", "value": 120})
        if ok != 200 or reply.get("value") != 120:
            failures.append("a good set: %s %r" % (ok, reply))
        ok, wave = s.request("GET", "/api/sound/80.wav")
        if ok != 200 or not wave.startswith(b"RIFF"):
            failures.append("the 500-ft recording: %s %r" % (ok, wave[:8]))
        ok, picture = wait_for(lambda: (lambda r: r if r[0] == 200 else None)(s.request("GET", "/api/gauge/1.png")),
                               10, "the airspeed's picture")
        if not picture.startswith(b"\x89PNG\r\n\x1a\n"):
            failures.append("the airspeed's picture: %r" % picture[:8])

    # A gauge that writes past its text buffer: reported on the stream, the server goes on.
    fixture = os.path.join(bin_dir, "Fixture_Gauges.so")
    flight = os.path.join(os.environ.get("TMPDIR", "/tmp"), "serve-overflow-%d.csv" % os.getpid())
    with open(flight, "w") as f:
        f.write("time,900\n0,1\n1,1\n")
    try:
        with Server(panelhost, ["--module", fixture, "--flight", flight, "Strings"]) as s:
            s.request("POST", "/api/flight", {"action": "play"})
            # A new page's first message is the state, with the faults so far.
            state = wait_for(lambda: [m for m in events(s, 1) if any("gauge fault" in f for f in m["faults"])], 10,
                             "the gauge fault")
            if "past" not in str(state):
                failures.append("fault report: %s" % str(state)[:300])
            if s.request("GET", "/api/panel")[0] != 200 or not s.alive():
                failures.append("the server stopped after the gauge fault")
    finally:
        os.remove(flight)

    failures += callout_by_name(panelhost)
    failures += effects_on_and_off(panelhost)
    failures += held_button(panelhost)
    failures += crash_reported(panelhost, bin_dir)
    failures += reload_keeps_values(panelhost, bin_dir)

    for f in failures:
        print("FAIL", f)
    print("serve requests: %d cases, %d failed" % (len(CASES) + 13, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
