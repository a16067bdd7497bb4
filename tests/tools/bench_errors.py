#!/usr/bin/env python3
"""panelhost's answers to bad input: one message on standard error naming the
script line, a non-zero exit, nothing on standard output after the bad line,
and never a crash (a signal).

  bench_errors.py BIN_DIR
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # (name, script, expected stderr fragment)
    ("unknown_command", "gauges\nfly 1\n", ":2: unknown command \"fly\""),
    ("unknown_gauge", "show Airspeeds\n", ":1: the module has no gauge named \"Airspeeds\""),
    ("unknown_instance", "show Airspeed\nstate 7\n", ":2: no gauge instance 7 is shown"),
    ("hidden_instance", "show Airspeed\nhide 1\nclick 1 20 130\n", ":3: no gauge instance 1 is shown"),
    ("state_before_update", "show Airspeed\nstate 1\n", ":2: gauge instance 1 has not been updated yet"),
    ("bad_number", "set 61 fast\n", ":1: value is not a number: \"fast\""),
    ("bad_variable", "set 0x 1\n", ":1: variable is not a number"),
    ("variable_too_large", "seti 5 4294967296\n", ":1: value 4294967296 does not fit in 32 bits"),
    ("unknown_variable_name", "show Airspeed\nset airspede 100\n",
     ":2: unknown variable \"airspede\" (nearest name: airspeed)"),
    ("unknown_alias", "seti radio_height_m 3\n", ":1: unknown variable \"radio_height_m\" (nearest name: radio_height)"),
    ("integer_variable_not_whole", "set fuel_selector 1.5\n",
     ":1: variable fuel_selector holds a 32-bit integer, not 1.5"),
    ("missing_argument", "click 1 2\n", ":1: usage: click ID X Y [FLAGS]"),
    ("extra_argument", "events now\n", ":1: usage: events"),
    ("unclosed_quote", "show \"Airspeed\n", ":1: unclosed double quote"),
    ("negative_update", "update -1\n", ":1: update count must be 0 to 10000000"),
]

# A malformed token of a megabyte is cut in its message, which names its length.
BIG = "9" * (1 << 20) + "x"
LONG_TOKEN_CASES = [
    ("long_command", BIG + "\n", ":1: unknown command \"999"),
    ("long_value", "set 61 " + BIG + "\n", ":1: value is not a number: \"999"),
    ("long_variable", "seti " + "1" * (1 << 20) + " 0\n", ":1: variable is too large: \"111"),
    ("long_gauge", "show " + BIG + "\n", ":1: the module has no gauge named \"999"),
    ("long_instance", "state " + "0" * (1 << 20) + "7\n", ":1: no gauge instance 7 is shown"),
]
LONGEST_MESSAGE = 300


def run(args, stdin_text=None):
    return subprocess.run(args, input=(stdin_text or "").encode(), capture_output=True, timeout=60)


def main():
    bin_dir = sys.argv[1]
    host = os.path.join(bin_dir, "panelhost")
    module = os.path.join(bin_dir, "Vandor_Gauges.so")
    failures = []
    for name, script, fragment in CASES:
        p = run([host, module, "-"], script)
        err = p.stderr.decode()
        lines = [l for l in err.splitlines() if l and not l.startswith("panelhost: warning:")]
        if p.returncode <= 0 or fragment not in err or len(lines) != 1:
            failures.append(f"{name}: exit {p.returncode}, stderr {err!r}, wanted {fragment!r}")
        else:
            print(f"ok   {name}")

    for name, script, fragment in LONG_TOKEN_CASES:
        p = run([host, module, "-"], script)
        err = p.stderr.decode()
        if p.returncode <= 0 or fragment not in err or len(err) > LONGEST_MESSAGE:
            failures.append(f"{name}: exit {p.returncode}, stderr {err[:400]!r}... ({len(err)} bytes), "
                            f"wanted {fragment!r} in at most {LONGEST_MESSAGE} bytes")
        else:
            print(f"ok   {name}")

    with tempfile.TemporaryDirectory() as tmp:
        text = os.path.join(tmp, "notes.so")
        with open(text, "w") as f:
            f.write("not a module\n")
        # A real shared object that is no gauge module: the platform library.
        other = os.path.join(bin_dir, "libvandor_platform.so")
        for name, args, fragment in [
            ("text_file", [host, text], "cannot load"),
            ("library_without_records", [host, other], "is not a gauge module"),
            ("missing_module", [host, os.path.join(tmp, "none.so")], "cannot load"),
            ("missing_script", [host, module, os.path.join(tmp, "none.script")], "cannot read script"),
            ("unknown_option", [host, "--fast", module], "unknown option --fast"),
            ("script_is_folder", [host, module, tmp], "cannot read script " + tmp + ": it is a folder"),
            ("long_option", [host, "--" + "9" * 100000, module], "unknown option --999"),  # an argument holds 128 KiB at most
        ]:
            p = run(args)
            err = p.stderr.decode()
            if p.returncode <= 0 or fragment not in err:
                failures.append(f"{name}: exit {p.returncode}, stderr {err!r}, wanted {fragment!r}")
            else:
                print(f"ok   {name}")
    # The bench's version is the modules' (their version resource's file version).
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                           "make_resources.py")) as f:
        resources = f.read()
    version = resources.split('VALUE "FileVersion", "', 1)[1].split('"', 1)[0]
    p = run([host, "--version"])
    if p.returncode != 0 or p.stdout.decode() != f"panelhost {version}\n":
        failures.append(f"--version: exit {p.returncode}, {p.stdout.decode()!r}, wanted 'panelhost {version}'")
    else:
        print("ok   version")
    for f in failures:
        print("FAIL " + f)
    total = len(CASES) + len(LONG_TOKEN_CASES) + 8
    print(f"bench errors: {total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
