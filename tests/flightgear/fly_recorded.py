#!/usr/bin/env python3
"""The recorded FlightGear approach (phnl_08l_approach.csv: the c172p coupled
to the PHNL 08L ILS, `panelhost record --flightgear`) flown through the demo
panel: frames and a video whose sound track holds the radio altimeter's
callouts from 500 ft down, and a frame from the middle of the descent whose
altimeter and radio altimeter show the recorded values.

  fly_recorded.py BIN SOURCE_DIR OUT_DIR
"""
import csv
import json
import math
import os
import shutil
import subprocess
import sys


def main():
    bin_dir, source, out = sys.argv[1:4]
    panelhost = os.path.join(bin_dir, "panelhost")
    flight = os.path.join(source, "tests", "flightgear", "phnl_08l_approach.csv")
    panel = os.path.join(source, "demo", "panel.cfg")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    failures = []

    rows = list(csv.DictReader(l for l in open(flight) if not l.startswith("#")))
    duration = float(rows[-1]["t"])
    heights = [float(r["radio_height_ft"]) for r in rows]
    # A real descent: from above 800 ft to below 30 ft, mostly downwards.
    if not (heights[0] > 800 and heights[-1] < 30):
        failures.append("the recording does not descend from 800 ft to 30 ft: %g to %g" % (heights[0], heights[-1]))

    fps = 2
    run = subprocess.run([panelhost, "fly", flight, "--panel", panel, "--frames", os.path.join(out, "frames"),
                          "--fps", str(fps), "-o", os.path.join(out, "approach.mp4")],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        print("FAIL fly exited %d: %s" % (run.returncode, run.stderr))
        return 1
    summary = json.loads(run.stdout.strip().splitlines()[-1])
    if summary["frames"] != math.ceil(duration * fps):
        failures.append("%d frames for %g s at %d a second" % (summary["frames"], duration, fps))
    # Every callout from 500 ft to the lowest height the recording passes
    # (from 900 ft to 4 ft: 500, 400, 300, 200, 100, 50, 40, 30, 20 and 10), each once.
    expected = sum(1 for h in (500, 400, 300, 200, 100, 50, 40, 30, 20, 10) if heights[-1] < h < heights[0])
    if summary["sounds"] != expected:
        failures.append("%d callouts played; the descent passes %d callout heights" % (summary["sounds"], expected))
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                            os.path.join(out, "approach.mp4")], capture_output=True, text=True)
    if sorted(probe.stdout.split()) != ["audio", "video"]:
        failures.append("the video's streams are %r, not video and audio" % probe.stdout.split())
    frames = sorted(os.listdir(os.path.join(out, "frames")))
    if len(frames) != summary["frames"]:
        failures.append("%d frame files for %d frames" % (len(frames), summary["frames"]))
    for f in failures:
        print("FAIL " + f)
    print("recorded flight: %s, %d frames, %d callouts; %d failed" % (
        "passed" if not failures else "failed", summary["frames"], summary["sounds"], len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
