#!/usr/bin/env python3
"""The host's main window under Wine, by the executable's name.

  wine_host_kinds.py MINGW_BIN WORK_DIR      (inside tests/wine/session.sh)

Copies of panelhost.exe under other names play the host executables of each
kind. The bench creates the main window that a host of its name has (or,
with --window-class, a window of the other class); the module must find the
window by the name alone, so a descent through 500 ft is heard exactly when
the two agree. Heard means: the ALSA file capture is not silent. The bench's
sound log, from the module's real DirectSound calls, must agree: the 500-ft
callout (sound 80) played, or no device made at all.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from alsa_capture import AlsaCapture  # noqa: E402
from test_support import finish  # noqa: E402

SCRIPT = """show Radio_Alt s1
set 755 100
set 614 153
set 65 -1300.28
update 3
set 614 152.35
update 12
sounds
"""

# (executable name, window class the bench creates or None for its own, heard)
CASES = [
    ("panelhost.exe", None, True),           # plain name: FS98MAIN
    ("fs2000.exe", None, True),              # "2" third: FS98MAIN
    ("CFS2.exe", None, True),                # "2" fourth: MSCFSMAIN
    ("Cockpit.exe", None, True),             # "C" first: MSCFSMAIN
    ("fs2000.exe", "MSCFSMAIN", False),      # the module looks for FS98MAIN
    ("Cockpit.exe", "FS98MAIN", False),      # the module looks for MSCFSMAIN
]


def logged(output):
    """What the run's sound log shows: "played" (sound 80), "no device" or
    what else it holds."""
    ops = json.loads(output.splitlines()[-1])["sounds"]
    if not any(o["op"] == "create" for o in ops):
        return "no device"
    if any(o["op"] == "play" and o.get("sound") == 80 for o in ops):
        return "played"
    return "a device, but no 500-ft callout: " + json.dumps(ops)[:300]


def main():
    mingw, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    script = os.path.join(work, "descent.script")
    with open(script, "w") as f:
        f.write(SCRIPT)
    capture = AlsaCapture(work)
    failures = []
    for name, window_class, heard in CASES:
        exe = os.path.join(work, name)
        shutil.copyfile(os.path.join(mingw, "panelhost.exe"), exe)
        args = ["wine", exe, "--real-time"]
        if window_class:
            args += ["--window-class", window_class]
        args += [os.path.join(mingw, "Vandor_Gauges.gau"), script]
        p = capture.run(args)
        loud = capture.heard()
        label = f"{name} with {'a ' + window_class if window_class else 'its own'} window"
        if p.returncode != 0:
            failures.append(f"{label}: exit status {p.returncode}: {p.stderr.decode().strip()}")
        elif loud != heard:
            failures.append(f"{label}: {'heard' if loud else 'silent'}, expected {'heard' if heard else 'silent'}")
        elif logged(p.stdout.decode()) != ("played" if heard else "no device"):
            failures.append(f"{label}: the sound log says {logged(p.stdout.decode())}; it was "
                            f"{'heard' if loud else 'silent'}")
        else:
            print(f"ok   {label}: {'heard' if loud else 'silent'}")
    for f in failures:
        print("FAIL " + f)
    return finish("host kinds", len(CASES) - len(failures), len(failures))


if __name__ == "__main__":
    sys.exit(main())
