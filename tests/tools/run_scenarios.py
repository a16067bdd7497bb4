#!/usr/bin/env python3
"""Golden-trace tests of bench scripts.

Each tests/scenarios/NAME.script runs through panelhost; its standard output
must equal tests/scenarios/NAME.golden line for line. On a mismatch the first
differing line is named. The same scripts run on the native build and on the
real .gau files under Wine (panelhost.exe); both must match the one golden.

Header lines at the top of a script configure the run:
  #! module: vandor|setter|fixture which module to load (default vandor)
  #! args: --host-exe FS98.EXE     extra panelhost options
  #! native-only                   skip under Wine (platform stand-in features)
  #! exit: N                       expected exit status (default 0)

  run_scenarios.py --native DIR [--wine DIR] [--only NAME] [--regenerate]

--regenerate rewrites the goldens from the native run and then fails on
purpose, so that a regenerating run never passes silently.
"""
import argparse
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(os.path.dirname(HERE), "scenarios")
MODULES = {
    "vandor": "Vandor_Gauges",
    "setter": "ORVANTA.Dialcomp2.Setter",
    "fixture": "Fixture_Gauges",
}


def read_headers(path):
    headers = {"module": "vandor", "args": [], "native-only": False, "exit": 0}
    # Scripts may hold bytes that are not UTF-8 (texts a gauge must print as they are).
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if not line.startswith("#!"):
                break
            key, _, value = line[2:].strip().partition(":")
            key, value = key.strip(), value.strip()
            if key == "module":
                headers["module"] = value
            elif key == "args":
                headers["args"] = shlex.split(value)
            elif key == "native-only":
                headers["native-only"] = True
            elif key == "exit":
                headers["exit"] = int(value)
            else:
                raise SystemExit(f"{path}: unknown header {key!r}")
    return headers


def run(host, module, script, args, env=None):
    cmd = host + args + [module, script]
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def first_difference(expected, actual):
    e, a = expected.splitlines(), actual.splitlines()
    for i in range(max(len(e), len(a))):
        el = e[i] if i < len(e) else "<end of output>"
        al = a[i] if i < len(a) else "<end of output>"
        if el != al:
            return i + 1, el, al
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--native", required=True, help="dist folder of the native build")
    p.add_argument("--wine", help="dist folder of the Windows build (runs panelhost.exe under wine)")
    p.add_argument("--only")
    p.add_argument("--regenerate", action="store_true")
    a = p.parse_args()

    names = sorted(n[:-7] for n in os.listdir(SCENARIOS) if n.endswith(".script"))
    if a.only:
        names = [n for n in names if n == a.only]
    builds = [("native", [os.path.join(a.native, "panelhost")], a.native, ".so")]
    if a.wine:
        builds.append(("wine", ["wine", os.path.join(a.wine, "panelhost.exe")], a.wine, ".gau"))

    passed = failed = skipped = 0
    for name in names:
        script = os.path.join(SCENARIOS, name + ".script")
        golden = os.path.join(SCENARIOS, name + ".golden")
        h = read_headers(script)
        for build, host, folder, suffix in builds:
            label = f"{name} [{build}]"
            if build == "wine" and h["native-only"]:
                skipped += 1
                continue
            module = os.path.join(folder, MODULES[h["module"]] + suffix)
            code, out, err = run(host, module, script, h["args"])
            if a.regenerate and build == "native":
                with open(golden, "w", encoding="utf-8", newline="\n") as f:
                    f.write(out)
            problems = []
            if code != h["exit"]:
                problems.append(f"exit status {code}, expected {h['exit']}; stderr: {err.strip()[:500]}")
            if not os.path.exists(golden):
                problems.append("no golden output (run with --regenerate)")
            else:
                with open(golden, encoding="utf-8") as f:
                    expected = f.read()
                diff = first_difference(expected, out)
                if diff:
                    line, el, al = diff
                    problems.append(f"first difference at line {line}:\n  expected: {el}\n  actual:   {al}")
            if problems:
                failed += 1
                print(f"FAIL {label}")
                for pr in problems:
                    print("  " + pr)
            else:
                passed += 1
                print(f"ok   {label}")
    print(f"scenarios: {passed} passed, {failed} failed, {skipped} skipped")
    if a.regenerate:
        print("goldens regenerated from the native build: review them, then run again without --regenerate")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
