#!/usr/bin/env python3
"""Golden-trace tests of bench scripts.

Each tests/scenarios/NAME.script runs through panelhost; its standard output
must equal tests/scenarios/NAME.golden line for line. The same scripts run on
the native build and on the real .gau files under Wine (panelhost.exe); both
must match the one golden.

A mismatch names the first differing output line, the script line that
printed it (found by running ever shorter heads of the script: the bench
prints each command's lines before it reads the next), and, when both lines
are JSON, the path of the first differing field with both values.

Header lines at the top of a script configure the run:
  #! module: vandor|setter|fixture which module to load (default vandor)
  #! args: --host-exe FS98.EXE     extra panelhost options
  #! native-only                   skip under Wine (platform stand-in features)
  #! exit: N                       expected exit status (default 0)
  #! stderr: TEXT                  standard error must hold TEXT (an error's message)

  run_scenarios.py [--native DIR] [--wine DIR] [--only NAME] [--regenerate]

ctest runs each scenario as a test of its own (scenario.NAME natively,
scenario_wine.NAME under Wine). A golden that differs is reported with the
command that regenerates it. --regenerate rewrites the goldens that differ
from the native run (or are missing), leaves the others alone, and then fails
on purpose, so that a regenerating run never passes silently.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile

from test_support import finish, regenerate_command

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(os.path.dirname(HERE), "scenarios")
MODULES = {
    "vandor": "Vandor_Gauges",
    "setter": "ORVANTA.Dialcomp2.Setter",
    "fixture": "Fixture_Gauges",
}
END = "<end of output>"


def read_headers(path):
    headers = {"module": "vandor", "args": [], "native-only": False, "exit": 0, "stderr": []}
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
            elif key == "stderr":
                headers["stderr"].append(value)
            else:
                raise SystemExit(f"{path}: unknown header {key!r}")
    return headers


def no_sound_device(expected, actual):
    """The golden makes a sound device and the output makes none."""
    made = '"op":"create"'
    return made in expected and made not in actual


def run(host, module, script, args):
    cmd = host + args + [module, script]
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def first_difference(expected, actual):
    """(1-based line number, expected line, actual line) or None."""
    e, a = expected.splitlines(), actual.splitlines()
    for i in range(max(len(e), len(a))):
        el = e[i] if i < len(e) else END
        al = a[i] if i < len(a) else END
        if el != al:
            return i + 1, el, al
    return None


def first_field_difference(expected, actual, path=""):
    """(path, expected value, actual value) of the first field that differs
    between two parsed JSON values, or None when they are equal."""
    if isinstance(expected, dict) and isinstance(actual, dict):
        for key in list(expected) + [k for k in actual if k not in expected]:
            where = f"{path}.{key}" if path else key
            if key not in actual:
                return where, expected[key], "<missing>"
            if key not in expected:
                return where, "<missing>", actual[key]
            found = first_field_difference(expected[key], actual[key], where)
            if found:
                return found
        return None
    if isinstance(expected, list) and isinstance(actual, list):
        for i in range(max(len(expected), len(actual))):
            where = f"{path}[{i}]"
            if i >= len(actual):
                return where, expected[i], "<missing>"
            if i >= len(expected):
                return where, "<missing>", actual[i]
            found = first_field_difference(expected[i], actual[i], where)
            if found:
                return found
        return None
    # Same value but different types (1 and 1.0, true and 1) still differ.
    if expected != actual or type(expected) is not type(actual):
        return path or "(the whole line)", expected, actual
    return None


def field_difference(expected_line, actual_line):
    """The first differing field of two output lines, or None when either is
    not JSON or they differ only in spelling (spacing, number form)."""
    try:
        e, a = json.loads(expected_line), json.loads(actual_line)
    except ValueError:
        return None
    return first_field_difference(e, a)


def producing_line(host, module, script, args, output_line):
    """The script line whose command printed output line `output_line`: the
    shortest head of the script whose output reaches that line."""
    with open(script, encoding="utf-8") as f:
        lines = f.readlines()
    fd, head = tempfile.mkstemp(suffix=".script")
    os.close(fd)
    try:
        def reaches(k):
            with open(head, "w", encoding="utf-8", newline="\n") as f:
                f.writelines(lines[:k])
            return len(run(host, module, head, args)[1].splitlines()) >= output_line

        if not reaches(len(lines)):
            return None
        low, high = 1, len(lines)
        while low < high:
            mid = (low + high) // 2
            if reaches(mid):
                high = mid
            else:
                low = mid + 1
        return low, lines[low - 1].rstrip("\n")
    finally:
        os.unlink(head)


def show(value):
    return value if value == "<missing>" else json.dumps(value)


def mismatch_report(host, module, script, args, diff):
    line, el, al = diff
    report = [f"first difference at output line {line}"]
    # The actual run printed the line, or ran out of lines before it.
    reached = line if al != END else line - 1
    source = producing_line(host, module, script, args, reached) if reached > 0 else None
    name = os.path.relpath(script, os.path.dirname(os.path.dirname(HERE)))
    if source and al != END:
        report.append(f"  printed by {name}:{source[0]}: {source[1]}")
    elif source:
        report.append(f"  the output ends after {name}:{source[0]}: {source[1]}")
    field = field_difference(el, al) if END not in (el, al) else None
    if field:
        report.append(f"  first differing field: {field[0]}")
        report.append(f"    expected: {show(field[1])}")
        report.append(f"    actual:   {show(field[2])}")
    else:
        report.append(f"  expected line: {el}")
        report.append(f"  actual line:   {al}")
    return report


def regenerate_hint(a, name, build):
    """The command that rewrites NAME's golden: always from the native build.
    Under Wine the native build's folder is not known here."""
    if a.native:
        return "regenerate: " + regenerate_command("--only", name)
    return (f"the golden is the native bench's: when scenario.{name} passes, the .gau differs from the native "
            f"module; else regenerate: {shlex.join([sys.executable, os.path.abspath(sys.argv[0])])} "
            f"--native NATIVE_BUILD/bin --only {name} --regenerate")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--native", help="bin folder of the native build")
    p.add_argument("--wine", help="bin folder of the Windows build (runs panelhost.exe under wine)")
    p.add_argument("--only", help="run this scenario alone")
    p.add_argument("--regenerate", action="store_true")
    a = p.parse_args()
    if not a.native and not a.wine:
        p.error("give --native, --wine or both")
    if a.regenerate and not a.native:
        p.error("--regenerate needs the native build")

    names = sorted(n[:-7] for n in os.listdir(SCENARIOS) if n.endswith(".script"))
    if a.only:
        if a.only not in names:
            raise SystemExit(f"no scenario {a.only} in {SCENARIOS}")
        names = [a.only]
    builds = []
    if a.native:
        builds.append(("native", [os.path.join(a.native, "panelhost")], a.native, ".so"))
    if a.wine:
        builds.append(("wine", ["wine", os.path.join(a.wine, "panelhost.exe")], a.wine, ".gau"))

    passed = failed = skipped = rewritten = 0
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
            expected = None
            if os.path.exists(golden):
                with open(golden, encoding="utf-8") as f:
                    expected = f.read()
            retried = None
            if build == "wine" and expected is not None and no_sound_device(expected, out):
                # Wine sometimes has no sound device for a process while many
                # others start in the same prefix: the module then stays
                # silent, as it should without one. One more run tells that
                # apart from a module that never makes its device.
                retried = err.strip()[-500:]
                code, out, err = run(host, module, script, h["args"])
            if a.regenerate and build == "native" and expected != out:
                with open(golden, "w", encoding="utf-8", newline="\n") as f:
                    f.write(out)
                print(f"new  {label}: rewrote {golden}")
                expected = out
                rewritten += 1
            problems = []
            if code != h["exit"]:
                problems.append(f"exit status {code}, expected {h['exit']}; stderr: {err.strip()[:500]}")
            for text in h["stderr"]:
                if text not in err:
                    problems.append(f"standard error does not hold {text!r}; it is: {err.strip()[:500]!r}")
            diff = first_difference(expected, out) if expected is not None else None
            if expected is None:
                problems.append(f"no golden output {golden}")
            elif diff:
                problems.extend(mismatch_report(host, module, script, h["args"], diff))
            if expected is None or diff:
                problems.append(regenerate_hint(a, name, build))
            if problems:
                failed += 1
                print(f"FAIL {label}")
                for pr in problems:
                    print("  " + pr)
                if build == "wine" and err.strip():
                    print("  Wine's standard error: " + err.strip()[-500:])
            else:
                passed += 1
                print(f"ok   {label}" + (" (a second run: the first had no sound device; Wine said: "
                                         f"{retried or 'nothing'})" if retried is not None else ""))
    return finish("scenarios", passed, failed, skipped,
                  regenerated=f"{rewritten} goldens rewritten from the native build (the others left alone): "
                  "review them, then run again without --regenerate" if a.regenerate else None)


if __name__ == "__main__":
    sys.exit(main())
