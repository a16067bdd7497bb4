#!/usr/bin/env python3
"""Whether the Windows build is current, before any Wine test runs it.

  build_current.py MINGW_BUILD_DIR

`cmake --build build/native` builds the native side only: after a change to
a gauge, build/mingw still holds the .gau of before, and the Wine tests would
check that old module and pass. This asks the Windows build's own Ninja
graph, in a dry run, what it would still do: nothing means current; anything
fails, naming the files that are older than their sources and the command
that rebuilds them.

The dry run reads a copy of build.ninja, so that Ninja does not stop at
re-running CMake (its check of the source globs always looks due in a dry
run); the dependency log it reads is the build's own. A source file added
since the last configure is not seen here (the build's configure sees it).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# A step of the dry run: "[3/4] Linking CXX shared module bin/Vandor_Gauges.gau".
STEP = re.compile(r"^\[\d+/\d+\] (.*)$")
PRODUCT = re.compile(r"(bin/\S+\.(?:gau|exe|dll))$")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: build_current.py MINGW_BUILD_DIR")
    build = os.path.abspath(sys.argv[1])
    where = os.path.relpath(build, ROOT)  # as the README's commands write it, from the project folder
    rebuild = f"cmake --build {where}"
    manifest = os.path.join(build, "build.ninja")
    if not os.path.isfile(manifest):
        print(f"FAIL {build} is not a Ninja build folder (no build.ninja): configure and build it: {rebuild}")
        return 1
    ninja = shutil.which("ninja")
    if ninja is None:
        print("FAIL ninja is not on PATH: cannot tell whether the Windows build is current")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "current.ninja")
        shutil.copyfile(manifest, copy)
        p = subprocess.run([ninja, "-C", build, "-f", copy, "-n"], capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        print(f"FAIL the dry run of {build} failed: {(p.stderr or p.stdout).strip()[:500]}")
        return 1
    steps = [m.group(1) for m in map(STEP.match, p.stdout.splitlines()) if m]
    if not steps:
        print(f"ok   {build} is current")
        return 0
    stale = sorted({m.group(1) for m in (PRODUCT.search(s) for s in steps) if m})
    named = ", ".join(os.path.join(where, f) for f in stale) or "its files"
    verb = "is" if len(stale) == 1 else "are"
    print(f"FAIL the Windows build is stale: {named} {verb} older than its sources ({len(steps)} build step{'s' if len(steps) > 1 else ''} to do).")
    print("     The Wine tests would run the old files, so none of them runs. Rebuild it first:")
    print(f"         {rebuild}")
    for s in steps[:10]:
        print(f"     to do: {s}")
    if len(steps) > 10:
        print(f"     ... and {len(steps) - 10} more")
    return 1


if __name__ == "__main__":
    sys.exit(main())
