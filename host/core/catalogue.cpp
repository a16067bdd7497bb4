/*
 * Holds the fixed catalogue of host variables, key events and gauges, and finds entries by name,
 * alias, id or gauge name. The tables have static storage, so the pointers and spans handed out
 * stay valid while the program runs. Variable lookups go through two indexes worked out by the
 * compiler from kVariables: a hash without collisions for names and aliases, and an array by id.
 * resolve_variable chooses between them by the first character of the text. Gauges and key events
 * are found by walking their short tables. When a lookup fails, the nearest_ functions offer the
 * closest spelling by edit distance.
 */
#include "host/core/catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

namespace panelhost {
namespace {

// Conversions the gauges themselves use: 3.28084 feet to the metre (the
// callout heights and the vertical speed table are written with it).
constexpr double kFeetPerMetre = 3.28084;
// A scale turns a friendly value into the host's: host = value x scale + offset. A radio height of
// 1000 ft is thus about 304.8 m in the host.
constexpr double kMetresPerFoot = 1.0 / kFeetPerMetre;
// One ft/min is 1 / 3.28084 / 60, about 0.00508 m/s, and the host counts 256 to the m/s, which
// makes about 1.30048. A climb of 3000 ft/min is then about 3901 in the host.
constexpr double kFpmUnit = 256.0 / kFeetPerMetre / 60.0;  // 1/256 m/s per ft/min
// Used by the two trims, whose host value is in radians: 20 degrees becomes about 0.349.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// clang-format off
constexpr VariableInfo kVariables[] = {
    {3,   "clock_hour",      "hours",   "hours",   1, 0, false, 0, 23,  "time of day, hour (24-hour)", ""},
    {4,   "clock_minute",    "minutes", "minutes", 1, 0, false, 0, 59,  "time of day, minute", ""},
    {5,   "clock_second",    "seconds", "seconds", 1, 0, false, 0, 59,  "time of day, second", ""},
    {45,  "course_knob",     "degrees", "degrees", 1, 0, false, 0, 360, "HSI course knob angle", ""},
    {61,  "airspeed",        "knots",   "knots",   1, 0, false, 0, 200, "indicated airspeed, as the dial reads it", ""},
    {62,  "tas_ring",        "ring units", "ring units", 1, 0, false, 0, 90,
     "true-airspeed ring and pressure-altitude strip: the ring turns 2 degrees per unit", ""},
    {65,  "vertical_speed",  "1/256 m/s", "ft/min", kFpmUnit, 0, false, -3000, 3000,
     "vertical speed, climbing positive", "fpm"},
    {69,  "turn_ball",       "ball units", "ball units", 1, 0, false, -64, 64,
     "inclinometer ball, positive right: 64 moves it 15 pixels right", ""},
    {70,  "turn_rate",       "1/256 turn units", "1/256 turn units", 1, 0, false, -1152, 1152,
     "rate of turn, positive left: 1152 banks the aircraft symbol 45 degrees left", ""},
    {74,  "altitude",        "ft",      "ft",      1, 0, false, -1000, 20000, "barometric altitude, negative below sea level", ""},
    {75,  "altimeter_knob",  "mbar",    "mbar",    1, 0, false, 1013, 1070,
     "pressure setting as the altimeter's knob shows it", ""},
    {76,  "altimeter_setting", "inHg",  "inHg",    1, 0, false, 28.1, 31.5,
     "pressure setting as the altimeter's window shows it", ""},
    {78,  "pitch",           "degrees", "degrees", 1, 0, false, -43, 43, "pitch attitude, positive nose up", ""},
    {80,  "bank",            "degrees", "degrees", 1, 0, false, -90, 90, "bank attitude, positive left wing down (the horizon tilts down to the right)", ""},
    {83,  "compass_heading", "degrees", "degrees", 1, 0, false, 0, 360, "magnetic compass heading", ""},
    {84,  "heading",         "degrees", "degrees", 1, 0, false, 0, 360, "heading of the HSI's card", ""},
    {107, "setter_course",   "degrees", "degrees", 1, 0, false, 0, 360, "course of the remote compass setter", ""},
    {128, "throttle_lever",  "lever units", "percent", 163.84, 0, false, 0, 100,
     "throttle lever, 0 to 16384", "pct"},
    {129, "propeller_lever", "lever units", "percent", 163.84, 0, false, 0, 100,
     "propeller lever, 0 to 16384", "pct"},
    {130, "mixture_lever",   "lever units", "percent", 163.84, 0, false, 0, 100,
     "mixture lever, 0 to 16384", "pct"},
    {279, "hsi_flags",       "flag",    "flag",    1, 0, true, 0, 1, "non-zero puts the HSI's NAV and HDG flags in view", ""},
    {282, "hdg_fault",       "flag",    "flag",    1, 0, true, 0, 1, "non-zero puts the HSI's HDG flag in view", ""},
    {285, "nav_fault",       "flag",    "flag",    1, 0, true, 0, 1,
     "non-zero puts the HSI's NAV flag in view (while nav_checks_off is 0)", ""},
    {303, "fuel_right",      "gallons", "gallons", 1, 0, false, 0, 50, "fuel quantity, right tank", ""},
    {304, "fuel_left",       "gallons", "gallons", 1, 0, false, 0, 50, "fuel quantity, left tank", ""},
    {307, "fuel_selector",   "position", "position", 1, 0, true, 1, 3, "fuel selector: 1 BOTH, 2 LEFT, 3 RIGHT", ""},
    {328, "flaps_handle",    "lever units", "percent", 163.83, 0, false, 0, 100,
     "flap handle, 0 up to 16383 full", "pct"},
    {329, "flaps_position",  "lever units", "percent", 163.83, 0, false, 0, 100,
     "flap position, 0 up to 16383 full", "pct"},
    {331, "gear_handle",     "lever units", "percent", 163.83, 0, false, 0, 100,
     "gear handle: 16383 (100 %) is down", "pct"},
    {332, "gear_leg_1",      "lever units", "percent", 163.83, 0, false, 0, 100,
     "first gear leg, 0 retracted to 16383 extended", "pct"},
    {333, "gear_leg_2",      "lever units", "percent", 163.83, 0, false, 0, 100,
     "second gear leg, 0 retracted to 16383 extended", "pct"},
    {334, "gear_leg_3",      "lever units", "percent", 163.83, 0, false, 0, 100,
     "third gear leg, 0 retracted to 16383 extended", "pct"},
    {336, "bus_voltage",     "volts",   "volts",   1, 0, false, 0, 30, "electrical bus voltage (clock and timer readouts)", ""},
    {341, "outside_air_temperature", "degrees C", "degrees C", 1, 0, false, -40, 50, "outside air temperature, negative below freezing", ""},
    {362, "cowl_flaps",      "fraction", "percent", 0.01, 0, false, 0, 100, "cowl flaps, 0 closed to 1 open", "pct"},
    {390, "engine_rpm",      "rpm",     "rpm",     1, 0, false, 0, 3000, "engine speed", ""},
    {604, "elapsed_time",    "seconds", "seconds", 1, 0, false, 0, 86400, "the time the timer's counter adds up", ""},
    {607, "engine_time",     "seconds", "hours",   3600, 0, false, 0, 9999, "engine running time (hour meter)", "h"},
    {614, "radio_height",    "m",       "ft",      kMetresPerFoot, 0, false, 0, 2500, "radio altitude", "ft"},
    {615, "decision_height", "m",       "ft",      kMetresPerFoot, 0, false, 0, 1000, "decision height (DH index)", "ft"},
    {616, "dh_lamp",         "image",   "image",   1, 0, false, -1, 1,
     "radio altimeter's DH lamp: 0 yellow, 1 red, -1 unlit", ""},
    {753, "turn_flag",       "units",   "units",   1, 0, false, 0, 30,
     "turn coordinator's flag: in view above 20", ""},
    {755, "avionics_supply", "units",   "units",   1, 0, false, 0, 30,
     "callouts speak at 20 or more; below 10 the HSI's NAV flag shows (while nav_checks_off is 0)", ""},
    {783, "elevator_trim",   "radians", "degrees", kRadiansPerDegree, 0, false, -20, 20,
     "elevator trim angle, positive nose up", "deg"},
    {787, "rudder_trim",     "radians", "degrees", kRadiansPerDegree, 0, false, -20, 20,
     "rudder trim angle, positive right", "deg"},
    {792, "command_bars",    "switch",  "switch",  1, 0, false, 0, 1, "flight director command bars: 0 off", ""},
    {793, "command_pitch",   "degrees", "degrees", 1, 0, false, -20, 20, "commanded pitch, positive nose up (as pitch)", ""},
    {794, "command_bank",    "degrees", "degrees", 1, 0, false, -30, 30, "commanded bank, positive left wing down (as bank)", ""},
    {848, "nav_checks_off",  "switch",  "switch",  1, 0, false, 0, 1,
     "0: nav_fault and avionics_supply act on the HSI's NAV flag", ""},
    {849, "course_deviation", "full scale", "full scale", 1, 0, false, -1, 1,
     "course deviation, positive left (the course lies left): 1 moves the bar 36 pixels left (the outermost dot)", ""},
    {850, "glideslope_deviation", "full scale", "full scale", 1, 0, false, -1, 1,
     "glide-slope deviation, positive down (the glide slope lies below): 1 moves the pointers 34 pixels down", ""},
    {851, "nav_signal",      "signal",  "signal",  1, 0, false, 0, 1, "NAV signal: above 0.5 the NAV flag goes out of view", ""},
    {852, "glideslope_signal", "signal", "signal", 1, 0, false, 0, 1, "glide slope: 0.5 or more shows the pointers", ""},
    {853, "to_from",         "indication", "indication", 1, 0, false, -1, 1, "TO/FROM: 0 hidden, -1 FROM, 1 TO", ""},
    {854, "course",          "degrees", "degrees", 1, 0, false, 0, 360, "selected course", ""},
    {855, "heading_bug",     "degrees", "degrees", 1, 0, false, 0, 360, "heading bug", ""},
};

namespace ke = key_event;

// Every event id that a gauge lists below also has its entry here; find_key_event searches this
// table, and an event missing from it would be printed as "?".
constexpr KeyEventInfo kKeyEvents[] = {
    ke::clock_hours_dec,     ke::clock_hours_inc,    ke::clock_minutes_dec,   ke::clock_minutes_inc,
    ke::clock_seconds_zero,  ke::course_dec,         ke::course_inc,          ke::throttle_set,
    ke::elevator_trim_set,   ke::flaps_down,         ke::flaps_up,            ke::propeller_set,
    ke::mixture_set,         ke::volts_readout_inc,  ke::volts_readout_dec,   ke::heading_bug_inc,
    ke::heading_bug_dec,     ke::kohlsman_inc,       ke::kohlsman_dec,        ke::tas_ring_inc,
    ke::tas_ring_dec,        ke::fuel_selector_both, ke::fuel_selector_left,  ke::fuel_selector_right,
    ke::gear_up,             ke::gear_down,          ke::cowl_flaps_open,     ke::cowl_flaps_close,
    ke::rudder_trim_left,    ke::rudder_trim_right,  ke::decision_height_inc, ke::decision_height_dec,
};

// Per gauge: the variables read, the key events sent, the parameter keys.
constexpr std::int32_t kRadioAltVars[] = {65, 614, 615, 616, 755};
// The ids are taken from the key_event constants, the same ones kKeyEvents holds, so the two
// tables cannot drift apart in their numbers.
constexpr std::uint32_t kRadioAltEvents[] = {ke::decision_height_inc.id, ke::decision_height_dec.id};
constexpr std::string_view kRadioAltKeys[] = {"s"};
// These numbers must be ids in kVariables: variables_of_gauge passes over one that is not, without
// a message. Several gauges may list the same id, as 65 here and in kRadioAltVars.
constexpr std::int32_t kVerticalSpeedVars[] = {65};
constexpr std::int32_t kAttitudeVars[] = {78, 80, 792, 793, 794};
constexpr std::int32_t kTachometerVars[] = {390, 607};
constexpr std::int32_t kAirspeedVars[] = {61, 62};
constexpr std::uint32_t kAirspeedEvents[] = {ke::tas_ring_inc.id, ke::tas_ring_dec.id};
constexpr std::int32_t kFlapsVars[] = {328, 329};
constexpr std::uint32_t kFlapsEvents[] = {ke::flaps_down.id, ke::flaps_up.id};
constexpr std::int32_t kThrustVars[] = {128, 129, 130};
constexpr std::uint32_t kThrustEvents[] = {ke::throttle_set.id, ke::propeller_set.id, ke::mixture_set.id};
constexpr std::int32_t kTurnVars[] = {69, 70, 753};
constexpr std::int32_t kCompassVars[] = {83};
constexpr std::int32_t kAltimeterVars[] = {74, 75, 76};
constexpr std::uint32_t kAltimeterEvents[] = {ke::kohlsman_inc.id, ke::kohlsman_dec.id};
constexpr std::int32_t kClockVars[] = {3, 4, 5, 336};
constexpr std::uint32_t kClockEvents[] = {ke::clock_hours_dec.id,   ke::clock_hours_inc.id,   ke::clock_minutes_dec.id,
                                          ke::clock_minutes_inc.id, ke::clock_seconds_zero.id, ke::volts_readout_inc.id,
                                          ke::volts_readout_dec.id};
// The clock's four variables and the counter's time. The Timer has no event list of its own; its
// row in kGauges uses kClockEvents.
constexpr std::int32_t kTimerVars[] = {3, 4, 5, 336, 604};
constexpr std::int32_t kOatVars[] = {341};
constexpr std::int32_t kGearVars[] = {331, 332, 333, 334};
constexpr std::uint32_t kGearEvents[] = {ke::gear_up.id, ke::gear_down.id};
constexpr std::int32_t kRudderTrimVars[] = {787};
constexpr std::uint32_t kRudderTrimEvents[] = {ke::rudder_trim_left.id, ke::rudder_trim_right.id};
constexpr std::int32_t kElevatorTrimVars[] = {783};
constexpr std::uint32_t kElevatorTrimEvents[] = {ke::elevator_trim_set.id};
constexpr std::int32_t kCowlFlapsVars[] = {362};
constexpr std::uint32_t kCowlFlapsEvents[] = {ke::cowl_flaps_open.id, ke::cowl_flaps_close.id};
constexpr std::int32_t kFuelQuantityVars[] = {303, 304};
constexpr std::int32_t kFuelSelectorVars[] = {307};
constexpr std::uint32_t kFuelSelectorEvents[] = {ke::fuel_selector_both.id, ke::fuel_selector_left.id,
                                                 ke::fuel_selector_right.id};
constexpr std::string_view kRegistrationKeys[] = {"t", "f", "r", "g", "b"};
// The order in such a list is the order in which variables_of_gauge returns the variables, and so
// the order of printed lines and CSV columns.
constexpr std::int32_t kHsiVars[] = {45, 84, 279, 282, 285, 755, 848, 849, 850, 851, 852, 853, 854, 855};
constexpr std::uint32_t kHsiEvents[] = {ke::course_dec.id, ke::course_inc.id, ke::heading_bug_inc.id,
                                        ke::heading_bug_dec.id};
constexpr std::int32_t kSetterVars[] = {107};
// The setter sends the same two heading bug events as the HSI, yet the variable it reads is 107
// and not the HSI's 855.
constexpr std::uint32_t kSetterEvents[] = {ke::heading_bug_inc.id, ke::heading_bug_dec.id};

constexpr std::string_view kVandor = "Vandor_Gauges";
// Serves as the module's name, and the one gauge in it has the same text, so the full form repeats
// it on both sides of the "!".
constexpr std::string_view kSetter = "ORVANTA.Dialcomp2.Setter";

// Each row is module, name, width and height in pixels, then the variables, key events and
// parameter keys, with {} for none. Listings follow this order, and find_gauge_info returns the
// first row that fits, so for a name without a module the order would decide between two modules.
const GaugeInfo kGauges[] = {
    {kVandor, "Radio_Alt",                302, 302, kRadioAltVars,      kRadioAltEvents,      kRadioAltKeys},
    {kVandor, "Radio_Alt_Switch",          30,  36, {},                 {},                   {}},
    {kVandor, "Vertical_Speed",           306, 309, kVerticalSpeedVars, {},                   {}},
    {kVandor, "Attitude Indicator",       186, 177, kAttitudeVars,      {},                   {}},
    {kVandor, "Tachometer",               143, 143, kTachometerVars,    {},                   {}},
    {kVandor, "Airspeed",                 158, 158, kAirspeedVars,      kAirspeedEvents,      {}},
    {kVandor, "Flaps",                     52,  75, kFlapsVars,         kFlapsEvents,         {}},
    {kVandor, "Thrust_Controls",          201,  82, kThrustVars,        kThrustEvents,        {}},
    {kVandor, "Turn Coordinator",         158, 158, kTurnVars,          {},                   {}},
    {kVandor, "Whiskey Compass",           77,  44, kCompassVars,       {},                   {}},
    {kVandor, "Altimeter",                158, 158, kAltimeterVars,     kAltimeterEvents,     {}},
    {kVandor, "Clock",                     88,  88, kClockVars,         kClockEvents,         {}},
    {kVandor, "Timer",                     98,  98, kTimerVars,         kClockEvents,         {}},
    {kVandor, "OAT_Indicator",            250, 250, kOatVars,           {},                   {}},
    {kVandor, "Landing_Gear",             108, 135, kGearVars,          kGearEvents,          {}},
    {kVandor, "Rudder_Trim",              250,  85, kRudderTrimVars,    kRudderTrimEvents,    {}},
    {kVandor, "Vertical_Trim",            100, 270, kElevatorTrimVars,  kElevatorTrimEvents,  {}},
    {kVandor, "Cowl_Flaps",               100, 220, kCowlFlapsVars,     kCowlFlapsEvents,     {}},
    {kVandor, "Fuel_Quantity",            232,  59, kFuelQuantityVars,  {},                   {}},
    {kVandor, "Fuel Selector",            220,  90, kFuelSelectorVars,  kFuelSelectorEvents,  {}},
    {kVandor, "Registration",             150,  25, {},                 {},                   kRegistrationKeys},
    {kVandor, "HSI",                      186, 177, kHsiVars,           kHsiEvents,           {}},
    {kSetter, "ORVANTA.Dialcomp2.Setter", 269, 269, kSetterVars,        kSetterEvents,        {}},
};
// clang-format on

template <typename Names>
std::string nearest(std::string_view text, const Names& names) {
    text = text.substr(0, 80);  // no name is that long; the distance of the rest adds nothing
    std::string best;
    // Starting from the largest value lets the first name win whatever its distance; with no names
    // at all the result is empty.
    std::size_t best_distance = std::numeric_limits<std::size_t>::max();
    for (const std::string& name : names) {
        const std::size_t d = edit_distance(text, name);
        // Strictly less, so of several names at the same distance the earliest in the list is
        // kept.
        if (d < best_distance) {
            best_distance = d;
            best = name;
        }
    }
    return best;
}

// A decimal id, or a 0x hex one; none for anything else or beyond 32 bits.
std::optional<std::int32_t> parse_id(std::string_view text) {
    int base = 10;
    std::string_view digits = text;
    bool negative = false;
    // std::from_chars accepts neither a "+" nor a 0x prefix, so both are taken off by hand, the
    // sign first: "-0x10" is read as 10 in base 16 and then negated to -16.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // At least one character must follow the prefix. A bare "0x" stays in base 10, where the
    // reading stops at the x and the text is refused below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // has to be compared too: "65abc" would otherwise pass as 65.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (negative) v = -v;
    // Tested on the 64-bit value before narrowing: 0xFFFFFFFF is 4294967295 here and gives none,
    // where a plain cast would make it -1.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Every script line and timeline column names a variable: names and ids are
// looked up in tables made when the program is compiled, a hash of the names
// and aliases and a table by id, not by a walk of the catalogue.
constexpr std::uint32_t kNoVariable = 0xFFFF;
constexpr std::size_t kIdSlots = 1024;  // above every catalogued id

// The aliases' texts, NAME_SUFFIX one after the other: what a name slot of
// an alias compares with.
constexpr std::size_t kAliasBytes = [] {
    // The size of an array must be known before it can be filled, so the bytes are counted in a
    // pass of their own. The 1 is for the underscore: cowl_flaps with pct takes 10 + 1 + 3 = 14.
    std::size_t n = 0;
    for (const VariableInfo& v : kVariables)
        if (!v.suffix.empty()) n += v.name.size() + 1 + v.suffix.size();
    return n;
}();
constexpr auto kAliasText = [] {
    // The aliases run together with no terminator, so a start and a length are needed to read one.
    // kNameTable works these out by walking kVariables in the same order and skipping the same
    // entries; the two loops must change together.
    std::array<char, kAliasBytes> text{};
    std::size_t at = 0;
    for (const VariableInfo& v : kVariables) {
        if (v.suffix.empty()) continue;
        for (char c : v.name) text[at++] = c;
        text[at++] = '_';
        for (char c : v.suffix) text[at++] = c;
    }
    return text;
}();

// A name's slot: its bytes, eight at a time, mixed into one word, and that
// word's top bits after a multiplier chosen when the table is made so that no
// two names or aliases share a slot: a lookup reads one slot and compares one
// text.
constexpr std::size_t kHashSlots = 4096;  // a power of two: room enough for a multiplier without collisions
// The number of bits name_hash keeps: 2 to the 12th is 4096. The assertion below stops the build
// if only one of the two constants is changed.
constexpr int kHashBits = 12;
static_assert(std::size_t{1} << kHashBits == kHashSlots);

// N bytes as a little-endian word: one load at run time, the same value when
// the table is made.
template <std::size_t N>
constexpr std::uint64_t load_bytes(const char* p) {
    // std::memcpy cannot run while the compiler evaluates a constant, so the table is built by the
    // byte loop. At run time the copy takes the machine's byte order, which has to be
    // little-endian for both ways to give the same word.
    if (std::is_constant_evaluated()) {
        std::uint64_t w = 0;
        // The cast to unsigned char comes before widening; a byte of 0x80 or more in a signed char
        // would otherwise set all the higher bits of the word.
        for (std::size_t i = 0; i < N; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return w;
    }
    std::conditional_t<N == 8, std::uint64_t, std::uint32_t> w;
    // Allows only N of 4 or 8, since any other size would not match the word chosen above.
    static_assert(sizeof w == N);
    // A copy works at any address, while reading through a cast pointer would require an aligned
    // one.
    std::memcpy(&w, p, N);
    return w;
}

// The text's bytes as a few words, never read past its end: whole words and
// a last one that overlaps the one before; a short text as two overlapping
// halves, or byte by byte.
template <class Take>
constexpr void for_each_word(std::string_view text, Take take) {
    const char* const p = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        // The strict comparison leaves the last eight bytes to the line after the loop. With 12
        // characters the words start at 0 and 4; with exactly 8 the loop does not run and the one
        // word starts at 0.
        for (std::size_t i = 0; i + 8 < n; i += 8) take(load_bytes<8>(p + i));
        take(load_bytes<8>(p + n - 8));
    } else if (n >= 4) {
        // The first four bytes fill the low half and the last four the high half. With 6
        // characters these are bytes 0 to 3 and 2 to 5, so each byte is used and none beyond the
        // end.
        take(load_bytes<4>(p) | load_bytes<4>(p + n - 4) << 32);
    } else {
        // Fewer than four characters are packed one by one. An empty text gives a single word of
        // 0, so it too has a hash and can be looked up.
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        take(w);
    }
}

constexpr std::uint32_t name_hash(std::uint64_t multiplier, std::string_view text) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    // Starting from the length keeps apart texts whose words are equal: "aaaaa" and "aaaaaa" both
    // load as eight times the letter a and differ only here.
    std::uint64_t h = text.size();
    for_each_word(text, [&](std::uint64_t w) { h = (h ^ w) * kMix; });
    // The shift by 64 - 12 = 52 leaves a number from 0 to 4095, an index inside the slots for any
    // text. Folding the high bits down first matters because a multiplication carries only
    // upwards. Of the two multipliers in this function, only this last one is searched for when
    // the table is made.
    return static_cast<std::uint32_t>(((h ^ (h >> 29)) * multiplier) >> (64 - kHashBits));
}

// One spelling that finds a variable. The text is not owned: it points at the name in kVariables
// or into kAliasText, both of which last as long as the program.
struct NameKey {
    const char* text = nullptr;  // the name or alias (not terminated)
    std::uint16_t length = 0;
    std::uint16_t variable = 0;  // index in kVariables
    bool alias = false;
};

constexpr std::size_t kNameKeys = [] {
    std::size_t n = 0;
    // One key for the name and a second one where there is a suffix, the same rule by which
    // kNameTable fills them.
    for (const VariableInfo& v : kVariables) n += v.suffix.empty() ? 1 : 2;
    return n;
}();

// Every name and alias, and the hash's slots: each holds 1 + the index of
// the key there, 0 for none.
struct NameTable {
    std::uint64_t multiplier = 0;
    std::array<NameKey, kNameKeys> keys{};
    std::array<std::uint8_t, kHashSlots> slots{};
};
// A slot is one byte holding the key's index plus 1, with 0 meaning empty, so the number of keys
// has to stay within what a byte can count.
static_assert(kNameKeys < 255);

// The first multiplier (odd, from the golden ratio's on) that gives every
// name and alias a slot of its own.
constexpr NameTable kNameTable = [] {
    NameTable table;
    std::size_t n = 0, alias_at = 0;
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
        const VariableInfo& v = kVariables[i];
        // The name goes in under the variable's index, and its alias, if any, follows with the
        // same index, so both lead to one entry.
        table.keys[n++] = {v.name.data(), static_cast<std::uint16_t>(v.name.size()), static_cast<std::uint16_t>(i), false};
        if (v.suffix.empty()) continue;
        const std::size_t length = v.name.size() + 1 + v.suffix.size();
        // alias_at is the start of this alias in kAliasText. It moves on by the full length,
        // underscore included, or each later alias would point into the wrong text.
        table.keys[n++] = {kAliasText.data() + alias_at, static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(i), true};
        alias_at += length;
    }
    // The step of 2 keeps the multiplier odd. The loop has no limit of its own: two equal names or
    // aliases would collide under every multiplier, so a duplicate in the catalogue shows up as a
    // build that fails during constant evaluation.
    for (table.multiplier = 0x9E3779B97F4A7C15ull;; table.multiplier += 2) {
        // Each try begins with empty slots, as the one before may have filled some of them until
        // it met a collision.
        table.slots.fill(0);
        bool unique = true;
        for (std::size_t k = 0; k < n && unique; ++k) {
            std::uint8_t& slot = table.slots[name_hash(table.multiplier, {table.keys[k].text, table.keys[k].length})];
            // The slot must be tested before it is overwritten. A slot already taken makes
            // `unique` false, which ends the inner loop and moves on to the next multiplier.
            unique = slot == 0;
            slot = static_cast<std::uint8_t>(k + 1);
        }
        if (unique) return table;
    }
}();

constexpr auto kIdTable = [] {
    std::array<std::uint16_t, kIdSlots> table{};
    // The marker is needed because 0 is a valid index, that of clock_hour.
    table.fill(kNoVariable);
    // Ids are array positions here, so each must be from 0 to 1023. One outside that range stops
    // the build, because constant evaluation does not allow an access beyond the array. The
    // highest id now is 855.
    for (std::size_t i = 0; i < std::size(kVariables); ++i)
        table[static_cast<std::size_t>(kVariables[i].id)] = static_cast<std::uint16_t>(i);
    return table;
}();

// The key's text is `text` (of the key's length): compared word by word as
// the hash read them.
bool same_text(const NameKey& key, std::string_view text) {
    // The length is compared first, which keeps the loads below inside both texts.
    if (key.length != text.size()) return false;
    const char* k = key.text;
    const char* t = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load_bytes<8>(k + i) != load_bytes<8>(t + i)) return false;
        // The last eight bytes may overlap the word before. For 12 characters, bytes 0 to 7 and
        // then 4 to 11 are compared, which covers them all.
        return load_bytes<8>(k + n - 8) == load_bytes<8>(t + n - 8);
    }
    if (n >= 4) return load_bytes<4>(k) == load_bytes<4>(t) && load_bytes<4>(k + n - 4) == load_bytes<4>(t + n - 4);
    return std::string_view(k, n) == text;
}

