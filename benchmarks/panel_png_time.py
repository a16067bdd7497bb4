#!/usr/bin/env python3
"""Time of the whole `panelhost panel` command: the demo panel (all 22 gauges)
drawn at rest into a PNG file, as a user runs it, from the program's start
to its exit (loading the drawing library, the module, showing the gauges,
the first tick, the picture and its file). Each run is timed from outside:
wall time (the figure against the target) and CPU time (user and system, of
the program and what it waited for). The best of N runs counts; with --cpu
every run is pinned to that core. The machine's load average is printed
with the figures, since other work on the machine counts in wall time.

With --cpu auto the runs are pinned to the quietest core of the moment
(benchmarks/quiet_cores.py), whose reference time is printed.

usage: panel_png_time.py BIN_DIR [--panel PANEL.CFG] [--runs N] [--cpu C|auto]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import quiet_cores  # noqa: E402


def children_cpu_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_run(command):
    """(wall seconds, CPU seconds) of one run; it must succeed."""
    cpu = children_cpu_time()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start, children_cpu_time() - cpu


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("bin", help="the build's bin folder (panelhost and the modules)")
    p.add_argument("--panel", default=os.path.join(HERE, "..", "demo", "panel.cfg"))
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--cpu", help="pin each run to this core, or to the quietest of the moment (auto)")
    a = p.parse_args()
    a.cpu, reference = quiet_cores.cores_of(a.cpu, 1)
    if a.cpu is not None:
        # Pinned here, not through taskset: the runs inherit the core, and
        # no second program's start is counted in the command's time.
        os.sched_setaffinity(0, {int(a.cpu)})
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "panel.png")
        command = [os.path.join(a.bin, "panelhost"), "panel", a.panel, "-o", out]
        runs = [timed_run(command) for _ in range(max(1, a.runs))]
        size = os.path.getsize(out)
    wall = sorted(r[0] for r in runs)
    cpu = min(r[1] for r in runs)
    load = os.getloadavg()
    print(f"panelhost panel {os.path.relpath(a.panel)}: best {wall[0] * 1e3:.1f} ms wall, "
          f"median {wall[len(wall) // 2] * 1e3:.1f} ms, best {cpu * 1e3:.1f} ms CPU over {len(runs)} runs"
          f"{f' on core {a.cpu}' if a.cpu is not None else ''}; {size:,} bytes; "
          f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    if reference:
        print("  " + reference)
    return 0


if __name__ == "__main__":
    sys.exit(main())
