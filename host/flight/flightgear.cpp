#include "host/flight/flightgear.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>

#include "host/core/state.h"

namespace panelhost {
namespace {

// clang-format off
// Every field of the protocol, in datagram order. The properties are
// FlightGear's own (its instruments where the aircraft has them, so the
// needles show what FlightGear's panel shows).
constexpr FlightGearField kFields[] = {
    {"t",        "/sim/time/elapsed-sec", "float"},
    {"fdm",      "/sim/fdm-initialized", "bool"},
    {"ias",      "/instrumentation/airspeed-indicator/indicated-speed-kt", "float"},
    {"alt",      "/instrumentation/altimeter/indicated-altitude-ft", "float"},
    {"inhg",     "/instrumentation/altimeter/setting-inhg", "float"},
    {"agl",      "/position/altitude-agl-ft", "float"},
    {"pitch",    "/instrumentation/attitude-indicator/indicated-pitch-deg", "float"},
    {"roll",     "/instrumentation/attitude-indicator/indicated-roll-deg", "float"},
    {"hdg",      "/instrumentation/heading-indicator/indicated-heading-deg", "float"},
    {"compass",  "/instrumentation/magnetic-compass/indicated-heading-deg", "float"},
    {"vsi",      "/instrumentation/vertical-speed-indicator/indicated-speed-fpm", "float"},
    {"turn",     "/instrumentation/turn-indicator/indicated-turn-rate", "float"},
    {"ball",     "/instrumentation/slip-skid-ball/indicated-slip-skid", "float"},
    {"rpm",      "/engines/active-engine/rpm", "float"},
    {"fuel_l",   "/consumables/fuel/tank[0]/level-gal_us", "float"},
    {"fuel_r",   "/consumables/fuel/tank[1]/level-gal_us", "float"},
    {"sel_l",    "/consumables/fuel/tank[0]/selected", "bool"},
    {"sel_r",    "/consumables/fuel/tank[1]/selected", "bool"},
    {"gear_cmd", "/controls/gear/gear-down-command", "bool"},
    {"gear0",    "/gear/gear[0]/position-norm", "float"},
    {"gear1",    "/gear/gear[1]/position-norm", "float"},
    {"gear2",    "/gear/gear[2]/position-norm", "float"},
    {"flaps_cmd", "/controls/flight/flaps", "float"},
    {"flaps",    "/surface-positions/flap-pos-norm", "float"},
    {"etrim",    "/controls/flight/elevator-trim", "float"},
    {"rtrim",    "/controls/flight/rudder-trim", "float"},
    {"throttle", "/controls/engines/current-engine/throttle", "float"},
    {"mixture",  "/controls/engines/current-engine/mixture", "float"},
    {"prop",     "/controls/engines/engine[0]/propeller-pitch", "float"},
    {"cowl",     "/controls/engines/engine[0]/cowl-flaps-norm", "float"},
    {"oat",      "/environment/temperature-degc", "float"},
    {"nav_defl", "/instrumentation/nav[0]/heading-needle-deflection-norm", "float"},
    {"gs_defl",  "/instrumentation/nav[0]/gs-needle-deflection-norm", "float"},
    {"nav_in",   "/instrumentation/nav[0]/in-range", "bool"},
    {"gs_in",    "/instrumentation/nav[0]/gs-in-range", "bool"},
    {"nav_to",   "/instrumentation/nav[0]/to-flag", "bool"},
    {"nav_from", "/instrumentation/nav[0]/from-flag", "bool"},
    {"crs",      "/instrumentation/nav[0]/radials/selected-deg", "float"},
    {"bug",      "/autopilot/settings/heading-bug-deg", "float"},
    {"clock",    "/sim/time/local-day-seconds", "float"},
    {"volts",    "/systems/electrical/volts", "float"},
    {"nav_volts", "/systems/electrical/outputs/nav[0]", "float"},
    {"aircraft", "/sim/aircraft", "string"},
};

constexpr double kFpmUnit = 256.0 / 3.28084 / 60.0;     // 1/256 m/s per ft/min, as the catalogue has it
constexpr double kLever = 16383;                        // flaps and gear: 0 to 16383
constexpr double kThrust = 16384;                       // throttle, propeller, mixture: 0 to 16384
constexpr double kTrimRadians = 20 * std::numbers::pi / 180;  // FlightGear's trim ±1 as the indicators' ±20°
constexpr double kMbarPerInHg = 33.8639;

using enum FeedKind;
constexpr FeedRow kFeed[] = {
    {"clock_hour",      clock_hour,   "clock", "", 1, 0, "hour of FlightGear's local time of day"},
    {"clock_minute",    clock_minute, "clock", "", 1, 0, "minute of it"},
    {"clock_second",    clock_second, "clock", "", 1, 0, "second of it"},
    {"course_knob",     wrap360,  "crs",      "", 1, 0, "NAV1 selected course, degrees"},
    {"airspeed",        linear,   "ias",      "", 1, 0, "knots"},
    {"vertical_speed",  linear,   "vsi",      "", kFpmUnit, 0, "ft/min x 256 / 3.28084 / 60"},
    {"turn_ball",       linear,   "ball",     "", 80, 0, "x 80: the c172p's full ball deflection (1.6) at 128, the tube's end"},
    {"turn_rate",       linear,   "turn",     "", 1152, 0, "standard-rate units x 1152: a standard-rate turn puts the symbol on the L/R marks"},
    {"altitude",        linear,   "alt",      "", 1, 0, "ft"},
    {"altimeter_knob",  linear,   "inhg",     "", kMbarPerInHg, 0, "inHg x 33.8639 (mbar)"},
    {"altimeter_setting", linear, "inhg",     "", 1, 0, "inHg"},
    {"pitch",           linear,   "pitch",    "", 1, 0, "degrees, nose up positive"},
    {"bank",            linear,   "roll",     "", -1, 0, "degrees x -1: the host's bank is positive with the left wing down, FlightGear's roll with the right"},
    {"compass_heading", wrap360,  "compass",  "", 1, 0, "degrees"},
    {"heading",         wrap360,  "hdg",      "", 1, 0, "degrees (the heading indicator's)"},
    {"engine_rpm",      linear,   "rpm",      "", 1, 0, "rpm"},
    {"throttle_lever",  linear,   "throttle", "", kThrust, 0, "0..1 x 16384"},
    {"propeller_lever", linear,   "prop",     "", kThrust, 0, "0..1 x 16384"},
    {"mixture_lever",   linear,   "mixture",  "", kThrust, 0, "0..1 x 16384"},
    {"fuel_right",      linear,   "fuel_r",   "", 1, 0, "US gallons"},
    {"fuel_left",       linear,   "fuel_l",   "", 1, 0, "US gallons"},
    {"fuel_selector",   fuel_selector, "sel_l", "sel_r", 1, 0, "both tanks selected 1 BOTH, left only 2, right only 3"},
    {"flaps_handle",    linear,   "flaps_cmd", "", kLever, 0, "0..1 x 16383"},
    {"flaps_position",  linear,   "flaps",    "", kLever, 0, "0..1 x 16383"},
    {"gear_handle",     gear_handle, "gear_cmd", "", kLever, 0, "down 16383, up 0; fixed gear: down"},
    {"gear_leg_1",      linear,   "gear0",    "", kLever, 0, "0..1 x 16383"},
    {"gear_leg_2",      linear,   "gear1",    "", kLever, 0, "0..1 x 16383"},
    {"gear_leg_3",      linear,   "gear2",    "", kLever, 0, "0..1 x 16383"},
    {"bus_voltage",     linear,   "volts",    "", 1, 0, "volts"},
    {"outside_air_temperature", linear, "oat", "", 1, 0, "degrees C"},
    {"cowl_flaps",      linear,   "cowl",     "", 1, 0, "0..1"},
    {"radio_height",    non_negative, "agl",  "", 0.3048, 0, "ft above ground x 0.3048 (m), never below 0"},
    {"avionics_supply", linear,   "nav_volts", "", 1, 0, "volts on the NAV radio's bus"},
    {"elevator_trim",   linear,   "etrim",    "", kTrimRadians, 0, "-1..1 x 20 degrees, in radians"},
    {"rudder_trim",     linear,   "rtrim",    "", kTrimRadians, 0, "-1..1 x 20 degrees, in radians"},
    {"course_deviation", linear,  "nav_defl", "", 1, 0, "-1..1, full scale"},
    {"glideslope_deviation", linear, "gs_defl", "", 1, 0, "-1..1, full scale"},
    {"nav_signal",      linear,   "nav_in",   "", 1, 0, "in range 1, else 0"},
    {"glideslope_signal", linear, "gs_in",    "", 1, 0, "in range 1, else 0"},
    {"to_from",         to_from,  "nav_to",   "nav_from", 1, 0, "TO 1, FROM -1, neither 0"},
    {"course",          wrap360,  "crs",      "", 1, 0, "degrees"},
    {"heading_bug",     wrap360,  "bug",      "", 1, 0, "degrees"},
};

namespace ke = key_event;
using enum ControlKind;
constexpr double kRudderStep = 1.0 / 20;   // one degree of the indicator's ±20
constexpr ControlRow kC172pRows[] = {
    {ke::gear_up,   none, "", "", 0, 0, 0, "fixed gear: no gear lever"},
    {ke::gear_down, none, "", "", 0, 0, 0, "fixed gear: no gear lever"},
    {ke::flaps_down, detent, "/controls/flight/flaps", "flaps_cmd", 3, 0, 1, "next of 0, 1/3, 2/3, 1 (0, 10, 20, 30 degrees)"},
    {ke::flaps_up,   detent, "/controls/flight/flaps", "flaps_cmd", -3, 0, 1, "previous of 0, 1/3, 2/3, 1"},
    {ke::cowl_flaps_open,  none, "", "", 0, 0, 0, "the c172p has no cowl flaps"},
    {ke::cowl_flaps_close, none, "", "", 0, 0, 0, "the c172p has no cowl flaps"},
    {ke::rudder_trim_left,  step, "/controls/flight/rudder-trim", "rtrim", -kRudderStep, -1, 1, "-1/20 (one degree of 20)"},
    {ke::rudder_trim_right, step, "/controls/flight/rudder-trim", "rtrim", kRudderStep, -1, 1, "+1/20"},
    {ke::elevator_trim_set, scaled, "/controls/flight/elevator-trim", "", 1 / kLever, -1, 1, "value / 16383"},
    {ke::throttle_set, scaled, "/controls/engines/current-engine/throttle", "", 1 / kThrust, 0, 1, "value / 16384"},
    {ke::mixture_set,  scaled, "/controls/engines/current-engine/mixture", "", 1 / kThrust, 0, 1, "value / 16384"},
    {ke::propeller_set, none, "", "", 0, 0, 0, "fixed-pitch propeller"},
    {ke::heading_bug_inc, step_wrap, "/autopilot/settings/heading-bug-deg", "bug", 1, 0, 360, "+1 degree"},
    {ke::heading_bug_dec, step_wrap, "/autopilot/settings/heading-bug-deg", "bug", -1, 0, 360, "-1 degree"},
    {ke::course_inc, step_wrap, "/instrumentation/nav[0]/radials/selected-deg", "crs", 1, 0, 360, "+1 degree"},
    {ke::course_dec, step_wrap, "/instrumentation/nav[0]/radials/selected-deg", "crs", -1, 0, 360, "-1 degree"},
    {ke::kohlsman_inc, step, "/instrumentation/altimeter/setting-inhg", "inhg", 0.01, 28.1, 31.5, "+0.01 inHg"},
    {ke::kohlsman_dec, step, "/instrumentation/altimeter/setting-inhg", "inhg", -0.01, 28.1, 31.5, "-0.01 inHg"},
    {ke::fuel_selector_both,  tanks, "/consumables/fuel/tank[0..1]/selected", "", 1, 0, 0, "both tanks"},
    {ke::fuel_selector_left,  tanks, "/consumables/fuel/tank[0..1]/selected", "", 2, 0, 0, "left tank only"},
    {ke::fuel_selector_right, tanks, "/consumables/fuel/tank[0..1]/selected", "", 3, 0, 0, "right tank only"},
    {ke::tas_ring_inc, panel, "", "", 0, 0, 0, "our airspeed indicator's true-airspeed ring"},
    {ke::tas_ring_dec, panel, "", "", 0, 0, 0, "our airspeed indicator's true-airspeed ring"},
    {ke::decision_height_inc, panel, "", "", 0, 0, 0, "our radio altimeter's DH index"},
    {ke::decision_height_dec, panel, "", "", 0, 0, 0, "our radio altimeter's DH index"},
    {ke::clock_hours_inc, none, "", "", 0, 0, 0, "FlightGear's clock is its time of day"},
    {ke::clock_hours_dec, none, "", "", 0, 0, 0, "FlightGear's clock is its time of day"},
    {ke::clock_minutes_inc, none, "", "", 0, 0, 0, "FlightGear's clock is its time of day"},
    {ke::clock_minutes_dec, none, "", "", 0, 0, 0, "FlightGear's clock is its time of day"},
    {ke::clock_seconds_zero, none, "", "", 0, 0, 0, "FlightGear's clock is its time of day"},
    {ke::volts_readout_inc, panel, "", "", 0, 0, 0, "our clock's VOLTS readout"},
    {ke::volts_readout_dec, panel, "", "", 0, 0, 0, "our clock's VOLTS readout"},
};
// The amphibious c172p: a retractable gear, and otherwise the c172p.
constexpr ControlRow kC172pAmphibiousRows[] = {
    {ke::gear_up,   set, "/controls/gear/gear-down-command", "", 0, 0, 1, "false (wheels up, for the water)"},
    {ke::gear_down, set, "/controls/gear/gear-down-command", "", 1, 0, 1, "true"},
};

constexpr AircraftControls kAircraft[] = {
    {"c172p", "", true, kC172pRows},
    {"c172p-amphibious", "c172p", false, kC172pAmphibiousRows},
    {"c172p-float", "c172p", true, {}},
    {"c172p-bush26", "c172p", true, {}},
    {"c172p-bush36", "c172p", true, {}},
    {"c172p-ski", "c172p", true, {}},
};
// clang-format on

bool is_boolean_property(std::string_view property) {
    for (const FlightGearField& f : kFields)
        if (f.property == property) return f.type == "bool";
    return property.find("selected") != std::string_view::npos || property.find("command") != std::string_view::npos;
}

double field_or(const Datagram& d, std::string_view key, double otherwise) {
    const auto it = d.fields.find(key);
    return it == d.fields.end() ? otherwise : it->second;
}

double wrap(double v, double lo, double hi) {
    const double span = hi - lo;
    double r = std::fmod(v - lo, span);
    if (r < 0) r += span;
    return lo + r;
}

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string control_text(const ControlRow& r) {
    switch (r.kind) {
    case none: return "not taken: " + std::string(r.note);
    case panel: return "kept on the panel: " + std::string(r.note);
    default: return "`" + std::string(r.property) + "` " + std::string(r.note);
    }
}

// Every row an aircraft takes: its own, then its family's for the events it lacks.
std::vector<const ControlRow*> rows_of(const AircraftControls& a) {
    std::vector<const ControlRow*> out;
    for (const ControlRow& r : a.rows) out.push_back(&r);
    if (!a.family.empty())
        if (const AircraftControls* f = find_aircraft_controls(a.family))
            for (const ControlRow* r : rows_of(*f))
                if (std::none_of(out.begin(), out.end(), [&](const ControlRow* o) { return o->event.id == r->event.id; }))
                    out.push_back(r);
    return out;
}

} // namespace

std::span<const FlightGearField> flightgear_fields() { return kFields; }
std::span<const FeedRow> flightgear_feed_table() { return kFeed; }
std::span<const AircraftControls> flightgear_aircraft() { return kAircraft; }

const AircraftControls* find_aircraft_controls(std::string_view aircraft) {
    for (const AircraftControls& a : kAircraft)
        if (a.aircraft == aircraft) return &a;
    return nullptr;
}

const ControlRow* find_control(const AircraftControls& controls, std::uint32_t event) {
    for (const ControlRow* r : rows_of(controls))
        if (r->event.id == event) return r;
    return nullptr;
}

DatagramRead parse_datagram(std::string_view text) {
    DatagramRead out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0')) text.remove_suffix(1);
    if (text.size() > 8192) {
        out.error = "a datagram of " + std::to_string(text.size()) + " bytes (at most 8192)";
        return out;
    }
    const std::size_t first = text.find(',');
    if (text.substr(0, first) != kFlightGearTag) {
        out.error = "not a datagram of our protocol (it must start with \"" + std::string(kFlightGearTag) + ",\")";
        return out;
    }
    if (first == std::string_view::npos) {
        out.error = "a datagram with no field";
        return out;
    }
    Datagram d;
    std::string_view rest = text.substr(first + 1);
    int bad = 0;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            ++bad;
            continue;
        }
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "aircraft") {
            std::string name;
            for (char c : value.substr(0, 64))
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') name += c;
            d.aircraft = name;
            continue;
        }
        double v = 0;
        if (value == "true") v = 1;
        else if (value == "false") v = 0;
        else {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(v)) {
                ++bad;
                continue;
            }
        }
        d.fields.insert_or_assign(std::string(key), v);
    }
    if (d.fields.empty()) {
        out.error = bad > 0 ? "a datagram whose fields are all malformed" : "a datagram with no field";
        return out;
    }
    out.datagram = std::move(d);
    return out;
}

