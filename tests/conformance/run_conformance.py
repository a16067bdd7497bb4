#!/usr/bin/env python3
"""The built .gau files in a second host against the native bench.

conformance_host.exe (this folder) is a panel host of its own, written from
the host's byte offsets alone; it runs the real .gau files under Wine and
checks what the simulator would: records the host writes into are writable,
every callee keeps the calling convention (arguments removed, EBX, ESI, EDI,
EBP and the x87 stack as they must be), only the services slots the modules
may call are called, and through the services table's current address. For
each module this script

  1. asks the conformance host for the gauge table and each gauge's child
     mouse rectangles (the `mouse` command is its own), and clicks each one
     with flags that share no bit with the row's: the host must ignore it;
  2. writes one script for every gauge of the module: a few values of every
     variable the gauge reads (from `panelhost vars --json`), updates, the
     state, a click at the centre of every child rectangle with flags the
     row answers to, the key events, more values and states, and hides;
  3. runs that script through the native bench and the conformance host and
     requires the same lines: gauge table, clicks, key events and each
     element's state (values after the callbacks, texts, images, flags;
     table needles' rotations within a micro-degree, since the maths
     libraries differ in the last bits); and exit status 0 of both.

The first difference is named: gauge, element index, field and both values.

  run_conformance.py --native DIR --mingw DIR --host conformance_host.exe [--keep DIR]

Run inside a Wine session (tests/wine/session.sh BUILD python3 ...).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

MODULES = ["Vandor_Gauges", "ORVANTA.Dialcomp2.Setter"]
# Parameter texts of the gauges that read one.
PARAMETERS = {"Radio_Alt": "s1", "Registration": "tN512VG fCourier r200 g40 b10"}
# Where in each variable's typical range the phases set it (beyond it last).
PHASES = [0.3, 0.85, 1.2]
# Mouse action flags, a left click first: the action for a row is the first
# of these that it answers to, else its lowest flag bit.
ACTIONS = [0x20000000, 0x00800000, 0x00200000]
# Fields of each kind's state that the two hosts must print alike.
FIELDS = {
    "static": [],
    "needle": ["value", "rotation"],
    "string": ["text", "value"],
    "slider": ["x", "y", "dx", "dy"],
    "icon": ["value", "image"],
    "moving": ["x", "y", "fx", "fy"],
    "sprite": ["x", "y", "r", "dx", "dy", "rotation"],
}
COMMON = ["kind", "bitmap", "flags", "drawn"]


class Mismatch(Exception):
    pass


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(cmd):
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def run_conformance(args, module, script):
    rc, out, err = run(["wine", args.host, windows_path(os.path.join(args.mingw, module + ".gau")),
                        windows_path(script)])
    if rc != 0 or "conformance: ok:" not in err:
        raise Mismatch(f"conformance host on {module}.gau exited with status {rc}:\n{err.strip()}")
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def run_bench(args, module, script):
    rc, out, err = run([os.path.join(args.native, "panelhost"), os.path.join(args.native, module + ".so"), script])
    if rc != 0:
        raise Mismatch(f"native bench on {module}.so exited with status {rc}:\n{err.strip()}")
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def quoted(text):
    return '"' + text + '"' if " " in text else text


def show_line(name):
    return f"show {quoted(name)}" + (f" {quoted(PARAMETERS[name])}" if name in PARAMETERS else "")


def action_flags(row_flags):
    for a in ACTIONS:
        if row_flags & a:
            return a
    return row_flags & -row_flags


def discover(args, module, work):
    """The gauge names and, per gauge, the child rectangles to click: (x, y, flags)."""
    names = [g["name"] for g in write_and_run(args, module, work, "gauges", ["gauges"])[0]["gauges"]]
    lines = [show_line(n) for n in names] + ["update"] + [f"mouse {i + 1}" for i in range(len(names))]
    listed = write_and_run(args, module, work, "mouse", lines)
    rows = {m["mouse"]: m["rows"] for m in listed if "mouse" in m}
    # Flags 0 share no bit with any row: the host reports the row hit and acts on nothing.
    probe = lines[:len(names) + 1]
    points = []
    for i, name in enumerate(names):
        for r in rows[i + 1]:
            x, y = r["x"] + r["w"] // 2, r["y"] + r["h"] // 2
            points.append((i + 1, x, y))
            probe.append(f"click {i + 1} {x} {y} 0")
    probe.append("events")
    answers = write_and_run(args, module, work, "probe", probe)
    clicks = {i + 1: [] for i in range(len(names))}
    by_row = {(g, r["row"]): r for g in rows for r in rows[g]}
    for (g, x, y), answer in zip(points, [a for a in answers if "click" in a]):
        if answer["hit"] != "ignored":
            raise Mismatch(f"{names[g - 1]}: a click at ({x}, {y}) with flags 0 was not ignored: {answer}")
        flags = action_flags(by_row[(g, answer["row"])]["flags"])
        if flags:  # a row with no flags answers to nothing
            clicks[g].append((x, y, flags))
    if answers[-1]["events"]:
        raise Mismatch(f"{module}: ignored clicks sent key events: {answers[-1]['events']}")
    return names, clicks


def write_and_run(args, module, work, tag, lines):
    path = os.path.join(work, f"{module}.{tag}.script")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return run_conformance(args, module, path)


def comparison_script(names, clicks, catalogue):
    variables = {v["id"]: v for v in catalogue["variables"]}
    reads = {g["gauge"]: g["variables"] for g in catalogue["gauges"]}
    ids = sorted({v for n in names for v in reads.get(n, [])})
    lines = ["gauges"] + [show_line(n) for n in names]
    states = [f"state {i + 1}" for i in range(len(names))]
    for p, phase in enumerate(PHASES):
        for vid in ids:
            v = variables[vid]
            host = (v["min"] + phase * (v["max"] - v["min"])) * v["scale"] + v["offset"]
            lines.append(f"seti {vid} {round(host)}" if v["integer"] else f"set {vid} {host!r}")
        lines += ["update 3"] + states
        if p == 0:
            for g in clicks:
                lines += [f"click {g} {x} {y} {flags}" for x, y, flags in clicks[g]]
            lines += ["events", "update 2"] + states
        lines.append("events")
    lines += [f"hide {i + 1}" for i in range(len(names))]
    return lines


def text_bytes(bench_text):
    """The bench's text escapes (\\xHH for a byte, \\\\ for a backslash) back to bytes."""
    out, i = bytearray(), 0
    while i < len(bench_text):
        if bench_text.startswith("\\\\", i):
            out += b"\\"
            i += 2
        elif bench_text.startswith("\\x", i):
            out.append(int(bench_text[i + 2:i + 4], 16))
            i += 4
        else:
            out += bench_text[i].encode("utf-8")
            i += 1
    return bytes(out)


