#!/usr/bin/env python3
"""A line the panel reader cannot use is named and left out: `panel` and
`fly` draw the rest of the window (panel exits 1 to say something was wrong),
and `serve` serves it with the line reported on the page.

  bad_lines.py BIN_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_support import Server, events  # noqa: E402

PANEL = """[Window00]
size_mm=300,150
gauge00=Vandor_Gauges!Airspeed, 0, 0, 150
gauge01=Vandor_Gauges!Altimeter, ten, 0, 150
gauge02=Vandor_Gauges!Clock, 150, 0, 150
"""
BAD = ":4: error: bad number"


def main():
    bin_dir = sys.argv[1]
    panelhost = os.path.join(bin_dir, "panelhost")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        cfg = os.path.join(work, "panel.cfg")
        with open(cfg, "w") as f:
            f.write(PANEL)
        png = os.path.join(work, "panel.png")
        p = subprocess.run([panelhost, "panel", cfg, "--gauges", bin_dir, "-o", png], capture_output=True, text=True,
                           timeout=60)
        drawn = json.loads(p.stdout or "{}").get("gauges")
        if p.returncode != 1 or BAD not in p.stderr or not os.path.exists(png) or drawn != 2:
            failures.append("panel: exit %d, %r gauges drawn, stderr %r" % (p.returncode, drawn, p.stderr[:300]))
        csv = os.path.join(work, "flight.csv")
        with open(csv, "w") as f:
            f.write("t,airspeed\n0,60\n1,80\n")
        wav = os.path.join(work, "flight.wav")
        p = subprocess.run([panelhost, "fly", csv, "--panel", cfg, "--gauges", bin_dir, "--wav", wav],
                           capture_output=True, text=True, timeout=60)
        if p.returncode != 0 or BAD not in p.stderr or not os.path.exists(wav):
            failures.append("fly: exit %d, stderr %r" % (p.returncode, p.stderr[:300]))
        try:
            with Server(panelhost, ["--panel", cfg, "--gauges", bin_dir]) as s:
                status, panel = s.request("GET", "/api/panel")
                state = [m for m in events(s, 1) if m["type"] == "state"]
                shown = [g["name"] for g in panel["gauges"]] if status == 200 else None
                if shown != ["Airspeed", "Clock"] or not state or not any(BAD in f for f in state[0]["faults"]):
                    failures.append("serve: gauges %r, state %r" % (shown, state))
        except RuntimeError as e:
            failures.append("serve: %s" % e)
    for f in failures:
        print("FAIL", f)
    print("bad panel lines: %d passed, %d failed" % (3 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
