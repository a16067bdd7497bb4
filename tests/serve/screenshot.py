#!/usr/bin/env python3
"""The README's picture of the live panel: the demo panel served, flown for a
few seconds through 500 ft with a knob turned, photographed in headless
Chromium.

usage: screenshot.py BIN_DIR OUT.png"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server, wait_for  # noqa: E402
from test_browser import browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A moment of an approach, in the catalogue's friendly units.
SETTINGS = {"airspeed": 92, "altitude": 1480, "altimeter_setting": 29.92, "altimeter_knob": 1013.2,
            "heading": 20, "heading_bug": 40, "course": 60, "course_knob": 60, "to_from": 1, "nav_signal": 1,
            "course_deviation": 0.3}


def main():
    bin_dir, out = sys.argv[1], os.path.abspath(sys.argv[2])
    # The browser's profile lives in the build folder, never in the home folder.
    work = os.path.join(os.path.dirname(os.path.abspath(bin_dir)), "serve")
    os.makedirs(work, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
    flight = os.path.join(ROOT, "tests", "serve", "short_flight.csv")
    with Server(os.path.join(bin_dir, "panelhost"),
                ["--panel", os.path.join(ROOT, "demo", "panel.cfg"), "--flight", flight]) as s:
        for name, value in SETTINGS.items():
            s.request("POST", "/api/set", {"variable": name, "value": value})
        driver = browser(profile)
        try:
            driver.set_window_size(1880, 760)
            driver.get(s.url)
            wait_for(lambda: driver.execute_script("return window.panelStats && panelStats.connected"), 20, "the page")
            panel = s.request("GET", "/api/panel")[1]
            gear = next(g["id"] for g in panel["gauges"] if g["name"] == "Landing_Gear")
            s.request("POST", "/api/click", {"gauge": gear, "x": 50, "y": 100})  # gear down
            s.request("POST", "/api/flight", {"action": "play"})
            wait_for(lambda: driver.execute_script("return panelStats.sounds.length > 0"), 20, "a callout")
            time.sleep(1.5)  # the legs halfway: the amber light on
            driver.save_screenshot(out)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
    print("wrote", out)


if __name__ == "__main__":
    main()
