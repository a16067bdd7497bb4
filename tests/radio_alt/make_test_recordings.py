#!/usr/bin/env python3
"""Recordings for the sound tests, made by the tests themselves.

  make_test_recordings.py OUT_DIR

Writes OUT_DIR/NNN.wav for the 13 callout sounds (RIFF "WAVE", a 16-byte PCM
"fmt " chunk, 8-bit mono at 11,025 Hz, one "data" chunk of the module's byte
count) and a few malformed files for the loader's failure cases; then
OUT_DIR/callouts.resources (the 13 sounds, for a test module) and
OUT_DIR/loader.resources (all of them, for the loader tests). Each sound is
band-limited noise of its own seed under a smooth envelope: no two alike and
nothing periodic, so that a correlation finds exactly one place.
"""
import os
import random
import struct
import sys

RATE = 11025
SAMPLE_BYTES = {60: 11322, 70: 9950, 80: 10226, 90: 10020, 100: 9570, 110: 9586, 120: 9893,
                130: 5442, 140: 4468, 150: 4531, 160: 3273, 170: 5099, 180: 6095}


def samples(seed, n):
    rng = random.Random(seed)
    white = [rng.uniform(-1, 1) for _ in range(n + 4)]
    out = bytearray()
    for i in range(n):
        smooth = sum(white[i:i + 4]) / 4  # below about 2.7 kHz: survives resampling
        envelope = min(1.0, i / 200, (n - 1 - i) / 200)
        out.append(max(1, min(255, round(128 + 110 * envelope * smooth * 1.7))))
    return bytes(out)


def chunk(tag, payload, declared=None):
    size = len(payload) if declared is None else declared
    pad = b"\0" if len(payload) % 2 else b""
    return tag + struct.pack("<I", size) + payload + pad


def fmt(extra=b""):
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8) + extra)


def riff(body, form=b"WAVE"):
    return b"RIFF" + struct.pack("<I", len(body) + 4) + form + body


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {number: riff(fmt() + chunk(b"data", samples(number, n))) for number, n in SAMPLE_BYTES.items()}
    broken = {
        901: riff(fmt() + chunk(b"LIST", b"INFOnone")),                    # no "data" chunk
        902: riff(fmt() + chunk(b"data", b"")),                             # zero sample bytes
        903: riff(fmt() + chunk(b"data", samples(903, 900), declared=2000)),  # data runs past the file
        904: riff(fmt() + chunk(b"data", samples(904, 800)), form=b"AVI "),  # not a WAVE form
        905: riff(chunk(b"data", samples(905, 700))),                       # no "fmt " chunk
        906: riff(chunk(b"junk", b"skip") + fmt(b"\0\0") + chunk(b"data", samples(906, 601))),  # 18-byte fmt, odd sizes
    }
    for number, data in {**files, **broken}.items():
        with open(os.path.join(out, f"{number}.wav"), "wb") as f:
            f.write(data)
    for name, numbers in (("callouts", files), ("loader", {**files, **broken})):
        with open(os.path.join(out, f"{name}.resources"), "w") as f:
            f.write('version Radio_Alt_Test.gau "test recordings"\n')
            for number in numbers:
                f.write(f"WAVE {number} {number}.wav\n")


if __name__ == "__main__":
    main()