std::vector<FeedValue> map_datagram(const Datagram& d, std::vector<std::string>* missing) {
    std::vector<FeedValue> out;
    const AircraftControls* aircraft = find_aircraft_controls(d.aircraft);
    for (const FeedRow& row : kFeed) {
        const VariableInfo* info = find_variable(row.variable);
        if (info == nullptr) continue;
        const auto it = d.fields.find(row.field);
        const auto it2 = row.field2.empty() ? d.fields.end() : d.fields.find(row.field2);
        const bool fixed_gear = row.kind == gear_handle && aircraft != nullptr && aircraft->fixed_gear;
        if (it == d.fields.end() && !fixed_gear) {
            if (missing && std::find(missing->begin(), missing->end(), row.field) == missing->end())
                missing->emplace_back(row.field);
            continue;
        }
        if (!row.field2.empty() && it2 == d.fields.end()) {
            if (missing && std::find(missing->begin(), missing->end(), row.field2) == missing->end())
                missing->emplace_back(row.field2);
            continue;
        }
        const double v = fixed_gear ? 1 : it->second;
        double host = 0;
        switch (row.kind) {
        case linear: host = v * row.scale + row.offset; break;
        case wrap360: host = wrap(v, 0, 360); break;
        case non_negative: host = std::max(0.0, v * row.scale); break;
        case to_from: host = v != 0 ? 1 : it2->second != 0 ? -1 : 0; break;
        case fuel_selector: {
            const bool l = v != 0, r = it2->second != 0;
            host = l && !r ? 2 : r && !l ? 3 : 1;
            break;
        }
        case clock_hour: host = std::floor(wrap(v, 0, 86400) / 3600); break;
        case clock_minute: host = std::floor(std::fmod(wrap(v, 0, 86400), 3600) / 60); break;
        case clock_second: host = std::floor(std::fmod(wrap(v, 0, 86400), 60)); break;
        case gear_handle: host = (v != 0 ? 1 : 0) * row.scale; break;
        }
        // A value no gauge could take (a huge number in a hand-made datagram) is not delivered.
        if (!std::isfinite(host) || std::fabs(host) > 1e9) continue;
        out.push_back({info, host});
    }
    return out;
}