// Only the first character decides, so a name in the catalogue must not begin with a digit or a
// sign. A text like "3abc" counts as an id and is then refused by parse_id. The cast is needed
// because std::isdigit is not defined for negative values.
bool looks_numeric(std::string_view text) {
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+');
}

} // namespace

// Counts the fewest insertions, deletions and replacements that turn one text into the other,
// without regard to upper and lower case: "Pich" and "pitch" are 1 apart. The time grows with the
// product of the lengths, which is why nearest() shortens its input.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // A single row replaces the full table: after round i, row[j] is the distance between the
    // first i characters of `a` and the first j of `b`. At the start that is j, for j insertions
    // into an empty text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value one place to the left, which the write to row[j - 1]
        // has already replaced by the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            // On the right, row[j] still belongs to the previous round. The three choices are
            // dropping a character of `a`, adding one of `b`, and matching or replacing, which
            // costs nothing when the letters agree.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::span<const VariableInfo> variable_catalogue() { return kVariables; }
std::span<const GaugeInfo> gauge_catalogue() { return kGauges; }
std::span<const KeyEventInfo> key_event_catalogue() { return kKeyEvents; }

const KeyEventInfo* find_key_event(std::uint32_t id) {
    for (const KeyEventInfo& e : kKeyEvents)
        if (e.id == id) return &e;
    return nullptr;
}

