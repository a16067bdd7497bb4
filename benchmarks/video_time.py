#!/usr/bin/env python3
"""Wall and CPU time of the demo approach flown to video, as a user runs it:
`panelhost fly demo/approach.csv --panel demo/panel.cfg -o approach.mp4`
(the flight, every frame drawn, the H.264 stream, the sound and the MP4 by
ffmpeg), from the program's start to its exit, pinned to the cores given
(by default the first two this process may use: the target is "on 2
cores").

This machine's speed changes under a run (a virtual machine: the same
binary takes twice as long in a slow spell), so a build is best compared
with another one taking turns: with --against OTHER_BIN_DIR the two run one
after the other, round after round, and the medians of both are printed.
The real-time factor is the flight's length over the median wall time.
With --cpus auto each round runs on the two quietest cores of that moment
(benchmarks/quiet_cores.py), whose reference times are printed.

usage: video_time.py BIN_DIR [--against BIN_DIR] [--runs N] [--cpus LIST|auto]
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import quiet_cores  # noqa: E402
FLIGHT_SECONDS = 123.0  # demo/approach.csv


def timed_run(command):
    """(wall seconds, CPU seconds) of one run; it must succeed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("bin", help="the build's bin folder (panelhost and the modules)")
    p.add_argument("--against", help="another build's bin folder, run in turn with this one")
    p.add_argument("--runs", type=int, default=5, help="runs of each build")
    p.add_argument("--cpus", help="the cores to pin each run to (taskset -c), or auto (the two quietest "
                   "of the moment); the first two of ours by default")
    a = p.parse_args()
    if a.cpus is None:
        a.cpus = ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2])
    demo = os.path.join(HERE, "..", "demo")
    builds = [a.bin] + ([a.against] if a.against else [])
    times = {b: [] for b in builds}
    references = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(max(1, a.runs)):
            cpus, reference = quiet_cores.cores_of(a.cpus, 2)
            if reference:
                references.append(reference)
            for b in builds:
                command = ["taskset", "-c", cpus, os.path.join(b, "panelhost"), "fly",
                           os.path.join(demo, "approach.csv"), "--panel", os.path.join(demo, "panel.cfg"),
                           "-o", os.path.join(work, "approach.mp4")]
                times[b].append(timed_run(command))
    load = os.getloadavg()
    for b in builds:
        wall = [t[0] for t in times[b]]
        cpu = [t[1] for t in times[b]]
        median = statistics.median(wall)
        print(f"{b}: median {median:.2f} s wall ({FLIGHT_SECONDS / median:.1f} x real time), "
              f"{min(wall):.2f} to {max(wall):.2f} s over {len(wall)} runs on "
              f"{'the two quietest cores of each round' if a.cpus == 'auto' else 'cores ' + a.cpus}, "
              f"median {statistics.median(cpu):.2f} s CPU")
    for r in references:
        print("  " + r)
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