ControlAction control_action(const AircraftControls& controls, std::uint32_t event, std::int32_t value,
                             const Datagram& latest) {
    ControlAction out;
    const ControlRow* r = find_control(controls, event);
    if (r == nullptr) {
        out.why = "no row for it in the table of the " + std::string(controls.aircraft);
        return out;
    }
    const std::string property(r->property);
    const bool boolean = is_boolean_property(r->property);
    switch (r->kind) {
    case none: out.why = std::string(r->note); break;
    case panel:
        out.panel = true;
        out.why = "kept on the panel: " + std::string(r->note);
        break;
    case set: out.sets.push_back({property, r->amount, boolean}); break;
    case step: {
        const double now = field_or(latest, r->field, 0);
        out.sets.push_back({property, std::clamp(now + r->amount, r->min, r->max), boolean});
        break;
    }
    case step_wrap:
        out.sets.push_back({property, wrap(field_or(latest, r->field, 0) + r->amount, r->min, r->max), boolean});
        break;
    case scaled: out.sets.push_back({property, std::clamp(value * r->amount, r->min, r->max), boolean}); break;
    case detent: {
        const double steps = std::fabs(r->amount);
        const double now = std::clamp(field_or(latest, r->field, 0), r->min, r->max);
        const double at = std::round((now - r->min) / (r->max - r->min) * steps);
        const double next = std::clamp(at + (r->amount > 0 ? 1 : -1), 0.0, steps);
        out.sets.push_back({property, r->min + (r->max - r->min) * next / steps, boolean});
        break;
    }
    case tanks: {
        const int position = static_cast<int>(r->amount);
        out.sets.push_back({"/consumables/fuel/tank[0]/selected", position != 3 ? 1.0 : 0.0, true});
        out.sets.push_back({"/consumables/fuel/tank[1]/selected", position != 2 ? 1.0 : 0.0, true});
        break;
    }
    }
    return out;
}