def same(field, a, b, table):
    if field == "rotation" and table and a is not None and b is not None:
        d = abs(a - b) % 360.0
        return min(d, 360.0 - d) < 1e-6
    return a == b  # numbers exactly (0 and 0.0 alike); null for NaN and infinities in both


def compare_state(bench, mine, where):
    be, me = bench["elements"], mine["elements"]
    if len(be) != len(me):
        raise Mismatch(f"{where}: {len(be)} elements in the bench, {len(me)} in the conformance host")
    for b, m in zip(be, me):
        m = dict(m)
        if "text_hex" in m:
            m["text"] = bytes.fromhex(m.pop("text_hex"))
            b = dict(b, text=text_bytes(b["text"]))
        for field in COMMON + FIELDS.get(b["kind"], []):
            if not same(field, b.get(field), m.get(field), m.get("table")):
                raise Mismatch(f"{where}, element {b['index']} ({b['kind']}), field {field}: "
                               f"bench {b.get(field)!r}, conformance host {m.get(field)!r}")


def compare(bench, mine, script_lines):
    printing = [l for l in script_lines if l.split()[0] in ("gauges", "show", "click", "state", "events")]
    for n, line in enumerate(printing):
        b = bench[n] if n < len(bench) else None
        m = mine[n] if n < len(mine) else None
        if b is None or m is None:
            raise Mismatch(f"output line {n + 1} ({line}): bench {b!r}, conformance host {m!r}")
        if "state" in b:
            compare_state(b, m, f"gauge {b['gauge']!r} ({line}, output line {n + 1})")
            continue
        if "click" in m and m["hit"] == "nothing":
            m = dict(m, hit="event")  # a row with neither function nor event: the bench calls it an event
        if b != m:
            raise Mismatch(f"output line {n + 1} ({line}): bench {json.dumps(b)}, conformance host {json.dumps(m)}")
    if len(bench) != len(printing) or len(mine) != len(printing):
        raise Mismatch(f"{len(printing)} printing commands, {len(bench)} bench lines, {len(mine)} conformance lines")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--native", required=True, help="the native build's bin folder (panelhost, *.so)")
    ap.add_argument("--mingw", required=True, help="the Windows build's bin folder (*.gau)")
    ap.add_argument("--host", required=True, help="conformance_host.exe")
    ap.add_argument("--keep", help="write the scripts into this folder and keep them")
    args = ap.parse_args()
    rc, out, err = run([os.path.join(args.native, "panelhost"), "vars", "--json"])
    if rc != 0:
        sys.exit(f"panelhost vars --json failed: {err}")
    catalogue = json.loads(out)
    work = args.keep or tempfile.mkdtemp(prefix="conformance.")
    os.makedirs(work, exist_ok=True)
    failed = False
    for module in MODULES:
        try:
            names, clicks = discover(args, module, work)
            lines = comparison_script(names, clicks, catalogue)
            path = os.path.join(work, f"{module}.compare.script")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            compare(run_bench(args, module, path), run_conformance(args, module, path), lines)
            print(f"{module}: {len(names)} gauges, {sum(map(len, clicks.values()))} clicks, "
                  f"{sum(l.startswith('state') for l in lines)} states alike in both hosts")
        except Mismatch as e:
            print(f"FAIL {module}: {e}", file=sys.stderr)
            failed = True
    if not args.keep:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
