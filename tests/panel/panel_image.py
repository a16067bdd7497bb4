#!/usr/bin/env python3
"""Reference image of a whole panel: `panelhost panel demo/panel.cfg`, every
gauge at rest, must match tests/panel/demo_panel.png within TOLERANCE per
channel; a mismatch writes a diff image beside the output and names it.

  panel_image.py --bin BIN_DIR --compare IMAGE_COMPARE --out DIR [--regenerate]

--regenerate replaces the reference and then fails on purpose.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REFERENCE = os.path.join(HERE, "demo_panel.png")
TOLERANCE = 2  # per channel: scaling and text antialiasing, nothing more


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--compare", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--regenerate", action="store_true")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    actual = os.path.join(a.out, "demo_panel.png")
    if os.path.exists(actual):
        os.remove(actual)
    run = subprocess.run([os.path.join(a.bin, "panelhost"), "panel", os.path.join(ROOT, "demo", "panel.cfg"),
                          "--gauges", a.bin, "-o", actual], capture_output=True, text=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(actual):
        print(f"FAIL demo_panel: panelhost exit {run.returncode}: {run.stderr.strip()}")
        return 1
    if a.regenerate:
        shutil.copyfile(actual, REFERENCE)
        print(f"reference regenerated: look at {REFERENCE}, then run again without --regenerate")
        return 1
    diff = os.path.join(a.out, "demo_panel.diff.png")
    cmp = subprocess.run([a.compare, REFERENCE, actual, diff, str(TOLERANCE)], capture_output=True, text=True)
    if cmp.returncode != 0:
        print(f"FAIL demo_panel: {cmp.stdout.strip()}{cmp.stderr.strip()} (diff: {diff})")
        return 1
    print(f"ok   demo_panel: {cmp.stdout.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