std::string flightgear_tables_text() {
    std::ostringstream out;
    out << "FlightGear feed (protocol flightgear/vandor-panel.xml): variable <- field (property): conversion\n";
    for (const FeedRow& row : kFeed) {
        std::string property;
        for (const FlightGearField& f : kFields)
            if (f.key == row.field) property = std::string(f.property);
        out << "  " << row.variable << " <- " << row.field;
        if (!row.field2.empty()) out << "+" << row.field2;
        out << " (" << property << "): " << row.note << "\n";
    }
    for (const AircraftControls& a : kAircraft) {
        if (!a.family.empty() && a.rows.empty()) continue;
        out << "\nkey events to FlightGear, " << a.aircraft;
        if (!a.family.empty()) out << " (as the " << a.family << " otherwise)";
        out << ":\n";
        for (const ControlRow& r : a.rows)
            out << "  0x" << std::hex << std::uppercase << r.event.id << std::dec << " " << r.event.name << ": "
                << control_text(r) << "\n";
    }
    out << "\nthe c172p family: ";
    bool first = true;
    for (const AircraftControls& a : kAircraft) {
        out << (first ? "" : ", ") << a.aircraft;
        first = false;
    }
    out << "\n";
    std::string text = out.str();
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    return text;
}

std::string flightgear_tables_markdown() {
    std::ostringstream out;
    out << "| Variable | Field | FlightGear property | Conversion |\n|---|---|---|---|\n";
    for (const FeedRow& row : kFeed) {
        std::string property;
        for (const FlightGearField& f : kFields)
            if (f.key == row.field || f.key == row.field2)
                property += (property.empty() ? "`" : ", `") + std::string(f.property) + "`";
        out << "| `" << row.variable << "` | `" << row.field << "`" << (row.field2.empty() ? "" : ", `")
            << row.field2 << (row.field2.empty() ? "" : "`") << " | " << property << " | " << row.note << " |\n";
    }
    for (const AircraftControls& a : kAircraft) {
        if (!a.family.empty() && a.rows.empty()) continue;
        out << "\n| Event (" << a.aircraft << (a.family.empty() ? "" : ", else as " + std::string(a.family))
            << ") | FlightGear takes it |\n|---|---|\n";
        for (const ControlRow& r : a.rows) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%X", static_cast<unsigned>(r.event.id));
            out << "| " << id << " `" << r.event.name << "` | " << control_text(r) << " |\n";
        }
    }
    return out.str();
}

