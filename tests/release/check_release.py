#!/usr/bin/env python3
"""The release of scripts/make-release, made from the native and Windows
builds' bin folders (laid out as dist/ is):

  check_release.py NATIVE_BIN MINGW_BIN WORK_DIR

- the zip holds exactly one folder vandor-gauges-VERSION/ with the two .gau
  files, panelhost.exe, INSTALL.txt, SHA256SUMS (and fonts/ when the exe
  draws), byte for byte the built files;
- SHA256SUMS names every other file of the zip with its right SHA-256;
- INSTALL.txt has the panel.cfg lines of both editions;
- a second run gives the same zip, byte for byte, even with other file times.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
from test_support import finish  # noqa: E402

MODULES = ("Vandor_Gauges.gau", "ORVANTA.Dialcomp2.Setter.gau")
INSTALL_LINES = ("gauge01=Vandor_Gauges!Airspeed, 20, 80, 160", "gauge07=Vandor_Gauges!Radio_Alt, 572, 80, 160, s1",
                 "gauge00=ORVANTA.Dialcomp2.Setter, 10, 10, 59",
                 "gauge00=ORVANTA.Dialcomp2.Setter!ORVANTA.Dialcomp2.Setter, 10, 10, 59")


def make_dist(native_bin, mingw_bin, dist):
    os.makedirs(os.path.join(dist, "native"))
    for f in MODULES + ("panelhost.exe",):
        shutil.copy2(os.path.join(mingw_bin, f), os.path.join(dist, f))
    if os.path.isdir(os.path.join(mingw_bin, "fonts")):
        shutil.copytree(os.path.join(mingw_bin, "fonts"), os.path.join(dist, "fonts"),
                        ignore=shutil.ignore_patterns("cache"))
    for f in ("panelhost", "libvandor_platform.so"):
        shutil.copy2(os.path.join(native_bin, f), os.path.join(dist, "native", f))


def release(dist, out):
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "scripts", "make-release"), dist, out], check=True,
                   capture_output=True)
    zips = [n for n in os.listdir(out) if n.endswith(".zip")]
    return os.path.join(out, zips[0]) if len(zips) == 1 else None


def main():
    native_bin, mingw_bin, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    dist = os.path.join(work, "dist")
    make_dist(native_bin, mingw_bin, dist)
    version = subprocess.run([os.path.join(native_bin, "panelhost"), "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[-1]
    top = f"vandor-gauges-{version}/"
    problems, checks = [], 0

    def check(ok, why):
        nonlocal checks
        checks += 1
        if not ok:
            problems.append(why)
            print("FAIL", why)

    first = release(dist, os.path.join(work, "one"))
    check(first is not None and os.path.basename(first) == top[:-1] + ".zip", f"one zip named {top[:-1]}.zip")
    if first is None:
        return finish("release", 0, 1)
    with zipfile.ZipFile(first) as z:
        entries = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
        dates = {i.date_time for i in z.infolist()}
    files = {n[len(top):]: data for n, data in entries.items() if n.startswith(top)}
    check(len(files) == len(entries), f"every entry inside {top}: {sorted(entries)}")
    expected = set(MODULES) | {"panelhost.exe", "INSTALL.txt", "SHA256SUMS"}
    expected |= {"fonts/" + f for f in os.listdir(os.path.join(dist, "fonts"))} if os.path.isdir(
        os.path.join(dist, "fonts")) else set()
    check(set(files) == expected, f"the files {sorted(expected)}, not {sorted(files)}")
    for f in MODULES + ("panelhost.exe",):
        with open(os.path.join(mingw_bin, f), "rb") as built:
            check(files.get(f) == built.read(), f"{f} is the built file")
    sums = {}
    for line in files.get("SHA256SUMS", b"").decode().splitlines():
        digest, name = line.split("  ", 1)
        sums[name] = digest
    check(set(sums) == expected - {"SHA256SUMS"}, f"SHA256SUMS names every other file: {sorted(sums)}")
    for name, digest in sums.items():
        check(name in files and hashlib.sha256(files[name]).hexdigest() == digest, f"SHA256SUMS right for {name}")
    install = files.get("INSTALL.txt", b"").decode("ascii", errors="replace")
    for line in INSTALL_LINES:
        check(line in install, f"INSTALL.txt has {line!r}")
    check(dates == {(1980, 1, 1, 0, 0, 0)}, f"every entry dated 1980-01-01, not {sorted(dates)}")
    # Other file times, another folder: the same bytes.
    for base, _, names in os.walk(dist):
        for n in names:
            os.utime(os.path.join(base, n), (1_700_000_000, 1_700_000_000))
    second = release(dist, os.path.join(work, "two"))
    with open(first, "rb") as a, open(second, "rb") as b:
        check(a.read() == b.read(), "a second run gives the same zip bytes")
    return finish("release", checks - len(problems), len(problems))


if __name__ == "__main__":
    sys.exit(main())
