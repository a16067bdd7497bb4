#include "host/serve/effects.h"

#include <array>
#include <cmath>

namespace panelhost {
namespace {

constexpr double kFeet = 1 / 3.28084;           // metres per foot
constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr double kInHgToMb = 33.8638866667;      // millibars per inch of mercury
constexpr double kTrimLimit = 20 * kDegree;      // trim travel, radians each way
constexpr double kFullLever = 16383;             // a down handle, an extended leg, full flaps
constexpr double kFlapStep = kFullLever / 3;     // UP, 10, 20, FULL
constexpr double kElevatorTrimUnits = 46933.83778814138;  // event units per radian

using K = EffectKind;
namespace E = key_event;

// Events are the catalogue's: what the gauges' mouse rectangles and mouse functions send.
constexpr std::array kTable = {
    // Clock setting: hours, minutes (variables 3, 4 wrap round), seconds to zero.
    KeyEffect{E::clock_hours_dec, 3, K::step, -1, 0, 24, true, 0},
    KeyEffect{E::clock_hours_inc, 3, K::step, 1, 0, 24, true, 0},
    KeyEffect{E::clock_minutes_dec, 4, K::step, -1, 0, 60, true, 0},
    KeyEffect{E::clock_minutes_inc, 4, K::step, 1, 0, 60, true, 0},
    KeyEffect{E::clock_seconds_zero, 5, K::set, 0, 0, 60, true, 0},
    // HSI course knob: the course (854) and the knob's own angle (45), degrees.
    KeyEffect{E::course_dec, 854, K::step, -1, 0, 360, true, 0},
    KeyEffect{E::course_dec, 45, K::step, -1, 0, 360, true, 0},
    KeyEffect{E::course_inc, 854, K::step, 1, 0, 360, true, 0},
    KeyEffect{E::course_inc, 45, K::step, 1, 0, 360, true, 0},
    // Thrust levers: the lever's absolute position, 0 to 16384.
    KeyEffect{E::throttle_set, 128, K::value, 1, 0, 16384, false, 0},
    // Elevator trim wheel: an absolute position in event units; variable 783 in radians.
    KeyEffect{E::elevator_trim_set, 783, K::value, 1 / kElevatorTrimUnits, -kTrimLimit, kTrimLimit, false, 0},
    // Flaps: the handle (328) steps at once, the flaps (329) follow over 6 s for the full travel.
    KeyEffect{E::flaps_down, 328, K::step, kFlapStep, 0, kFullLever, false, 0},
    KeyEffect{E::flaps_down, 329, K::step, kFlapStep, 0, kFullLever, false, 6},
    KeyEffect{E::flaps_up, 328, K::step, -kFlapStep, 0, kFullLever, false, 0},
    KeyEffect{E::flaps_up, 329, K::step, -kFlapStep, 0, kFullLever, false, 6},
    KeyEffect{E::propeller_set, 129, K::value, 1, 0, 16384, false, 0},
    KeyEffect{E::mixture_set, 130, K::value, 1, 0, 16384, false, 0},
    // Heading bug (855), degrees: the HSI's heading knob and the course setter.
    KeyEffect{E::heading_bug_inc, 855, K::step, 1, 0, 360, true, 0},
    KeyEffect{E::heading_bug_dec, 855, K::step, -1, 0, 360, true, 0},
    // Altimeter knob: the window's inches of mercury (76) and the knob's millibars (75).
    KeyEffect{E::kohlsman_inc, 76, K::step, 0.01, 28.1, 31.5, false, 0},
    KeyEffect{E::kohlsman_inc, 75, K::step, 0.01 * kInHgToMb, 28.1 * kInHgToMb, 31.5 * kInHgToMb, false, 0},
    KeyEffect{E::kohlsman_dec, 76, K::step, -0.01, 28.1, 31.5, false, 0},
    KeyEffect{E::kohlsman_dec, 75, K::step, -0.01 * kInHgToMb, 28.1 * kInHgToMb, 31.5 * kInHgToMb, false, 0},
    // Airspeed knob: the true-airspeed ring and strip (62), over the strip's 0 to 90.
    KeyEffect{E::tas_ring_inc, 62, K::step, 1, 0, 90, false, 0},
    KeyEffect{E::tas_ring_dec, 62, K::step, -1, 0, 90, false, 0},
    // Fuel selector (307, an integer): 1 BOTH, 2 LEFT, 3 RIGHT.
    KeyEffect{E::fuel_selector_both, 307, K::set, 1, 0, 3, false, 0},
    KeyEffect{E::fuel_selector_left, 307, K::set, 2, 0, 3, false, 0},
    KeyEffect{E::fuel_selector_right, 307, K::set, 3, 0, 3, false, 0},
    // Gear lever: the handle (331) at once, then the nose and main legs (332 to
    // 334) over 4 to 5 s, so the amber light shows while they travel.
    KeyEffect{E::gear_up, 331, K::set, 0, 0, kFullLever, false, 0},
    KeyEffect{E::gear_up, 332, K::set, 0, 0, kFullLever, false, 4},
    KeyEffect{E::gear_up, 333, K::set, 0, 0, kFullLever, false, 5},
    KeyEffect{E::gear_up, 334, K::set, 0, 0, kFullLever, false, 4.5},
    KeyEffect{E::gear_down, 331, K::set, kFullLever, 0, kFullLever, false, 0},
    KeyEffect{E::gear_down, 332, K::set, kFullLever, 0, kFullLever, false, 4},
    KeyEffect{E::gear_down, 333, K::set, kFullLever, 0, kFullLever, false, 5},
    KeyEffect{E::gear_down, 334, K::set, kFullLever, 0, kFullLever, false, 4.5},
    // Cowl flaps (362), a fraction 0 (closed) to 1 (open), 3 s for the full travel.
    KeyEffect{E::cowl_flaps_open, 362, K::step, 0.1, 0, 1, false, 3},
    KeyEffect{E::cowl_flaps_close, 362, K::step, -0.1, 0, 1, false, 3},
    // Rudder trim wheel (787, radians), one degree a click.
    KeyEffect{E::rudder_trim_left, 787, K::step, -kDegree, -kTrimLimit, kTrimLimit, false, 0},
    KeyEffect{E::rudder_trim_right, 787, K::step, kDegree, -kTrimLimit, kTrimLimit, false, 0},
    // Radio altimeter knob: the DH index (615, metres), 10 ft a click, 0 to 2,500 ft.
    KeyEffect{E::decision_height_inc, 615, K::step, 10 * kFeet, 0, 2500 * kFeet, false, 0},
    KeyEffect{E::decision_height_dec, 615, K::step, -10 * kFeet, 0, 2500 * kFeet, false, 0},
};

double hold(const KeyEffect& e, double v) {
    if (!std::isfinite(v)) return e.min;
    if (e.wraps) {
        const double span = e.max - e.min;
        v = std::fmod(v - e.min, span);
        if (v < 0) v += span;
        return v + e.min;
    }
    return v < e.min ? e.min : (v > e.max ? e.max : v);
}

} // namespace

std::span<const KeyEffect> key_effects() { return kTable; }

std::string_view key_event_name(std::uint32_t event, std::span<const KeyEffect> table) {
    for (const KeyEffect& e : table)
        if (e.event.id == event) return e.event.name;
    return {};
}

bool EffectEngine::apply(std::uint32_t event, std::int32_t value, EffectValues& values) {
    bool any = false;
    for (const KeyEffect& e : table_) {
        if (e.event.id != event) continue;
        any = true;
        const auto moving = motions_.find(e.variable);
        // A step goes on from where the part is going, not from where it is.
        const double from = moving != motions_.end() ? moving->second.target : values.get(e.variable);
        double target = from;
        switch (e.kind) {
        case EffectKind::step: target = from + e.amount; break;
        case EffectKind::set: target = e.amount; break;
        case EffectKind::toggle: target = from == 0 ? e.amount : 0; break;
        case EffectKind::value: target = value * e.amount; break;
        }
        target = hold(e, target);
        if (e.seconds > 0 && !e.wraps) {
            const double position = moving != motions_.end() ? moving->second.position : values.get(e.variable);
            motions_[e.variable] = Motion{target, (e.max - e.min) / e.seconds, position};
        } else {
            motions_.erase(e.variable);
            values.set(e.variable, target);
        }
    }
    return any;
}

void EffectEngine::advance(double seconds, EffectValues& values) {
    for (auto it = motions_.begin(); it != motions_.end();) {
        Motion& m = it->second;
        const double step = m.rate * seconds;
        const double gap = m.target - m.position;
        if (std::fabs(gap) <= step) {
            values.set(it->first, m.target);
            it = motions_.erase(it);
        } else {
            m.position += gap > 0 ? step : -step;
            values.set(it->first, m.position);
            ++it;
        }
    }
}

} // namespace panelhost
