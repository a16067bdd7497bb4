#!/usr/bin/env python3
"""Reference-image tests of the renderer.

Each tests/images/NAME.script is a bench script that renders with
`render ID OUT` or `render ID OUT_SUFFIX` — the word OUT stands for the
output file: the picture of `render ID OUT` must match tests/images/NAME.png,
that of `render ID OUT_SUFFIX` tests/images/NAME_SUFFIX.png, within the
tolerance of the script's header line `#! tolerance: N` (per channel, 0 to
255; default 0 = exact). `#! module: setter|vandor` picks the module (default
vandor). On a mismatch a diff image is written beside the output and named.

  run_images.py --bin BIN_DIR --compare IMAGE_COMPARE --out DIR [--regenerate] [--only NAME]

--regenerate replaces the references with what was drawn and then fails on
purpose, so a regenerating run never passes silently.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(os.path.dirname(HERE), "images")
MODULES = {"vandor": "Vandor_Gauges.so", "setter": "ORVANTA.Dialcomp2.Setter.so"}
RENDER = re.compile(r"^(\s*render\s+\S+\s+)OUT(_\w+)?(?=\s|$)", re.M)


def header(script, key, default):
    with open(script, encoding="utf-8") as f:
        for line in f:
            if line.startswith(f"#! {key}:"):
                return line.split(":", 1)[1].strip()
    return default


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--compare", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--regenerate", action="store_true")
    p.add_argument("--only")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    names = sorted(n[:-7] for n in os.listdir(IMAGES) if n.endswith(".script")) if os.path.isdir(IMAGES) else []
    if a.only:
        names = [n for n in names if n == a.only]
    passed = failed = 0
    for name in names:
        script = os.path.join(IMAGES, name + ".script")
        tolerance = int(header(script, "tolerance", "0"))
        module = os.path.join(a.bin, MODULES[header(script, "module", "vandor")])
        with open(script, encoding="utf-8") as f:
            text = f.read()
        pictures = [name + (m.group(2) or "") for m in RENDER.finditer(text)]
        text = RENDER.sub(lambda m: m.group(1) + os.path.join(a.out, name + (m.group(2) or "") + ".png"), text)
        for picture in pictures:
            if os.path.exists(os.path.join(a.out, picture + ".png")):
                os.remove(os.path.join(a.out, picture + ".png"))
        run = subprocess.run([os.path.join(a.bin, "panelhost"), module, "-"],
                             input=text.encode(), capture_output=True, timeout=120)
        if run.returncode != 0 or not pictures:
            failed += 1
            print(f"FAIL {name}: panelhost exit {run.returncode}: {run.stderr.decode().strip()}"
                  + ("" if pictures else " (the script renders nothing to OUT)"))
            continue
        for picture in pictures:
            reference = os.path.join(IMAGES, picture + ".png")
            actual = os.path.join(a.out, picture + ".png")
            if not os.path.exists(actual):
                failed += 1
                print(f"FAIL {picture}: nothing drawn")
                continue
            if a.regenerate:
                shutil.copyfile(actual, reference)
            if not os.path.exists(reference):
                failed += 1
                print(f"FAIL {picture}: no reference image (run with --regenerate)")
                continue
            diff = os.path.join(a.out, picture + ".diff.png")
            cmp = subprocess.run([a.compare, reference, actual, diff, str(tolerance)], capture_output=True, text=True)
            if cmp.returncode == 0:
                passed += 1
                print(f"ok   {picture}: {cmp.stdout.strip()}")
            else:
                failed += 1
                print(f"FAIL {picture}: {cmp.stdout.strip()}{cmp.stderr.strip()}")
    print(f"images: {passed} passed, {failed} failed")
    if a.regenerate:
        print("references regenerated: look at them, then run again without --regenerate")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
