#!/usr/bin/env python3
"""The 500-ft callout under Wine, heard through an ALSA file capture.

  wine_capture.py MINGW_BIN WORK_DIR      (inside tests/wine/session.sh)

1. With an ALSA device that writes what is played to a file, panelhost.exe
   runs a descent through 500 ft in real time (1/18 s per update). The
   capture must hold the module's own WAVE resource 80 (read from the .gau
   with pefile): the normalised cross-correlation at its best offset is high,
   and the recording starts near the update that started it. Wine's null
   device runs faster than real time, so "near" is measured as a share of the
   whole capture, against the share of the run's updates before the crossing.
2. With no sound device at all, the same run stays silent and keeps working:
   the same drawing state, exit status 0.
"""
import array
import math
import os
import sys

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from alsa_capture import CAPTURE_RATE, LOUD, AlsaCapture  # noqa: E402

RECORDING = 80
UPDATES_BEFORE, UPDATES_AFTER = 36, 36

SCRIPT = f"""show Radio_Alt s1
set 755 100
set 614 153
set 65 -1300.28
update {UPDATES_BEFORE}
set 614 152.35
update {UPDATES_AFTER}
state 1
"""


def wave_resource(gau, number):
    pe = pefile.PE(gau)
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.name is not None and str(kind.name) == "WAVE":
            for entry in kind.directory.entries:
                if entry.id == number:
                    data = entry.directory.entries[0].data.struct
                    return pe.get_data(data.OffsetToData, data.Size)
    raise SystemExit(f"{gau} has no WAVE resource {number}")


def data_chunk(riff):
    at = 12
    while at + 8 <= len(riff):
        size = int.from_bytes(riff[at + 4:at + 8], "little")
        if riff[at:at + 4] == b"data":
            return riff[at + 8:at + 8 + size], int.from_bytes(riff[24:28], "little")
        at += 8 + size + (size & 1)
    raise SystemExit("the recording has no data chunk")


def run(mingw, work, capture):
    script = os.path.join(work, "descent.script")
    with open(script, "w") as f:
        f.write(SCRIPT)
    p = capture.run(["wine", os.path.join(mingw, "panelhost.exe"), "--real-time",
                     os.path.join(mingw, "Vandor_Gauges.gau"), script])
    return p.returncode, p.stdout.decode()


def resample(samples, rate_from, rate_to):
    out = array.array("f")
    step = rate_from / rate_to
    for j in range(int((len(samples) - 1) / step)):
        t = j * step
        i = int(t)
        out.append(samples[i] + (samples[i + 1] - samples[i]) * (t - i))
    return out


def best_match(capture, recording, lags):
    norm_r = math.sqrt(sum(v * v for v in recording))
    best = (0.0, 0)
    n = len(recording)
    for lag in lags:
        window = capture[lag:lag + n]
        if len(window) < n:
            break
        energy = math.fsum(v * v for v in window)
        if energy <= 0:
            continue
        c = math.fsum(map(float.__mul__, window, recording)) / (math.sqrt(energy) * norm_r)
        best = max(best, (c, lag))
    return best


def main():
    mingw, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = []

    samples, rate = data_chunk(wave_resource(os.path.join(mingw, "Vandor_Gauges.gau"), RECORDING))
    recording = array.array("f", ((b - 128) / 128.0 for b in samples))

    capture = AlsaCapture(work)
    rc, heard_state = run(mingw, work, capture)
    if rc != 0:
        failures.append(f"the run with a capture device ended with status {rc}")
    left = capture.left()
    loud = [i for i, v in enumerate(left) if abs(v) > LOUD]
    if not loud:
        failures.append("the capture is silent")
    else:
        capture = resample(left, CAPTURE_RATE, rate)
        onset = loud[0] * rate // CAPTURE_RATE
        margin = rate // 10
        c, lag = best_match(capture, recording, range(max(0, onset - margin), onset + margin))
        share = lag / len(capture)
        expected = UPDATES_BEFORE / (UPDATES_BEFORE + UPDATES_AFTER)
        print(f"capture {len(left) / CAPTURE_RATE:.2f} s; recording {RECORDING} at {lag / rate:.3f} s "
              f"(share {share:.2f}, updates before the crossing {expected:.2f}), correlation {c:.3f}")
        if c < 0.9:
            failures.append(f"the recording matches the capture at {c:.3f} only")
        if abs(share - expected) > 0.2:
            failures.append(f"the recording starts at {share:.2f} of the capture, far from {expected:.2f}")
        # Nothing before the callout: it is the first sound of the run.
        if loud[0] < lag * CAPTURE_RATE // rate - CAPTURE_RATE // 20:
            failures.append("sound before the callout")

    rc, silent_state = run(mingw, work, AlsaCapture(work, device=False))
    if rc != 0:
        failures.append(f"the run without a sound device ended with status {rc}")
    if silent_state != heard_state:
        failures.append("without a sound device the gauge's output differs")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