std::string flightgear_protocol_xml() {
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n"
           "<!-- generated by panelhost (vars, its options flightgear and protocol): do not edit by hand.\n"
           "     The panel's feed from FlightGear: one line of KEY=VALUE fields a datagram,\n"
           "     read by panelhost (host/flight/flightgear.cpp). -->\n"
           "<PropertyList>\n <generic>\n  <output>\n"
           "   <binary_mode>false</binary_mode>\n"
           "   <line_separator>newline</line_separator>\n"
           "   <var_separator>,</var_separator>\n"
           "   <chunk><name>tag</name><format>"
        << kFlightGearTag << "</format></chunk>\n";
    for (const FlightGearField& f : kFields) {
        const char* format = f.type == "string" ? "%s" : f.type == "bool" ? "%d" : "%.5f";
        out << "   <chunk><name>" << f.key << "</name><type>" << (f.type == "bool" ? "bool" : f.type)
            << "</type><node>" << f.property << "</node><format>" << f.key << "=" << format
            << "</format></chunk>\n";
    }
    out << "  </output>\n </generic>\n</PropertyList>\n";
    return out.str();
}

bool parse_flightgear_address(std::string_view text, FlightGearAddress& out, std::string& error) {
    FlightGearAddress a;
    const std::string shown(text.substr(0, 64));
    const auto port_number = [](std::string_view digits, int& n) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        return ec == std::errc() && end == digits.data() + digits.size() && n >= 1 && n <= 65534;
    };
    std::string_view port = text;
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        port = text.substr(0, comma);
        if (!port_number(text.substr(comma + 1), a.http_port)) {
            error = "\"" + shown + "\": the HTTP port after the comma must be 1 to 65534";
            return false;
        }
    }
    if (const std::size_t colon = port.rfind(':'); colon != std::string_view::npos) {
        a.host = std::string(port.substr(0, colon));
        port = port.substr(colon + 1);
        in_addr probe{};
        if (inet_pton(AF_INET, a.host.c_str(), &probe) != 1) {
            error = "\"" + shown + "\": the address must be an IPv4 address (127.0.0.1)";
            return false;
        }
    }
    if (!port_number(port, a.port)) {
        error = "\"" + shown + "\" is not [ADDR:]PORT[,HTTP_PORT] with ports from 1 to 65534";
        return false;
    }
    if (text.find(',') == std::string_view::npos) a.http_port = a.port + 1;
    out = a;
    return true;
}

