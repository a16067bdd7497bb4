#!/usr/bin/env python3
"""Time per full-panel update cycle of the native bench and of panelhost.exe
under Wine, from benchmarks/full_panel.script: each bench runs the script with
no cycles and with many, and the difference in time over the difference in
cycles is the time per cycle (loading and showing cancel out). Times are CPU
times of the runs (user and system, of the bench and what it waited for), so
that other work on the machine counts less than in wall time; the benches
take turns and the best of a few runs counts. Run it inside
tests/wine/session.sh for the Wine figure (its wineserver is not counted, but
a cycle makes no server calls).

With --flight, each cycle is a scripted flight's (eight `set` lines and an
`update`, as benchmarks/script_costs.py writes them): the time of a cycle
with the script lines that drive it.

With --cpu auto each round runs on the quietest core of that moment
(benchmarks/quiet_cores.py), and the reference time of the cores used is
printed with the figures.

With --against OTHER_BIN_DIR another native build (the one before a change)
takes its turn in every round, on the same core, so that a slow spell of the
machine falls on both.

usage: cycle_time.py --native BIN_DIR [--against OTHER_BIN_DIR] [--wine WIN_BIN_DIR] [--cycles N] [--cpu C|auto] [--flight]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import quiet_cores  # noqa: E402


def children_cpu_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = children_cpu_time()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = children_cpu_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


FLIGHT = False  # --flight


def script_with(work, cycles):
    with open(os.path.join(HERE, "full_panel.script")) as f:
        text = f.read()
    script = os.path.join(work, f"panel_{cycles}.script")
    with open(script, "w") as f:
        if FLIGHT:
            sys.path.insert(0, HERE)
            import script_costs
            f.write(text[: text.rindex("update UPDATES")] + script_costs.flight(cycles))
        else:
            f.write(text[: text.rindex("UPDATES")] + str(cycles) + text[text.rindex("UPDATES") + 7 :])
    return script


def per_cycle(benches, cycles, work, runs, cpu):
    """Seconds per cycle of each bench (name -> (command, module)). The benches
    take turns, run after run, so that a slow spell of the machine falls on
    all of them; the fastest run of each counts. With cpu "auto" each round
    runs on the quietest core of the moment; the lines telling how fast the
    cores used were are returned too."""
    scripts = {n: script_with(work, n) for n in (0, cycles)}
    best = {}
    references = []
    for _ in range(runs):
        core, reference = quiet_cores.cores_of(cpu, 1)
        if reference:
            references.append(reference)
        pin = ["taskset", "-c", core] if core is not None else []
        for name, (host, module) in benches.items():
            for n, script in scripts.items():
                t = best_time(pin + host + [module, script], 1)
                best[name, n] = t if (name, n) not in best else min(best[name, n], t)
    return {name: (best[name, cycles] - best[name, 0]) / cycles for name in benches}, references


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--native", required=True)
    p.add_argument("--wine")
    p.add_argument("--against", help="another native build's bin folder, timed in turn on the same cores")
    p.add_argument("--cycles", type=int, default=1000000)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--cpu", help="pin each run to this core, or to the quietest of the moment (auto)")
    p.add_argument("--flight", action="store_true", help="cycles of a scripted flight (8 set lines and an update)")
    a = p.parse_args()
    global FLIGHT
    FLIGHT = a.flight
    benches = {"native": ([os.path.join(a.native, "panelhost")], os.path.join(a.native, "Vandor_Gauges.so"))}
    if a.against:
        benches["against"] = ([os.path.join(a.against, "panelhost")], os.path.join(a.against, "Vandor_Gauges.so"))
    if a.wine:
        benches["wine"] = (["wine", os.path.join(a.wine, "panelhost.exe")], os.path.join(a.wine, "Vandor_Gauges.gau"))
    with tempfile.TemporaryDirectory() as work:
        times, references = per_cycle(benches, a.cycles, work, a.runs, a.cpu)
    if min(times.values()) <= 0:
        print(f"cycle_time: {a.cycles} cycles took no measurable time more than none: take more (--cycles)")
        return 0
    native = times["native"]
    print(f"native: {native * 1e6:.2f} us per full-panel cycle ({1 / native:,.0f} cycles per second)")
    if a.against:
        other = times["against"]
        print(f"against: {other * 1e6:.2f} us per full-panel cycle ({1 / other:,.0f} cycles per second), "
              f"{a.against}; {other / native:.2f} x this build's time")
    for reference in references:
        print("  " + reference)
    if a.wine:
        wine = times["wine"]
        print(f"wine:   {wine * 1e6:.2f} us per full-panel cycle ({1 / wine:,.0f} cycles per second), "
              f"{wine / native:.2f} x native")
    return 0


if __name__ == "__main__":
    sys.exit(main())
