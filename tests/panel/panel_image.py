#!/usr/bin/env python3
"""Reference image of a whole panel: `panelhost panel demo/panel.cfg`, every
gauge at rest, must match tests/panel/demo_panel.png within TOLERANCE per
channel; a mismatch writes a diff image beside the output and names it, and
the command that regenerates the reference.

  panel_image.py --bin BIN_DIR --compare IMAGE_COMPARE --out DIR [--regenerate]

--regenerate replaces the reference when it does not match (or is missing),
and then fails on purpose.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
from test_support import ReferenceImages  # noqa: E402

REFERENCE = os.path.join(HERE, "demo_panel.png")
TOLERANCE = 2  # per channel: scaling and text antialiasing, nothing more


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--compare", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--regenerate", action="store_true")
    a = p.parse_args()
    images = ReferenceImages(a.compare, a.out, a.regenerate)
    actual = images.output("demo_panel")
    if images.draw("demo_panel", [os.path.join(a.bin, "panelhost"), "panel", os.path.join(ROOT, "demo", "panel.cfg"),
                                  "--gauges", a.bin, "-o", actual]):
        images.check("demo_panel", REFERENCE, TOLERANCE)
    return images.finish("panel image")


if __name__ == "__main__":
    sys.exit(main())