// --- the feed

FlightGearFeed::~FlightGearFeed() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlightGearFeed::open(const FlightGearAddress& address, std::string& error) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(address.port));
    inet_pton(AF_INET, address.host.c_str(), &sa.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        error = "cannot listen for FlightGear on UDP " + address.host + ":" + std::to_string(address.port) + ": " +
                std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool FlightGearFeed::poll(double seconds) {
    if (fd_ < 0) return false;
    bool got = false;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (got || seconds <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) break;
            seconds = 0;
            continue;
        }
        DatagramRead read = parse_datagram(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!read.datagram) {
            ++refused_;
            last_error_ = read.error;
            continue;
        }
        if (good_ == 0) map_datagram(*read.datagram, &missing_);
        latest_ = std::move(*read.datagram);
        ++good_;
        last_time_ = monotonic_seconds();
        got = true;
    }
    return got;
}

double FlightGearFeed::age() const { return last_time_ < 0 ? 1e9 : monotonic_seconds() - last_time_; }

// --- the sender

FlightGearSender::FlightGearSender(FlightGearAddress address) : address_(std::move(address)) {
    thread_ = std::thread([this] { run(); });
}

FlightGearSender::~FlightGearSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FlightGearSender::send(std::vector<PropertySet> sets) {
    {
        std::lock_guard lock(mutex_);
        for (PropertySet& s : sets) queue_.push_back(std::move(s));
        while (queue_.size() > 256) queue_.pop_front();  // FlightGear gone: the oldest give way
    }
    wake_.notify_all();
}

