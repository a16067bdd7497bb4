#!/usr/bin/env python3
"""Makes the radio altimeter's 13 callout recordings (WAVE resources 60 to 180).

Each is spoken by espeak-ng, resampled by sox to 11,025 samples per second,
mono, 8-bit unsigned PCM, with the silence before and after the words cut,
and then padded with silence to the exact number of sample bytes that the
sound layer's table gives for it. When the words do not fit, they are spoken
faster, never cut.

    make_recordings.py OUT_DIR

The files are committed in resources/voice/: the build never runs this, so the
modules do not depend on the speech engine's version.
"""
import os
import subprocess
import sys
import struct
import tempfile

RATE = 11025
LEAD_IN = 220        # samples of silence before the words (20 ms)
SILENCE = 128        # the zero level of 8-bit unsigned PCM
FIT = 0.94           # the words may fill this much of a recording at most

# (resource, sample bytes, words): the callouts of the descent, 2,500 ft to
# 10 ft, and the decision height.
RECORDINGS = [
    (60, 11322, "twenty five hundred"),
    (70, 9950, "one thousand"),
    (80, 10226, "five hundred"),
    (90, 10020, "four hundred"),
    (100, 9570, "three hundred"),
    (110, 9586, "two hundred"),
    (120, 9893, "one hundred"),
    (130, 5442, "fifty"),
    (140, 4468, "forty"),
    (150, 4531, "thirty"),
    (160, 3273, "twenty"),
    (170, 5099, "ten"),
    (180, 6095, "minimums"),
]


def speak(words, speed, folder):
    """The words as 8-bit samples at RATE, silence trimmed at both ends."""
    spoken = os.path.join(folder, "spoken.wav")
    raw = os.path.join(folder, "speech.raw")
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", str(speed), "-p", "40", "-w", spoken, words], check=True)
    # Repeatable dither (-R); trim leading and trailing silence; normalise.
    subprocess.run(["sox", "-R", spoken, "-r", str(RATE), "-c", "1", "-b", "8", "-e", "unsigned-integer", "-t", "raw",
                    raw, "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                    "norm", "-1"], check=True)
    with open(raw, "rb") as f:
        return f.read()


def riff_wave(samples):
    """A RIFF file of form WAVE: a 16-byte "fmt " chunk (PCM, mono, RATE, 8
    bits) and one "data" chunk, padded to an even length as RIFF wants."""
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    data = samples + (b"\0" if len(samples) % 2 else b"")
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def make(out_dir):
    with tempfile.TemporaryDirectory() as folder:
        for rid, size, words in RECORDINGS:
            speed = 165
            samples = speak(words, speed, folder)
            while LEAD_IN + len(samples) > size * FIT:
                speed += 10
                if speed > 400:
                    sys.exit(f"{rid}: '{words}' does not fit {size} samples")
                samples = speak(words, speed, folder)
            body = bytes([SILENCE]) * LEAD_IN + samples
            body += bytes([SILENCE]) * (size - len(body))
            path = os.path.join(out_dir, f"{rid:04d}_{words.replace(' ', '_')}.wav")
            with open(path, "wb") as f:
                f.write(riff_wave(body))
            print(f"{rid}: '{words}' at {speed} words per minute, {len(samples)} of {size} samples spoken")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
