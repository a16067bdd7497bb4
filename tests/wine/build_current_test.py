#!/usr/bin/env python3
"""build_current.py against a small Ninja build of its own.

  build_current_test.py WORK_DIR

A build folder whose one product is made from one source: current after a
build, stale (exit 1, the product and the rebuild command named) once the
source is newer, current again after the next build.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
from test_support import finish  # noqa: E402

MANIFEST = """rule copy
  command = cp $in $out
build bin/Some_Gauges.gau: copy ../gauge.cpp
"""


def check(build):
    p = subprocess.run([sys.executable, os.path.join(HERE, "build_current.py"), build],
                       capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout


def main():
    work = os.path.abspath(sys.argv[1])
    build = os.path.join(work, "build")
    os.makedirs(os.path.join(build, "bin"), exist_ok=True)
    source = os.path.join(work, "gauge.cpp")
    with open(os.path.join(build, "build.ninja"), "w") as f:
        f.write(MANIFEST)
    with open(source, "w") as f:
        f.write("// one\n")
    subprocess.run(["ninja", "-C", build], check=True, capture_output=True)
    failures = []

    code, out = check(build)
    if code != 0:
        failures.append(f"a build just made is reported stale: {out.strip()}")

    product = os.path.join(build, "bin", "Some_Gauges.gau")
    stamp = os.stat(source).st_mtime
    os.utime(product, (stamp - 10, stamp - 10))  # the source is newer
    code, out = check(build)
    rebuild = "cmake --build " + os.path.relpath(build, os.path.dirname(os.path.dirname(HERE)))
    if code != 1 or "bin/Some_Gauges.gau is older than its sources" not in out or rebuild not in out:
        failures.append(f"a stale build: exit {code}, {out.strip()!r}")

    subprocess.run(["ninja", "-C", build], check=True, capture_output=True)
    code, out = check(build)
    if code != 0:
        failures.append(f"after the rebuild: exit {code}, {out.strip()!r}")

    for f in failures:
        print("FAIL " + f)
    return finish("build current", 3 - len(failures), len(failures))


if __name__ == "__main__":
    sys.exit(main())
