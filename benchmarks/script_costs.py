#!/usr/bin/env python3
"""Instructions of script lines and of start-up, under callgrind.

Runs the native bench on scripts that show all 22 gauges of Vandor_Gauges
(as benchmarks/full_panel.script does) and then:
  start-up     one line: every instruction of the run, from the program's
               start through the module's check and mapping and the 22
               gauges shown, to that line and the exit
  set line     N and 3N `set NAME VALUE` lines: the difference over 2N
  flight cycle N and 3N cycles of a scripted flight (eight `set` lines and
               an `update`, benchmarks/scripted_flight.h): the difference over 2N
Instruction counts are deterministic for a build (not timed). With --max-*
the script fails (exit 1) when a figure is above its limit.

usage: script_costs.py BIN_DIR [--max-start-up N] [--max-set-line N] [--lines N]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def shows():
    with open(os.path.join(HERE, "full_panel.script")) as f:
        return "".join(line for line in f if line.startswith("show "))


def flight(cycles):
    # benchmarks/scripted_flight.h, line for line.
    out = []
    for i in range(cycles):
        k = str(i % 50)
        k2 = f"{i % 50:02d}"
        out += [f"set airspeed 1{k}.5", f"set altitude 3{k}0", f"set heading 2{k}.25",
                f"set vertical_speed_fpm -5{k}", f"set bank -1{k[0]}.5", f"set pitch 2.{k}",
                f"set radio_height_ft 15{k2}", f"set clock_second {k}", "update"]
    return "\n".join(out) + "\n"


def instructions(bin_dir, text, work, name):
    script = os.path.join(work, name + ".script")
    with open(script, "w") as f:
        f.write(text)
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          os.path.join(bin_dir, "panelhost"), os.path.join(bin_dir, "Vandor_Gauges.so"), script],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, cwd=work)
    m = re.search(r"Collected : (\d+)", run.stderr)
    if run.returncode != 0 or m is None:
        sys.exit(f"script_costs: the run of {name} failed:\n{run.stderr}")
    return int(m.group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("bin_dir")
    p.add_argument("--lines", type=int, default=1000)
    p.add_argument("--max-start-up", type=int)
    p.add_argument("--max-set-line", type=int)
    a = p.parse_args()
    a.bin_dir = os.path.abspath(a.bin_dir)
    n = a.lines
    head = shows()
    sets = lambda count: "".join(f"set airspeed {100 + i % 50}.5\n" for i in range(count))
    with tempfile.TemporaryDirectory() as work:
        start_up = instructions(a.bin_dir, head + "set airspeed 120\n", work, "start_up")
        set_line = (instructions(a.bin_dir, head + sets(3 * n), work, "sets_3n") -
                    instructions(a.bin_dir, head + sets(n), work, "sets_n")) / (2 * n)
        cycles = max(n // 10, 10)
        cycle = (instructions(a.bin_dir, head + flight(3 * cycles), work, "flight_3n") -
                 instructions(a.bin_dir, head + flight(cycles), work, "flight_n")) / (2 * cycles)
    print(f"start-up to the first script line (22 gauges shown): {start_up:,} instructions")
    print(f"set NAME VALUE line: {set_line:,.0f} instructions")
    print(f"scripted flight cycle (8 set lines and an update): {cycle:,.0f} instructions")
    failed = False
    for label, value, limit in (("start-up", start_up, a.max_start_up), ("set line", set_line, a.max_set_line)):
        if limit is not None and value > limit:
            print(f"script_costs: {label}: {value:,.0f} instructions, above the limit of {limit:,}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
