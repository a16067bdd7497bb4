#!/usr/bin/env python3
"""Writes demo/approach.csv, the demo's two-minute approach: from 2,600 ft
above the field, gear down, flaps in three steps, trim, a turn onto the
inbound course and the intercept on the HSI, down through every callout of
the radio altimeter (the decision height at 200 ft) to touchdown at 120 s and
a short roll-out. One row a second; the columns are host variables by the
catalogue's names, in their friendly units.

  /usr/bin/python3 demo/make_approach.py > demo/approach.csv
"""
import math

TOUCHDOWN = 120.0
END = 123.0
FIELD_FT = 500.0


def lerp(keys, t):
    """Straight lines between (time, value) keys; held before and after."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            return v0 if t1 == t0 else v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return keys[-1][1]


def smooth(keys, t):
    """Like lerp, eased in and out between keys (levers, turns)."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            f = 0 if t1 == t0 else (t - t0) / (t1 - t0)
            return v0 + (v1 - v0) * (0.5 - 0.5 * math.cos(math.pi * f))
    return keys[-1][1]


VERTICAL_SPEED = [(0, -1500), (30, -1500), (40, -1350), (70, -1350), (80, -1150), (112, -1100), (116, -700),
                  (119, -300), (TOUCHDOWN, -150), (TOUCHDOWN + 0.5, 0)]
HEADING = [(0, 300), (12, 300), (27, 330), (52, 330), (64, 315), (END, 315)]
FLAPS = [(0, 0), (35, 0), (39, 33), (70, 33), (74, 67), (95, 67), (99, 100), (END, 100)]


def radio_heights(step=0.01):
    """Heights (ft) at whole seconds: the vertical speed integrated back from touchdown."""
    n = int(round(END / step))
    h = [0.0] * (n + 1)
    touch = int(round(TOUCHDOWN / step))
    for i in range(touch - 1, -1, -1):
        t = (i + 0.5) * step
        h[i] = h[i + 1] - lerp(VERTICAL_SPEED, t) / 60 * step
    return {k: max(0.0, h[int(round(k / step))]) for k in range(int(END) + 1)}


def row(t, height):
    heading = smooth(HEADING, t)
    turning = (smooth(HEADING, t + 0.5) - smooth(HEADING, t - 0.5))  # degrees a second
    bank = max(-25.0, min(25.0, turning * 6.5))
    flare = smooth([(0, 0), (116, 0), (119.5, 7), (TOUCHDOWN, 5), (END, 0)], t)
    flaps = lerp(FLAPS, t)
    gear = 0 if t < 20 else 100
    gear_legs = smooth([(0, 0), (20, 0), (28, 100), (END, 100)], t)
    on_ground = t >= TOUCHDOWN
    return {
        "radio_height_ft": height,
        "altitude": FIELD_FT + height,
        "vertical_speed_fpm": lerp(VERTICAL_SPEED, t),
        "decision_height_ft": 200,
        "dh_lamp": 0 if height <= 200 else -1,
        "avionics_supply": 28,
        "turn_flag": 0,  # 20 or less: the flag out of view
        "bus_voltage": 28,
        "airspeed": lerp([(0, 120), (40, 100), (95, 85), (TOUCHDOWN, 68), (END, 45)], t),
        "tas_ring": 30,
        "pitch": lerp([(0, -3), (40, -2.5), (99, -1.5), (TOUCHDOWN, -1.5), (END, 0)], t) + flare,
        "bank": 0 if on_ground else bank,
        "turn_rate": (0 if on_ground else turning) * 1152 / 45 * 2.7,
        "turn_ball": 0,
        "heading": heading,
        "compass_heading": heading + 2 * math.sin(t / 3.0),
        "heading_bug": 330 if t < 50 else 315,
        "course": 315,
        "course_deviation": smooth([(0, -0.9), (52, -0.9), (82, 0), (END, 0)], t) + 0.03 * math.sin(t / 5),
        "glideslope_deviation": smooth([(0, 0.8), (45, 0.8), (75, 0), (END, 0)], t) + 0.04 * math.sin(t / 4),
        "nav_signal": 1,
        "glideslope_signal": 1,
        "to_from": 1,
        "nav_checks_off": 1,
        "command_bars": 1,
        "command_pitch": -2 + flare,
        "command_bank": 0 if on_ground else bank,
        "throttle_lever_pct": lerp([(0, 55), (40, 45), (99, 40), (116, 30), (TOUCHDOWN, 5), (END, 0)], t),
        "propeller_lever_pct": 100,
        "mixture_lever_pct": 100,
        "engine_rpm": lerp([(0, 2300), (40, 2100), (99, 2000), (116, 1700), (TOUCHDOWN, 900), (END, 800)], t),
        "engine_time_h": 1234.5 + t / 3600,
        "flaps_handle_pct": flaps,
        "flaps_position_pct": lerp([(tt + 1.5, v) for tt, v in FLAPS], t),
        "gear_handle_pct": gear,
        "gear_leg_1_pct": gear_legs,
        "gear_leg_2_pct": gear_legs,
        "gear_leg_3_pct": gear_legs,
        "elevator_trim_deg": smooth([(0, 0), (22, 0), (27, 3), (40, 3), (45, 5), (76, 5), (80, 7), (END, 7)], t),
        "rudder_trim_deg": smooth([(0, 0), (30, 0), (34, 2), (END, 2)], t),
        "cowl_flaps_pct": smooth([(0, 100), (10, 100), (18, 30), (END, 30)], t),
        "fuel_left": 22 - t / 400,
        "fuel_right": 23 - t / 400,
        "fuel_selector": 1,
        "outside_air_temperature": 12,
        "altimeter_setting": 29.92,
        "altimeter_knob": 1013,
        "clock_hour": 14,
        "clock_minute": 32 + (27 + t) // 60,
        "clock_second": (27 + t) % 60,
        "elapsed_time": t,
    }


def main():
    heights = radio_heights()
    first = row(0, heights[0])
    columns = list(first)
    print("# The demo's approach: written by demo/make_approach.py; edit that, not this.")
    print(",".join(["t"] + columns))
    for k in range(int(END) + 1):
        values = row(k, heights[k])
        # The clock's seconds wrap: hold 59 to the turn of the minute.
        if values["clock_second"] == 0 and k > 0:
            wrap = dict(values, clock_minute=values["clock_minute"] - 1, clock_second=59.999)
            print(",".join([f"{k - 0.001:g}"] + [""] * (columns.index("clock_minute")) +
                           [f"{wrap['clock_minute']:g}", f"{wrap['clock_second']:g}"] +
                           [""] * (len(columns) - columns.index("clock_second") - 1)))
        print(",".join([f"{k:g}"] + [f"{round(values[c], 3):g}" for c in columns]))


if __name__ == "__main__":
    main()