const VariableInfo* find_variable_id(std::int32_t id) {
    // Ids arrive from user text as any 32-bit number, so both ends are checked before the array is
    // read. The negative test must come before the cast, which would turn -1 into a huge index.
    if (id < 0 || static_cast<std::size_t>(id) >= kIdSlots) return nullptr;
    const std::uint16_t i = kIdTable[static_cast<std::size_t>(id)];
    return i == kNoVariable ? nullptr : &kVariables[i];
}

std::optional<VariableName> find_variable_name(std::string_view text) {
    // The table's own multiplier has to be used; with another one the slots would mean nothing.
    const std::uint8_t slot = kNameTable.slots[name_hash(kNameTable.multiplier, text)];
    if (slot == 0) return std::nullopt;
    const NameKey& key = kNameTable.keys[slot - 1];
    // A text that is no name can still fall on an occupied slot, so the key found is only a
    // candidate until the characters agree. As no two keys share a slot, a mismatch means the text
    // is unknown and no further slot has to be tried. The comparison is exact, including upper and
    // lower case.
    if (!same_text(key, text)) return std::nullopt;
    const VariableInfo& v = kVariables[key.variable];
    return VariableName{v.id, &v, true, key.alias};
}

std::optional<VariableName> resolve_variable(std::string_view text) {
    if (looks_numeric(text)) {
        const std::optional<std::int32_t> id = parse_id(text);
        if (!id) return std::nullopt;
        // A well-formed id gives a result even when the catalogue lacks it: "100" comes back as id
        // 100 with a null entry. Callers have to check the pointer before using it.
        return VariableName{*id, find_variable_id(*id), false, false};
    }
    return find_variable_name(text);
}

