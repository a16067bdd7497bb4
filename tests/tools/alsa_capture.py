"""What panelhost.exe plays under Wine, captured to a file through ALSA.

Inside tests/wine/session.sh the Wine prefix plays through its ALSA driver
and ALSA reads only the configuration that ALSA_CONFIG_PATH names, never the
user's. A capture makes ALSA's default device a file plug-in over the null
device, so whatever Wine's mixer plays lands, raw, in a file of the work
folder; without a device the configuration is empty and ALSA has no device
at all. Wine's mixer writes 32-bit float frames of two equal channels at
48 kHz.
"""
import array
import os
import subprocess

CAPTURE_RATE = 48000  # frames a second
LOUD = 1e-3           # a sample above this (full scale 1) is sound, not silence


class AlsaCapture:
    def __init__(self, work, device=True):
        """The capture of runs in WORK: a file device (WORK/capture.raw), or
        (DEVICE false) no device and no file."""
        self.file = os.path.join(work, "capture.raw") if device else None
        self.conf = os.path.join(work, "alsa-capture.conf" if device else "alsa-none.conf")
        with open(self.conf, "w") as f:
            if device:
                f.write('pcm.null { type null }\n'
                        f'pcm.!default {{ type file slave.pcm "null" file "{self.file}" format "raw" }}\n')

    def run(self, args, timeout=120):
        """Runs ARGS (`wine ...`) with this capture as ALSA's configuration;
        an earlier run's capture is removed first. A CompletedProcess."""
        if self.file and os.path.exists(self.file):
            os.remove(self.file)
        return subprocess.run(args, capture_output=True, env=dict(os.environ, ALSA_CONFIG_PATH=self.conf),
                              timeout=timeout)

    def left(self):
        """The left channel of the last run's capture (empty without one)."""
        raw = b""
        if self.file and os.path.exists(self.file):
            with open(self.file, "rb") as f:
                raw = f.read()
        frames = array.array("f")
        frames.frombytes(raw[:len(raw) // 8 * 8])
        return frames[0::2]

    def heard(self):
        return any(abs(v) > LOUD for v in self.left())
