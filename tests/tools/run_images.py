#!/usr/bin/env python3
"""Reference-image tests of the renderer.

Each tests/images/NAME.script is a bench script that renders with
`render ID OUT` or `render ID OUT_SUFFIX` — the word OUT stands for the
output file: the picture of `render ID OUT` must match tests/images/NAME.png,
that of `render ID OUT_SUFFIX` tests/images/NAME_SUFFIX.png, within the
tolerance of the script's header line `#! tolerance: N` (per channel, 0 to
255; default 0 = exact). `#! module: setter|vandor` picks the module (default
vandor). On a mismatch a diff image is written beside the output and named,
with the command that regenerates that script's references.

  run_images.py --bin BIN_DIR --compare IMAGE_COMPARE --out DIR [--regenerate] [--only NAME]

--regenerate replaces the references that do not match what was drawn (or
are missing), leaves the others alone, and then fails on purpose, so a
regenerating run never passes silently.
"""
import argparse
import os
import re
import sys

from test_support import ReferenceImages, regenerate_command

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
    script_of = {}  # picture: the script that draws it
    images = ReferenceImages(a.compare, a.out, a.regenerate,
                             lambda picture: regenerate_command("--only", script_of[picture]))
    names = sorted(n[:-7] for n in os.listdir(IMAGES) if n.endswith(".script")) if os.path.isdir(IMAGES) else []
    if a.only:
        names = [n for n in names if n == a.only]
    for name in names:
        script = os.path.join(IMAGES, name + ".script")
        tolerance = int(header(script, "tolerance", "0"))
        module = os.path.join(a.bin, MODULES[header(script, "module", "vandor")])
        with open(script, encoding="utf-8") as f:
            text = f.read()
        pictures = [name + (m.group(2) or "") for m in RENDER.finditer(text)]
        script_of.update((picture, name) for picture in pictures)
        if not pictures:
            images.fail(name, "the script renders nothing to OUT")
            continue
        text = RENDER.sub(lambda m: m.group(1) + images.output(name + (m.group(2) or "")), text)
        if images.draw(name, [os.path.join(a.bin, "panelhost"), module, "-"], text):
            for picture in pictures:
                images.check(picture, os.path.join(IMAGES, picture + ".png"), tolerance)
    return images.finish("images")


if __name__ == "__main__":
    sys.exit(main())