std::vector<std::string> FlightGearSender::take_errors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

void FlightGearSender::run() {
    httplib::Client client(address_.host, address_.http_port);
    client.set_connection_timeout(1, 0);
    client.set_read_timeout(2, 0);
    client.set_write_timeout(1, 0);
    client.set_keep_alive(true);
    for (;;) {
        PropertySet s;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            s = std::move(queue_.front());
            queue_.pop_front();
        }
        Json body;
        if (s.boolean) body["value"] = s.value != 0;
        else body["value"] = s.value;
        const auto reply = client.Post("/json" + s.property, body.dump(), "application/json");
        std::lock_guard lock(mutex_);
        if (!reply) {
            errors_.push_back("cannot set " + s.property + ": FlightGear's HTTP interface on " + address_.host + ":" +
                              std::to_string(address_.http_port) + " does not answer (" +
                              httplib::to_string(reply.error()) + ")");
        } else if (reply->status != 200) {
            errors_.push_back("FlightGear refused " + s.property + " (HTTP " + std::to_string(reply->status) + ")");
        } else {
            ++sent_;
        }
        if (errors_.size() > 20) errors_.erase(errors_.begin());
    }
}

// --- the link

FlightGearLink::FlightGearLink(FlightGearAddress address) : address_(std::move(address)) {}

bool FlightGearLink::open(std::string& error) {
    if (!feed_.open(address_, error)) return false;
    sender_.emplace(address_);
    return true;
}

std::optional<std::vector<FeedValue>> FlightGearLink::tick() {
    for (std::string& e : sender_->take_errors()) {
        send_errors_.push_back(std::move(e));
        if (send_errors_.size() > 5) send_errors_.erase(send_errors_.begin());
    }
    if (!feed_.poll(0)) return std::nullopt;
    return map_datagram(feed_.latest());
}

bool FlightGearLink::forward(std::uint32_t event, std::int32_t value, std::string& why) {
    const AircraftControls* controls = find_aircraft_controls(feed_.latest().aircraft);
    if (controls == nullptr) {
        why = feed_.ever() ? "no table of controls for the aircraft \"" + feed_.latest().aircraft + "\""
                           : "no data from FlightGear yet, so no aircraft to send it to";
        return false;
    }
    ControlAction action = control_action(*controls, event, value, feed_.latest());
    if (action.sets.empty()) {
        why = action.why;
        return false;
    }
    if (feed_.age() > kStaleSeconds) why = "sent, but FlightGear sends no data: it may not take it";
    sender_->send(std::move(action.sets));
    return true;
}

std::string FlightGearLink::state() const {
    if (!feed_.ever()) return "waiting";
    return feed_.age() > kStaleSeconds ? "stale" : "live";
}

std::string FlightGearLink::status_text() const {
    const std::string where = address_.host + ":" + std::to_string(address_.port);
    const std::string s = state();
    if (s == "waiting")
        return "FlightGear: no data on UDP " + where + " yet: is it running? (scripts/flightgear start --port " +
               std::to_string(address_.port) + ")" +
               (feed_.refused() > 0 ? "; refused " + std::to_string(feed_.refused()) + " datagrams: " + feed_.last_error()
                                    : "");
    std::string text = "FlightGear " + (feed_.latest().aircraft.empty() ? std::string("(aircraft unnamed)") : feed_.latest().aircraft);
    if (s == "stale") {
        char age[32];
        std::snprintf(age, sizeof age, "%.0f", feed_.age());
        text += ": no data for " + std::string(age) + " s (stopped?); the gauges hold the last values";
    } else {
        text += ": live on UDP " + where;
    }
    if (!feed_.missing().empty()) {
        text += "; the datagrams lack";
        for (const std::string& m : feed_.missing()) text += " " + m;
    }
    if (feed_.refused() > 0)
        text += "; refused " + std::to_string(feed_.refused()) + " malformed datagrams (" + feed_.last_error() + ")";
    return text;
}

std::vector<std::string> FlightGearLink::untaken_events() const {
    std::vector<std::string> out;
    const AircraftControls* controls = find_aircraft_controls(feed_.latest().aircraft);
    for (const KeyEventInfo& e : key_event_catalogue()) {
        const ControlRow* r = controls ? find_control(*controls, e.id) : nullptr;
        if (r == nullptr) out.push_back(std::string(e.name) + ": no table for this aircraft");
        else if (r->kind == ControlKind::none) out.push_back(std::string(e.name) + ": " + std::string(r->note));
        else if (r->kind == ControlKind::panel) out.push_back(std::string(e.name) + ": kept on the panel (" + std::string(r->note) + ")");
    }
    return out;
}

