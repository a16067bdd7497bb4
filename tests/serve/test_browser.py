#!/usr/bin/env python3
"""The live panel in a real browser: headless Chromium driven by Selenium.

Loads the page, drags the airspeed slider and sees the needle's pixels move,
clicks the altimeter knob and sees the key event and the pressure window
change, shows the mouse rectangles, plays a short flight and sees the 500-ft
callout reported; after all that the browser's console must be empty. A
failing step leaves a screenshot and the page's log in OUT_DIR. With
--screenshot FILE the finished page is saved there too.

usage: test_browser.py BIN_DIR OUT_DIR [--screenshot FILE]"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WAIT = 20  # seconds, the most any step may take

# A checksum of the pixels of a box of a gauge's picture, as the page shows it.
PIXELS = """
const [id, x, y, w, h] = arguments;
const img = document.getElementById(id);
if (!img || !img.complete || !img.naturalWidth) return null;
const c = document.createElement("canvas");
c.width = img.naturalWidth; c.height = img.naturalHeight;
const g = c.getContext("2d");
g.drawImage(img, 0, 0);
const d = g.getImageData(x, y, w, h).data;
let s = 0;
for (let i = 0; i < d.length; i++) s = (s * 31 + d[i]) >>> 0;
return s;
"""


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    # The page's console, every level, for the check that a healthy page logs nothing.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--user-data-dir=" + profile, "--window-size=1500,1100", "--no-first-run",
                "--disable-extensions", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-default-browser-check", "--autoplay-policy=no-user-gesture-required",
                # Nothing but this machine: every other address goes to a proxy that is not there.
                "--proxy-server=127.0.0.1:9", "--mute-audio"]:
        options.add_argument(arg)
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile)
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver", env=env,
                      log_path=os.path.join(profile, "chromedriver.log"))
    return webdriver.Chrome(service=service, options=options)


class Steps:
    def __init__(self, driver, out):
        self.driver, self.out = driver, out
        self.wait = WebDriverWait(driver, WAIT, poll_frequency=0.05)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def pixels(self, gauge, box):
        return self.js(PIXELS, gauge, *box)

    def gauge_id(self, name):
        return self.wait.until(lambda d: d.find_element(By.CSS_SELECTOR, 'img.gauge[data-name="%s"]' % name)) \
            .get_attribute("id")

    def until(self, what, predicate):
        self.wait.message = what
        return self.wait.until(lambda d: predicate())

    def load(self, url):
        self.driver.get(url)
        self.until("every gauge drawn", lambda: self.js(
            "return window.panelStats && panelStats.connected && "
            "[...document.querySelectorAll('img.gauge')].every(i => i.complete && i.naturalWidth > 0)"))

    def drag_airspeed(self):
        gauge = self.gauge_id("Airspeed")
        needle_at_rest = (70, 25, 18, 55)  # the needle points straight up at 0 knots
        before = self.until("airspeed picture", lambda: self.pixels(gauge, needle_at_rest))
        slider = self.driver.find_element(By.ID, "slider-Airspeed-airspeed")
        ActionChains(self.driver).drag_and_drop_by_offset(slider, slider.size["width"] // 4, 0).perform()
        self.until("the airspeed needle moving", lambda: self.pixels(gauge, needle_at_rest) not in (None, before))
        value = float(slider.get_attribute("value"))
        assert value > 100, "slider at %s knots" % value

    def click_altimeter_knob(self):
        gauge = self.gauge_id("Altimeter")
        window = (112, 68, 20, 20)
        before = self.until("altimeter picture", lambda: self.pixels(gauge, window))
        img = self.driver.find_element(By.ID, gauge)
        # The knob's right half, at (28, 136) of the 158 x 158 picture (offsets from its centre).
        scale = img.size["width"] / 158
        knob = ActionChains(self.driver).move_to_element_with_offset(img, int((28 - 79) * scale),
                                                                     int((136 - 79) * scale))
        knob.perform()
        self.until("the knob's cursor and help id",
                   lambda: img.value_of_css_property("cursor") == "zoom-in" and "0xAB3A" in img.get_attribute("title"))
        knob.click().perform()
        self.until("key event 65883 in the list", lambda: "65883" in self.driver.find_element(By.ID, "events").text)
        self.until("the pressure window moving", lambda: self.pixels(gauge, window) not in (None, before))

    def show_mouse_rectangles(self):
        boxes = self.driver.find_elements(By.CSS_SELECTOR, "#panel .box")
        assert boxes, "the page has no mouse rectangles"
        assert not boxes[0].is_displayed()
        self.driver.find_element(By.ID, "show-boxes").click()
        self.until("the mouse rectangles shown", lambda: boxes[0].is_displayed())

    def fly(self):
        self.driver.find_element(By.ID, "play").click()
        self.until("the 500-ft callout (sound 80), listed by name",
                   lambda: "500 ft" in self.driver.find_element(By.ID, "callouts").text.splitlines())
        assert 80 in self.js("return panelStats.sounds")

    def console_empty(self, server):
        # Everything the page logged since it was loaded: a resource that failed to
        # load (a 404 for an icon the browser guessed at), a script error, a warning.
        logged = ["%s %s" % (e.get("level"), e.get("message")) for e in self.driver.get_log("browser")]
        assert not logged, "the console holds:\n  " + "\n  ".join(logged)
        icon = self.js("const l = document.querySelector('link[rel=icon]'); return l && l.href")
        assert icon and icon.startswith("data:image/svg+xml,"), "the page's icon: %r" % icon
        # A document without an icon of its own (the JSON of /api/panel in a tab)
        # makes the browser ask for /favicon.ico: there is none, and no error.
        status, body = server.request("GET", "/favicon.ico")
        assert (status, body) == (204, b""), "/favicon.ico: %s %s" % (status, repr(body)[:80])

    def fail(self, step, error):
        shot = os.path.join(self.out, "failure-%s.png" % step)
        try:
            self.driver.save_screenshot(shot)
            with open(os.path.join(self.out, "failure-%s.html" % step), "w") as f:
                f.write(self.driver.page_source)
        except Exception as e:  # the browser itself may be gone
            shot = "no screenshot (%s)" % e
        print("FAIL %s: %s\n  screenshot: %s" % (step, error, shot))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("out")
    ap.add_argument("--screenshot")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.startswith("failure-"):
            os.remove(os.path.join(args.out, old))
    profile = tempfile.mkdtemp(prefix="chromium-", dir=args.out)
    gauges = ["Airspeed", "Altimeter", "Radio_Alt, s1"]
    failed = 0
    with Server(os.path.join(args.bin, "panelhost"),
                ["--flight", os.path.join(HERE, "short_flight.csv"), *gauges]) as server:
        driver = browser(profile)
        try:
            steps = Steps(driver, args.out)
            for name, step in [("load", lambda: steps.load(server.url)), ("airspeed", steps.drag_airspeed),
                               ("altimeter", steps.click_altimeter_knob),
                               ("rectangles", steps.show_mouse_rectangles), ("flight", steps.fly),
                               ("console", lambda: steps.console_empty(server))]:
                try:
                    step()
                    print("ok", name)
                except Exception as e:
                    steps.fail(name, e)
                    failed += 1
                    break
            if not failed and args.screenshot:
                driver.save_screenshot(args.screenshot)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
        if not server.alive():
            print("FAIL the server ended:", "".join(server.stderr)[-2000:])
            failed += 1
    print("browser: %s" % ("failed" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