const VariableInfo* find_variable(std::string_view name_or_id) {
    const std::optional<VariableName> name = resolve_variable(name_or_id);
    // Null covers two cases here: a text that could not be resolved, and a valid id without an
    // entry.
    return name ? name->info : nullptr;
}


std::string alias_name(const VariableInfo& variable) {
    if (variable.suffix.empty()) return {};
    // Has to spell the alias just as kAliasText does, name, underscore, suffix, or the names
    // printed would not be found again.
    return std::string(variable.name) + "_" + std::string(variable.suffix);
}

std::string nearest_variable_name(std::string_view text) {
    std::vector<std::string> names;
    for (const VariableInfo& v : kVariables) {
        // Aliases take part as well, so a mistyped alias is answered with an alias. A name goes in
        // before its own alias and wins when both are equally near.
        names.emplace_back(v.name);
        if (!v.suffix.empty()) names.push_back(alias_name(v));
    }
    return nearest(text, names);
}

std::string unknown_variable_message(std::string_view text) {
    // Fits a text for which resolve_variable found nothing: one that looks like a number can fail
    // there only in parse_id, so a nearest name would be no help.
    if (looks_numeric(text)) return "variable \"" + std::string(text) + "\" is not a 32-bit id";
    return "unknown variable \"" + std::string(text) + "\" (nearest name: " + nearest_variable_name(text) + ")";
}


