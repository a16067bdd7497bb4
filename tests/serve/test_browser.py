#!/usr/bin/env python3
"""The live panel in a real browser: headless Chromium driven by Selenium.

Loads the page, drags the airspeed slider and sees the needle's pixels move,
clicks the altimeter knob and sees the key event and the pressure window
change, shows the mouse rectangles, plays a short flight and sees the 500-ft
callout reported, types a number outside a variable's range and a text that
is no number into its box and sees the one brought into the range and the
other refused, each said on the page; each kind of patch paints what it
should, and the gauges' pictures, built up on the page from the patches of
what changed, are the server's whole pictures pixel for pixel; after all
that the browser's console must be empty. Then the demo panel flies a
stretch of the demo approach and its 22 pictures are compared the same way. A failing step leaves a screenshot and the page's log in
OUT_DIR. With --screenshot FILE the finished page is saved there too.

usage: test_browser.py BIN_DIR OUT_DIR [--screenshot FILE]"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server, events  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WAIT = 20  # seconds, the most any step may take

ROOT = os.path.dirname(os.path.dirname(HERE))

# A checksum of the pixels of a box of a gauge's picture, as the page shows it.
PIXELS = """
const [id, x, y, w, h] = arguments;
const picture = document.getElementById(id);
if (!picture || !picture.width) return null;
const c = document.createElement("canvas");
c.width = picture.width; c.height = picture.height;
const g = c.getContext("2d", { willReadFrequently: true });
g.drawImage(picture, 0, 0);
const d = g.getImageData(x, y, w, h).data;
let s = 0;
for (let i = 0; i < d.length; i++) s = (s * 31 + d[i]) >>> 0;
return s;
"""


# Each gauge's picture on the page against the server's whole picture of
# it (GET /api/gauge/N.png), decoded and drawn the same way: [{name, width,
# height, differing pixels, largest difference}] once every frame that came
# is painted.
SAME_PICTURES = """
const done = arguments[arguments.length - 1];
const pixels = (source, w, h) => {
  const c = document.createElement("canvas");
  c.width = w; c.height = h;
  const g = c.getContext("2d", { willReadFrequently: true });
  g.drawImage(source, 0, 0);
  return g.getImageData(0, 0, w, h).data;
};
(async () => {
  await Promise.all(Object.values(gauges).map((g) => g.painted));
  const out = [];
  for (const g of Object.values(gauges)) {
    const whole = new Image();
    whole.src = "/api/gauge/" + g.info.id + ".png?" + Date.now();
    try { await whole.decode(); } catch (e) { out.push({ name: g.info.name, error: String(e) }); continue; }
    const w = whole.naturalWidth, h = whole.naturalHeight;
    const r = { name: g.info.name, width: w, height: h, page: [g.canvas.width, g.canvas.height], differing: 0, most: 0 };
    if (g.canvas.width === w && g.canvas.height === h) {
      const a = pixels(g.canvas, w, h), b = pixels(whole, w, h);
      for (let i = 0; i < a.length; i += 4) {
        let d = 0;
        for (let k = 0; k < 4; k++) d = Math.max(d, Math.abs(a[i + k] - b[i + k]));
        if (d) { r.differing++; r.most = Math.max(r.most, d); }
      }
    }
    out.push(r);
  }
  return out;
})().then(done, (e) => done([{ name: "script", error: String(e) }]));
"""


# The page's painting of the three kinds of frame, on a canvas of its own:
# a whole picture, a box (cleared, then painted: a pixel becomes
# transparent) and the changed pixels (the transparent ones leave the
# canvas as it was). The pixels it ends with against the same picture drawn
# straight; opaque and clear pixels only, which no rounding touches.
PATCH_MODES = """
const done = arguments[arguments.length - 1];
const RED = "#f00", GREEN = "#0f0", BLUE = "#00f";
const png = (w, h, pixels) => {
  const c = document.createElement("canvas");
  c.width = w; c.height = h;
  const g = c.getContext("2d");
  for (const [x, y, colour] of pixels) { g.fillStyle = colour; g.fillRect(x, y, 1, 1); }
  return c.toDataURL("image/png").slice("data:image/png;base64,".length);
};
const everyRed = [];
for (let y = 0; y < 3; y++) for (let x = 0; x < 4; x++) if (x || y) everyRed.push([x, y, RED]);
const frames = [
  { mode: "whole", x: 0, y: 0, width: 4, height: 3, png: png(4, 3, everyRed) },
  { mode: "box", x: 1, y: 1, width: 2, height: 1, png: png(2, 1, [[1, 0, GREEN]]) },
  { mode: "changed", x: 0, y: 2, width: 3, height: 1, png: png(3, 1, [[0, 0, BLUE], [2, 0, BLUE]]) },
];
const id = 9999;
gauges[id] = { info: { id }, canvas: document.createElement("canvas"), painted: Promise.resolve() };
for (const f of frames) paintFrame(Object.assign({ type: "frame", gauge: id, tick: 0 }, f));
gauges[id].painted.then(() => {
  const shown = gauges[id].canvas;
  delete gauges[id];
  const want = document.createElement("canvas");
  want.width = 4; want.height = 3;
  const w = want.getContext("2d", { willReadFrequently: true });
  for (const [x, y, colour] of everyRed) { w.fillStyle = colour; w.fillRect(x, y, 1, 1); }
  w.clearRect(1, 1, 1, 1);
  w.fillStyle = GREEN; w.fillRect(2, 1, 1, 1);
  w.fillStyle = BLUE; w.fillRect(0, 2, 1, 1); w.fillRect(2, 2, 1, 1);
  const got = document.createElement("canvas");
  got.width = 4; got.height = 3;
  const g = got.getContext("2d", { willReadFrequently: true });
  g.drawImage(shown, 0, 0);
  done({ size: [shown.width, shown.height], got: Array.from(g.getImageData(0, 0, 4, 3).data),
         want: Array.from(w.getImageData(0, 0, 4, 3).data) });
});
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
        return self.wait.until(lambda d: d.find_element(By.CSS_SELECTOR, '.gauge[data-name="%s"]' % name)) \
            .get_attribute("id")

    def until(self, what, predicate):
        self.wait.message = what
        return self.wait.until(lambda d: predicate())

    def load(self, url):
        self.driver.get(url)
        self.until("every gauge drawn", lambda: self.js(
            "return window.panelStats && panelStats.connected && "
            "[...document.querySelectorAll('.gauge')].every(c => c.width > 0)"))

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

    def number_box(self, server):
        """A number past the range is brought into it, a text that is no
        number is refused, and the page says so under the box."""
        box = self.driver.find_element(By.ID, "number-Altimeter-altitude")
        note = self.driver.find_element(By.ID, "note-Altimeter-altitude")
        slider = self.driver.find_element(By.ID, "slider-Altimeter-altitude")
        altitude = lambda: events(server, 2)[1]["values"].get("74")  # noqa: E731 (the state's values, ft)
        for typed, shown, said, value in [("99999", "20000", "ranges from -1000 to 20000 ft: 99999 is set as 20000",
                                           20000),
                                          ("abc", "20000", "\u201cabc\u201d is not a number: altitude stays 20000",
                                           20000),
                                          ("-5000", "-1000", "-5000 is set as -1000", -1000),
                                          ("1234.5", "1234.5", "", 1234.5)]:
            # Focused, the box is not written by the values that come: all of
            # its text is replaced by what is typed.
            box.click()
            box.send_keys(Keys.CONTROL, "a")
            box.send_keys(typed, Keys.TAB)
            self.until("the box showing %s after %r" % (shown, typed), lambda: box.get_attribute("value") == shown)
            assert said in note.text and (said or not note.text), "after %r the page says %r" % (typed, note.text)
            # The slider moves in steps of a thousandth of the range.
            at = float(slider.get_attribute("value"))
            assert abs(at - value) <= 21, "slider at %s after %r" % (at, typed)
            self.until("the server's altitude at %s" % value, lambda: altitude() == value)

    def patch_modes(self):
        result = self.driver.execute_async_script(PATCH_MODES)
        assert result["size"] == [4, 3] and result["got"] == result["want"], "painted %s" % result

    def same_pictures(self):
        """Once the page has painted what came, each picture is the server's."""
        def quiet():
            frames = self.js("return panelStats.frames")
            time.sleep(0.6)
            return self.js("return panelStats.frames") == frames
        compared = []
        for _ in range(20):
            if not quiet():
                continue
            before = self.js("return panelStats.frames")
            compared = self.driver.execute_async_script(SAME_PICTURES)
            if self.js("return panelStats.frames") == before:
                break
        wrong = [c for c in compared if c.get("error") or c["differing"] or c["page"] != [c["width"], c["height"]]]
        assert compared and not wrong, "pictures that are not the server's: %s" % wrong
        return len(compared)

    def fly_demo(self, server):
        """A stretch of the demo approach (gear and flaps moving, the turn)."""
        server.request("POST", "/api/flight", {"action": "seek", "time": 40})
        server.request("POST", "/api/flight", {"action": "play"})
        start = self.js("return panelStats.frames")
        self.until("frames of the approach", lambda: self.js("return panelStats.frames") > start + 300)
        server.request("POST", "/api/flight", {"action": "pause"})
        modes = self.js("return panelStats.modes")
        assert modes.get("changed", 0) > 100, "patches painted: %s" % modes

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
    demo = ["--panel", os.path.join(ROOT, "demo", "panel.cfg"), "--flight", os.path.join(ROOT, "demo", "approach.csv")]
    failed = 0
    driver = browser(profile)
    try:
        steps = Steps(driver, args.out)
        for part, server_args, parts_steps in [
                ("", ["--flight", os.path.join(HERE, "short_flight.csv"), *gauges],
                 lambda server: [("load", lambda: steps.load(server.url)), ("airspeed", steps.drag_airspeed),
                                 ("altimeter", steps.click_altimeter_knob),
                                 ("rectangles", steps.show_mouse_rectangles), ("flight", steps.fly),
                                 ("number box", lambda: steps.number_box(server)),
                                 ("patch modes", steps.patch_modes), ("pictures", steps.same_pictures),
                                 ("console", lambda: steps.console_empty(server))]),
                ("demo ", demo,
                 lambda server: [("load", lambda: steps.load(server.url)), ("approach", lambda: steps.fly_demo(server)),
                                 ("pictures", steps.same_pictures), ("console", lambda: steps.console_empty(server))])]:
            with Server(os.path.join(args.bin, "panelhost"), server_args) as server:
                for name, step in parts_steps(server):
                    try:
                        step()
                        print("ok", part + name)
                    except Exception as e:
                        steps.fail((part + name).replace(" ", "-"), e)
                        failed += 1
                        break
                if not failed and args.screenshot and not part:
                    driver.save_screenshot(args.screenshot)
                if not server.alive():
                    print("FAIL the server ended:", "".join(server.stderr)[-2000:])
                    failed += 1
                # The page leaves before its server stops: its stream ending
                # is no message of the next part's page.
                driver.get("about:blank")
                driver.get_log("browser")
            if failed:
                break
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    print("browser: %s" % ("failed" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
