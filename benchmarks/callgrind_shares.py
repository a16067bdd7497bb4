#!/usr/bin/env python3
"""Instructions per update cycle of the full panel, by who spends them.

Runs the native bench under callgrind twice on benchmarks/full_panel.script,
with a few and with many update cycles, and divides the difference by the
difference in cycles: loading, showing and exiting cancel out.

Each instruction is charged to the nearest of these on the call stack:
  bench     panelhost (the executable with its core library)
  modules   the gauge modules (*.so beside panelhost, not the platform)
  platform  the native stand-in of the platform (libvandor_platform.so)
so that C library work (allocation, formatting, maths) counts for whoever
asked for it. "own" is the part executed in the object's own code.

usage: callgrind_shares.py BIN_DIR [--cycles N]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "full_panel.script")

NAMED = re.compile(r"^(ob|cob|fl|fi|fe|fn|cfi|cfl|cfn)=(?:\((\d+)\))?\s*(.*)$")


def owner(object_path, bin_dir):
    """Which party an object file belongs to, or None for a system library."""
    if object_path is None:
        return None
    real = os.path.realpath(object_path)
    if os.path.dirname(real) != os.path.realpath(bin_dir):
        return None
    base = os.path.basename(real)
    if base == "panelhost":
        return "bench"
    if base.startswith("libvandor_platform"):
        return "platform"
    if base.endswith(".so"):
        return "modules"
    return None


def shares(profile, bin_dir):
    """{party: [own, total]} instructions of one callgrind profile."""
    names = {"ob": {}, "fn": {}}
    ob = None
    fn = None          # object of the current function
    cob = None         # object of the callee of the next call line
    in_call = False    # the next cost line is a call's inclusive cost
    out = {p: [0, 0] for p in ("bench", "modules", "platform")}
    with open(profile) as f:
        for line in f:
            line = line.rstrip("\n")
            m = NAMED.match(line)
            if m:
                key, ident, name = m.groups()
                if key in ("ob", "cob"):
                    # Object names share one compression table.
                    table = names["ob"]
                    if ident is not None and name:
                        table[ident] = name
                    value = table.get(ident, name) if ident is not None else name
                    if key == "ob":
                        ob = value
                        cob = None
                    else:
                        cob = value
                elif key == "fn":
                    if ident is not None and name:
                        names["fn"][ident] = name
                    fn = names["fn"].get(ident, name) if ident is not None else name
                    cob = None
                elif key == "cfn" and ident is not None and name:
                    names["fn"][ident] = name
                continue
            if line.startswith("calls="):
                in_call = True
                continue
            if not line or not (line[0].isdigit() or line[0] in "+-*"):
                continue
            fields = line.split()
            cost = int(fields[1]) if len(fields) > 1 else 0
            caller = owner(ob, bin_dir)
            if in_call:
                in_call = False
                callee = owner(cob if cob is not None else ob, bin_dir)
                # A call out of a party into a system library is the party's
                # work; a call into another party is charged there (its own
                # lines), so it is taken off here.
                # The program's entry calls the C library's start, which runs
                # everything: not the bench's work.
                if caller is not None and callee is None and fn not in ("_start", "(below main)"):
                    out[caller][1] += cost
                cob = None
                continue
            if caller is not None:
                out[caller][0] += cost
                out[caller][1] += cost
    return out


def run(bin_dir, cycles, work):
    script = os.path.join(work, f"panel_{cycles}.script")
    with open(SCRIPT) as f:
        text = f.read().replace("UPDATES", str(cycles))
    with open(script, "w") as f:
        f.write(text)
    profile = os.path.join(work, f"callgrind_{cycles}.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile,
                    os.path.join(bin_dir, "panelhost"), os.path.join(bin_dir, "Vandor_Gauges.so"), script],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    total = 0
    with open(profile) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    return shares(profile, bin_dir), total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("--cycles", type=int, default=2000)
    args = parser.parse_args()
    few = 100
    with tempfile.TemporaryDirectory() as work:
        a, total_a = run(args.bin_dir, few, work)
        b, total_b = run(args.bin_dir, few + args.cycles, work)
    n = args.cycles
    print(f"instructions per full-panel update cycle (22 gauges, {n} cycles measured):")
    print(f"  all      {(total_b - total_a) / n:10.0f}")
    for party in ("bench", "modules", "platform"):
        own = (b[party][0] - a[party][0]) / n
        total = (b[party][1] - a[party][1]) / n
        print(f"  {party:8} {total:10.0f}   (own code {own:.0f}, C library for it {total - own:.0f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