std::string FlightGearLink::status_json() {
    Json j{{"state", state()},
           {"text", status_text()},
           {"aircraft", feed_.latest().aircraft},
           {"untaken", untaken_events()},
           {"missing", feed_.missing()},
           {"refused", feed_.refused()},
           {"errors", send_errors_}};
    return j.dump();
}

bool FlightGearLink::status_changed() {
    const std::string now = state() + "|" + feed_.latest().aircraft + "|" + std::to_string(feed_.missing().size()) +
                            "|" + std::to_string(send_errors_.size()) + "|" + (send_errors_.empty() ? "" : send_errors_.back()) +
                            "|" + std::to_string(feed_.refused() != refused_seen_);
    refused_seen_ = feed_.refused();
    if (now == reported_) return false;
    reported_ = now;
    return true;
}

} // namespace panelhost

namespace panelhost {

int record_flightgear(const RecordOptions& o, std::ostream& csv, std::ostream& err, const std::atomic<bool>& stop) {
    FlightGearFeed feed;
    std::string error;
    if (!feed.open(o.address, error)) {
        err << "panelhost record: " << error << "\n";
        return 2;
    }
    const std::string where = o.address.host + ":" + std::to_string(o.address.port);
    // The columns: the variables the first datagram gives, each once, by the
    // name of the friendly unit (a field the protocol lacks has no column).
    std::vector<const VariableInfo*> columns;
    long rows = 0;
    double first = -1, offset = 0, last_t = 0, flight_t = 0;
    double quiet = 0;
    bool reported_missing = false;
    while (!stop) {
        if (!feed.poll(0.2)) {
            quiet += 0.2;
            const double limit = rows == 0 ? o.wait_seconds : o.silence_seconds;
            if (quiet >= limit) {
                if (rows == 0)
                    err << "panelhost record: no data from FlightGear on UDP " << where << " in " << limit
                        << " s: is it running? (scripts/flightgear start --port " << o.address.port << ")\n";
                else
                    err << "panelhost record: FlightGear stopped sending at " << flight_t << " s of flight; " << rows
                        << " rows written\n";
                if (feed.refused() > 0)
                    err << "panelhost record: refused " << feed.refused() << " malformed datagrams (" << feed.last_error() << ")\n";
                return 1;
            }
            continue;
        }
        quiet = 0;
        const Datagram& d = feed.latest();
        if (field_or(d, "fdm", 1) == 0) continue;  // FlightGear still loading
        const double t = field_or(d, "t", -1);
        if (t < 0) continue;
        if (!reported_missing && !feed.missing().empty()) {
            reported_missing = true;
            err << "panelhost record: the datagrams lack";
            for (const std::string& m : feed.missing()) err << " " << m;
            err << ": those columns hold their first values\n";
        }
        if (first < 0) {
            first = t;
            for (const FeedValue& v : map_datagram(d))
                if (std::find(columns.begin(), columns.end(), v.variable) == columns.end()) columns.push_back(v.variable);
            csv << "# recorded from FlightGear (" << (d.aircraft.empty() ? "aircraft unnamed" : d.aircraft) << ", UDP "
                << where << ") by panelhost record\nt";
            for (const VariableInfo* v : columns) csv << "," << (v->suffix.empty() ? std::string(v->name) : alias_name(*v));
            csv << "\n";
        }
        if (t + offset - first < last_t) offset = last_t - (t - first);  // FlightGear reset: time goes on
        flight_t = t + offset - first;
        if (rows > 0 && flight_t == last_t) continue;
        last_t = flight_t;
        std::map<std::int32_t, double> host;
        for (const FeedValue& v : map_datagram(d)) host[v.variable->id] = v.host;
        char cell[40];
        std::snprintf(cell, sizeof cell, "%.4f", flight_t);
        csv << cell;
        for (const VariableInfo* v : columns) {
            csv << ",";
            const auto it = host.find(v->id);
            if (it == host.end()) continue;
            std::snprintf(cell, sizeof cell, "%.6g", v->integer ? it->second : from_host(*v, it->second));
            csv << cell;
        }
        csv << "\n";
        ++rows;
        if (o.seconds > 0 && flight_t >= o.seconds) break;
    }
    csv.flush();
    if (rows < 2) {
        err << "panelhost record: " << rows << " rows: too short for a flight\n";
        return 1;
    }
    err << "panelhost record: " << rows << " rows, " << flight_t << " s of flight from UDP " << where << "\n";
    return 0;
}

} // namespace panelhost
