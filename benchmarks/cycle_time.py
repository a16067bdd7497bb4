#!/usr/bin/env python3
"""Time per full-panel update cycle of the native bench and of panelhost.exe
under Wine, from benchmarks/full_panel.script: each bench runs the script with
no cycles and with many, and the difference in wall time over the difference
in cycles is the time per cycle (loading and showing cancel out). The best of
a few runs counts. Run it inside tests/wine/session.sh for the Wine figure.

usage: cycle_time.py --native BIN_DIR [--wine WIN_BIN_DIR] [--cycles N] [--cpu C]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def per_cycle(host, module, cycles, work, runs, cpu):
    with open(os.path.join(HERE, "full_panel.script")) as f:
        text = f.read()
    times = []
    for n in (0, cycles):
        script = os.path.join(work, f"panel_{n}.script")
        with open(script, "w") as f:
            f.write(text[: text.rindex("UPDATES")] + str(n) + text[text.rindex("UPDATES") + 7 :])
        pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
        times.append(best_time(pin + host + [module, script], runs))
    return (times[1] - times[0]) / cycles


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--native", required=True)
    p.add_argument("--wine")
    p.add_argument("--cycles", type=int, default=200000)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--cpu", type=int, help="pin each run to this core")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        native = per_cycle([os.path.join(a.native, "panelhost")], os.path.join(a.native, "Vandor_Gauges.so"),
                           a.cycles, work, a.runs, a.cpu)
        print(f"native: {native * 1e6:.2f} us per full-panel cycle ({1 / native:,.0f} cycles per second)")
        if a.wine:
            wine = per_cycle(["wine", os.path.join(a.wine, "panelhost.exe")],
                             os.path.join(a.wine, "Vandor_Gauges.gau"), a.cycles, work, a.runs, a.cpu)
            print(f"wine:   {wine * 1e6:.2f} us per full-panel cycle ({1 / wine:,.0f} cycles per second), "
                  f"{wine / native:.2f} x native")
    return 0


if __name__ == "__main__":
    sys.exit(main())