const GaugeInfo* find_gauge_info(std::string_view name) {
    std::string_view module;
    // "Vandor_Gauges!HSI" is split at the first "!" into module and name. The module has to be
    // taken first, since the next line cuts it off `name`. Without a "!", or with nothing before
    // it, a gauge of any module will do; names must match exactly, case included.
    if (const std::size_t bang = name.find('!'); bang != std::string_view::npos) {
        module = name.substr(0, bang);
        name = name.substr(bang + 1);
    }
    for (const GaugeInfo& g : kGauges)
        if (g.name == name && (module.empty() || g.module == module)) return &g;
    return nullptr;
}

std::string nearest_gauge_name(std::string_view text) {
    // The module is cut off because the candidates are bare gauge names, and its characters would
    // only add to each distance.
    if (const std::size_t bang = text.find('!'); bang != std::string_view::npos) text = text.substr(bang + 1);
    std::vector<std::string> names;
    for (const GaugeInfo& g : kGauges) names.emplace_back(g.name);
    return nearest(text, names);
}

// The list is empty both for an unknown gauge and for one that reads nothing, such as
// Registration. A caller who must tell the two apart asks find_gauge_info first, as
// run_vars_command does.
std::vector<const VariableInfo*> variables_of_gauge(std::string_view gauge) {
    std::vector<const VariableInfo*> list;
    if (const GaugeInfo* g = find_gauge_info(gauge))
        for (std::int32_t id : g->variables)
            if (const VariableInfo* v = find_variable_id(id)) list.push_back(v);
    return list;
}

// The catalogue stores what each gauge reads, so the reverse question takes a walk through every
// gauge's list. Id 3 gives Clock and Timer, in table order and without their module; an id that no
// gauge reads gives an empty list.
std::vector<std::string_view> gauges_reading(std::int32_t id) {
    std::vector<std::string_view> names;
    for (const GaugeInfo& g : kGauges)
        if (std::find(g.variables.begin(), g.variables.end(), id) != g.variables.end()) names.push_back(g.name);
    return names;
}

} // namespace panelhost
