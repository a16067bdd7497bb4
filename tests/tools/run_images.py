#!/usr/bin/env python3
"""Reference-image tests of the renderer.

Each tests/images/NAME.script is a bench script that ends by rendering with
`render ID OUT` — the word OUT stands for the output file. The picture must
match tests/images/NAME.png within the tolerance of the script's header line
`#! tolerance: N` (per channel, 0 to 255; default 0 = exact). On a mismatch a
diff image is written beside the output and named.

  run_images.py --bin BIN_DIR --compare IMAGE_COMPARE --out DIR [--regenerate]

--regenerate replaces the references with what was drawn and then fails on
purpose, so a regenerating run never passes silently.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(os.path.dirname(HERE), "images")


def tolerance_of(script):
    with open(script, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#! tolerance:"):
                return int(line.split(":", 1)[1])
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--compare", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--regenerate", action="store_true")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    names = sorted(n[:-7] for n in os.listdir(IMAGES) if n.endswith(".script")) if os.path.isdir(IMAGES) else []
    passed = failed = 0
    for name in names:
        script = os.path.join(IMAGES, name + ".script")
        reference = os.path.join(IMAGES, name + ".png")
        actual = os.path.join(a.out, name + ".png")
        with open(script, encoding="utf-8") as f:
            text = f.read().replace(" OUT", " " + actual)
        run = subprocess.run([os.path.join(a.bin, "panelhost"), os.path.join(a.bin, "Vandor_Gauges.so"), "-"],
                             input=text.encode(), capture_output=True, timeout=60)
        if run.returncode != 0 or not os.path.exists(actual):
            failed += 1
            print(f"FAIL {name}: panelhost exit {run.returncode}: {run.stderr.decode().strip()}")
            continue
        if a.regenerate:
            shutil.copyfile(actual, reference)
        if not os.path.exists(reference):
            failed += 1
            print(f"FAIL {name}: no reference image (run with --regenerate)")
            continue
        diff = os.path.join(a.out, name + ".diff.png")
        cmp = subprocess.run([a.compare, reference, actual, diff, str(tolerance_of(script))],
                             capture_output=True, text=True)
        if cmp.returncode == 0:
            passed += 1
            print(f"ok   {name}: {cmp.stdout.strip()}")
        else:
            failed += 1
            print(f"FAIL {name}: {cmp.stdout.strip()}{cmp.stderr.strip()}")
    print(f"images: {passed} passed, {failed} failed")
    if a.regenerate:
        print("references regenerated: look at them, then run again without --regenerate")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
