#!/usr/bin/env python3
"""panelhost.exe's subcommands against the native bench's, under Wine (run
inside tests/wine/session.sh):

  bench_commands.py text NATIVE_BIN MINGW_BIN
      every `lint`, `vars` and `panel` case below, run by both benches in the same
      folder with the same arguments, must give the same exit status and
      the same bytes on standard output and standard error (the native bench
      finds the .so modules, panelhost.exe the .gau files, each in its bin
      folder);
  bench_commands.py images NATIVE_BIN MINGW_BIN --compare IMAGE_COMPARE --out DIR
      panelhost.exe draws: `panel demo/panel.cfg` must match
      tests/panel/demo_panel.png, and every tests/images/NAME.script run with
      the .gau its `#! module:` line names must match its references, within
      the references' own tolerances; `panel` prints what the native bench
      prints, and draws the same from a folder of its own with its fonts/
      (as the release has it).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
sys.path.insert(0, os.path.join(ROOT, "tests", "panel"))
from test_support import ReferenceImages, finish  # noqa: E402
from run_images import IMAGES, RENDER, header  # noqa: E402
import panel_image  # noqa: E402

TIMEOUT = 120

# Panels written into the case folder (as panel.cfg) for lint: each a kind of
# finding, and a clean one.
PANELS = {
    "clean": "[Window00]\nsize_mm=300,150\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 150\n"
             "gauge01=Vandor_Gauges!Altimeter, 150, 0, 150\n",
    "findings": "[Window00]\nsize_mm=300,150\nsize_m=3\n"
                "gauge00=Vandor_Gauges!Airspeeed, 0, 0, 150\n"
                "gauge01=Vandor_Gauges!Altimeter, 100, 0, 150\n"
                "gauge02=Vandor_Gauges!Clock, 250, 100, 150\n"
                "gauge03=Vandor_Gauges!Radio_Alt, 0, 0, 90, 90, s=1\n"
                "gauge04=Vandor_Gauges!Registration, 0, 120, 150, 25, tD-EABCDEF fArial r255 g0 b0\n"
                "gauge05=Vandor_Gauges!Tachometer, ten, 0, 150\n"
                "gauge06=Nowhere!Gauge, 0, 0, 50\n"
                "gauge07=Vandor_Gauges!HSI, 0, 0, 50, 50, extra\n"
                "gauge00=Vandor_Gauges!Clock, 0, 0, 10\n"
                "[Window01]\nfile=missing.bmp\n[Windw02]\n",
    "fs98": "[Window00]\nsize_mm=100,100\ngauge00=ORVANTA.Dialcomp2.Setter, 10, 10, 59\n"
            "gauge01=ORVANTA.Dialcomp2.Setter!ORVANTA.Dialcomp2.Setter, 10, 10, 59\n",
    "empty": "",
}

# (name, arguments); "{gauges}" is the bench's own bin folder, "panel.cfg"
# the case's panel (PANELS), "{root}" the source folder.
TEXT_CASES = [
    ("lint_demo", ["lint", "{root}/demo/panel.cfg", "--gauges", "{gauges}"]),
    ("lint_editor", ["lint", "{root}/tests/panel/cfg/fs2000_editor.cfg", "--gauges", "{gauges}"]),
    ("lint_fs98_file", ["lint", "{root}/tests/panel/cfg/fs98_setter.cfg", "--gauges", "{gauges}"]),
    ("lint_clean", ["lint", "clean.cfg", "--gauges", "{gauges}"]),
    ("lint_findings", ["lint", "findings.cfg", "--gauges", "{gauges}"]),
    ("lint_fs98", ["lint", "fs98.cfg", "--gauges", "{gauges}"]),
    ("lint_empty", ["lint", "empty.cfg", "--gauges", "{gauges}"]),
    ("lint_missing_file", ["lint", "nothing-here.cfg"]),
    ("lint_folder", ["lint", "."]),
    ("lint_no_file", ["lint"]),
    ("lint_bad_option", ["lint", "clean.cfg", "--bogus"]),
    ("lint_help", ["lint", "--help"]),
    ("panel_clean", ["panel", "clean.cfg", "--gauges", "{gauges}", "-o", "clean.png"]),
    ("panel_findings", ["panel", "findings.cfg", "--gauges", "{gauges}", "-o", "findings.png"]),
    ("panel_window", ["panel", "findings.cfg", "--window", "7", "--gauges", "{gauges}"]),
    ("panel_no_window", ["panel", "empty.cfg", "--gauges", "{gauges}"]),
    ("panel_bad_out", ["panel", "clean.cfg", "--gauges", "{gauges}", "-o", "no-such-folder/x.png"]),
    ("vars_all", ["vars"]),
    ("vars_markdown", ["vars", "--markdown"]),
    ("vars_json", ["vars", "--json"]),
    ("vars_gauges", ["vars", "Airspeed", "Vandor_Gauges!Turn Coordinator", "HSI"]),
    ("vars_flight", ["vars", "--flight", "Airspeed", "Altimeter"]),
    ("vars_variable", ["vars", "AIRSPEED"]),
    ("vars_unknown", ["vars", "Airspede"]),
    ("vars_two_modes", ["vars", "--json", "--flight"]),
    ("vars_help", ["vars", "--help"]),
]


def run(command, cwd):
    p = subprocess.run(command, cwd=cwd, capture_output=True, timeout=TIMEOUT)
    return p.returncode, p.stdout, p.stderr


def text_cases(native_bin, mingw_bin):
    passed = failed = 0
    benches = (("native", [os.path.join(native_bin, "panelhost")], native_bin),
               ("wine", ["wine", os.path.join(mingw_bin, "panelhost.exe")], mingw_bin))
    with tempfile.TemporaryDirectory() as work:
        for name, text in PANELS.items():
            with open(os.path.join(work, name + ".cfg"), "w", newline="") as f:
                f.write(text)
        for name, args in TEXT_CASES:
            got = []
            for _, command, gauges in benches:
                argv = [a.format(gauges=gauges, root=ROOT) for a in args]
                got.append(run(command + argv, work))
            # The one difference allowed: each bench names its own bin folder
            # (panelhost.exe's own folder as Windows tells it, on drive Z:).
            got = [(code, out.replace(b"Z:" + gauges.encode(), b"BIN").replace(gauges.encode(), b"BIN"),
                    err.replace(b"Z:" + gauges.encode(), b"BIN").replace(gauges.encode(), b"BIN"))
                   for (code, out, err), (_, _, gauges) in zip(got, benches)]
            (n_code, n_out, n_err), (w_code, w_out, w_err) = got
            problems = []
            if n_code != w_code:
                problems.append(f"exit {w_code}, native {n_code}")
            for what, n, w in (("standard output", n_out, w_out), ("standard error", n_err, w_err)):
                if n != w:
                    problems.append(f"{what} differs: native {n[:400]!r}, panelhost.exe {w[:400]!r}")
            if not n_out and not n_err:
                problems.append("the native bench printed nothing")
            if problems:
                failed += 1
                print(f"FAIL {name} ({' '.join(args)}): " + "; ".join(problems))
            else:
                passed += 1
                print(f"ok   {name}: exit {w_code}, {len(w_out)} + {len(w_err)} bytes the same")
    return finish("panelhost.exe lint, vars and panel", passed, failed)


def images(native_bin, mingw_bin, compare, out):
    exe = ["wine", os.path.join(mingw_bin, "panelhost.exe")]
    pictures = ReferenceImages(compare, out)
    # The whole demo panel, as panel_image.py checks the native bench's.
    native_png, wine_png = os.path.join(out, "native_demo_panel.png"), pictures.output("wine_demo_panel")
    native = run([os.path.join(native_bin, "panelhost"), "panel", os.path.join(ROOT, "demo", "panel.cfg"),
                  "--gauges", native_bin, "-o", native_png], out)
    wine = run(exe + ["panel", os.path.join(ROOT, "demo", "panel.cfg"), "--gauges", mingw_bin, "-o", wine_png], out)
    if wine[0] != 0:
        pictures.fail("wine_demo_panel", f"panelhost.exe exit {wine[0]}: {wine[2].decode(errors='replace')}")
    elif wine[1].replace(wine_png.encode(), b"OUT") != native[1].replace(native_png.encode(), b"OUT"):
        pictures.fail("wine_demo_panel", f"prints {wine[1]!r}, the native bench {native[1]!r}")
    else:
        pictures.check("wine_demo_panel", panel_image.REFERENCE, panel_image.TOLERANCE)
    # As a simmer has it: panelhost.exe and its fonts/ alone in a folder, the
    # modules in the simulator's Gauges folder, nothing of the build's.
    with tempfile.TemporaryDirectory() as alone:
        shutil.copy2(os.path.join(mingw_bin, "panelhost.exe"), alone)
        shutil.copytree(os.path.join(mingw_bin, "fonts"), os.path.join(alone, "fonts"),
                        ignore=shutil.ignore_patterns("cache"))
        gauges = os.path.join(alone, "Gauges")
        os.makedirs(gauges)
        for f in ("Vandor_Gauges.gau", "ORVANTA.Dialcomp2.Setter.gau"):
            shutil.copy2(os.path.join(mingw_bin, f), gauges)
        alone_png = pictures.output("wine_alone_demo_panel")
        code, _, err = run(["wine", os.path.join(alone, "panelhost.exe"), "panel",
                            os.path.join(ROOT, "demo", "panel.cfg"), "--gauges", gauges, "-o", alone_png], alone)
        if code != 0:
            pictures.fail("wine_alone_demo_panel", f"panelhost.exe exit {code}: {err.decode(errors='replace')}")
        else:
            pictures.check("wine_alone_demo_panel", panel_image.REFERENCE, panel_image.TOLERANCE)
    modules = {"vandor": "Vandor_Gauges.gau", "setter": "ORVANTA.Dialcomp2.Setter.gau"}
    for name in sorted(n[:-7] for n in os.listdir(IMAGES) if n.endswith(".script")):
        script = os.path.join(IMAGES, name + ".script")
        tolerance = int(header(script, "tolerance", "0"))
        module = os.path.join(mingw_bin, modules[header(script, "module", "vandor")])
        with open(script, encoding="utf-8") as f:
            text = f.read()
        drawn = [name + (m.group(2) or "") for m in RENDER.finditer(text)]
        text = RENDER.sub(lambda m: m.group(1) + pictures.output("wine_" + name + (m.group(2) or "")), text)
        if pictures.draw("wine_" + name, exe + [module, "-"], text):
            for picture in drawn:
                pictures.check("wine_" + picture, os.path.join(IMAGES, picture + ".png"), tolerance)
    return pictures.finish("panelhost.exe pictures")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["text", "images"])
    p.add_argument("native_bin")
    p.add_argument("mingw_bin")
    p.add_argument("--compare")
    p.add_argument("--out")
    a = p.parse_args()
    # The cases run in folders of their own.
    a.native_bin, a.mingw_bin = os.path.abspath(a.native_bin), os.path.abspath(a.mingw_bin)
    a.out = a.out and os.path.abspath(a.out)
    if a.what == "text":
        return text_cases(a.native_bin, a.mingw_bin)
    if not a.compare or not a.out:
        p.error("images needs --compare and --out")
    return images(a.native_bin, a.mingw_bin, a.compare, a.out)


if __name__ == "__main__":
    sys.exit(main())
