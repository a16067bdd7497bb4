// The host-variable catalogue as data: names, aliases, conversions, the
// nearest-name search, and how scripts name variables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <cstring>
#include <set>
#include <sstream>

#include "host/core/catalogue.h"
#include "host/flight/flight.h"
#include "host/panel/lint.h"
#include "host/script/script.h"
#include "host/cli/vars_command.h"

namespace {

using panelhost::VariableInfo;

// One set takes both plain names and aliases, so an alias equal to another variable's name fails
// just like two equal names. Starting `previous` at 0 also means the first id must be positive.
TEST(Catalogue, IdsAndNamesAreUniqueAndWellFormed) {
    std::set<std::string> names;
    std::int32_t previous = 0;
    for (const VariableInfo& v : panelhost::variable_catalogue()) {
        EXPECT_GT(v.id, previous) << v.name << ": ids must rise";
        previous = v.id;
        EXPECT_TRUE(names.insert(std::string(v.name)).second) << v.name;
        if (!v.suffix.empty()) {
            EXPECT_TRUE(names.insert(panelhost::alias_name(v)).second) << v.name;
        }
        for (char c : v.name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(c) || c == '_') << v.name;
        // Values must convert both ways between the friendly unit and the host's, and a zero scale
        // could not be undone.
        EXPECT_NE(v.scale, 0) << v.name;
        // The range must not be empty: the flight template runs each variable from min to max, and
        // equal ends would leave its track flat.
        EXPECT_LT(v.min, v.max) << v.name;
        EXPECT_FALSE(v.description.empty()) << v.name;
        // A friendly unit other than the host's has an alias, and only then.
        EXPECT_EQ(v.suffix.empty(), v.unit == v.host_unit) << v.name;
        EXPECT_FALSE(panelhost::gauges_reading(v.id).empty()) << v.name << " is read by no gauge";
    }
    // The reverse direction: above, each variable needs a gauge that reads it; here, each id a
    // gauge lists needs a catalogue row.
    for (const panelhost::GaugeInfo& g : panelhost::gauge_catalogue())
        for (std::int32_t id : g.variables) EXPECT_NE(panelhost::find_variable_id(id), nullptr) << g.name << " " << id;
}

// A variable that can go below zero says which way is positive (or what its
// negative values mean): which way bank, turn rate or deviation count is the
// first thing a flight's author must know.
TEST(Catalogue, SignedVariablesSayWhichWayIsPositive) {
    for (const VariableInfo& v : panelhost::variable_catalogue()) {
        // Zero counts as unsigned here, so a range such as 0 to 200 needs no word about direction.
        if (v.min >= 0) continue;
        const std::string text(v.description);
        // Any one of three fragments will do. The space after "-1" matters: a description listing
        // "-1 " as a value passes, while "-10" alone does not count.
        EXPECT_TRUE(text.find("positive") != std::string::npos || text.find("negative") != std::string::npos ||
                    text.find("-1 ") != std::string::npos)
            << v.name << ": \"" << text << "\" does not say which way is positive";
    }
}

// One text given to resolve_variable and what must come back. Names, aliases, and decimal or
// hexadecimal ids all go through the same call.
struct NameCase {
    const char* text;
    std::int32_t id;  // 0: refused
    // True when the text was the alias, so that a value given with it is in the friendly unit and
    // still has to be converted.
    bool friendly;
    // False for a number that is a valid id but has no catalogue row, such as 12; it resolves all
    // the same, with a null `info`.
    bool catalogued;
};

// Hexadecimal 0x266 is 2 x 256 + 6 x 16 + 6 = 614, the same variable as the decimal text.
// 4294967296 is 2 to the 32nd and does not fit a 32-bit id, so it is refused rather than wrapped
// to 0. Names must match exactly: a capital, a trailing underscore or a unit that is not the
// variable's own is refused, with no fallback to the plain name.
TEST(Catalogue, NamesAliasesAndIdsResolve) {
    const NameCase cases[] = {
        {"radio_height", 614, false, true},    {"radio_height_ft", 614, true, true},
        {"614", 614, false, true},             {"0x266", 614, false, true},
        {"vertical_speed_fpm", 65, true, true}, {"airspeed", 61, false, true},
        {"12", 12, false, false},              {"-3", -3, false, false},
        {"airspeed_kt", 0, false, false},      {"radio_height_m", 0, false, false},
        {"Radio_Height", 0, false, false},     {"radio_height_", 0, false, false},
        {"4294967296", 0, false, false},       {"", 0, false, false},
    };
    for (const NameCase& c : cases) {
        const auto name = panelhost::resolve_variable(c.text);
        if (c.id == 0) {
            EXPECT_FALSE(name.has_value()) << c.text;
            continue;
        }
        // An assertion rather than an expectation, because the lines below dereference the
        // optional.
        ASSERT_TRUE(name.has_value()) << c.text;
        EXPECT_EQ(name->id, c.id) << c.text;
        EXPECT_EQ(name->friendly, c.friendly) << c.text;
        EXPECT_EQ(name->info != nullptr, c.catalogued) << c.text;
        // Both lookups must end at the same catalogue row, or both at null for an uncatalogued
        // number.
        EXPECT_EQ(panelhost::find_variable(c.text), name->info) << c.text;
    }
}

TEST(Catalogue, AliasesConvertToTheHostsUnit) {
    const VariableInfo& radio = *panelhost::find_variable("radio_height");
    // The alias is in feet and the host's value in metres: 2500 ft becomes about 762 m.
    EXPECT_DOUBLE_EQ(panelhost::to_host(radio, 2500), 2500 / 3.28084);
    EXPECT_DOUBLE_EQ(panelhost::from_host(radio, panelhost::to_host(radio, 500)), 500);
    // The host's number is metres per second times 256. Descending at 1000 ft/min is about -5.08
    // m/s, so the host gets about -1300.48, and the factor 0.00390625 (1/256) below takes that
    // back out.
    const VariableInfo& vs = *panelhost::find_variable("vertical_speed");
    // The callout manager's own conversion back to feet per minute.
    EXPECT_NEAR(panelhost::to_host(vs, -1000) * 0.00390625 * 3.28084 * 60.0, -1000, 1e-9);
    // Degrees become radians, so half a turn is pi.
    EXPECT_DOUBLE_EQ(panelhost::to_host(*panelhost::find_variable("elevator_trim_deg"), 180), M_PI);
    // Full travel is 16384 in the host's unit, which makes one percent 163.84.
    EXPECT_DOUBLE_EQ(panelhost::to_host(*panelhost::find_variable("throttle_lever_pct"), 100), 16384);
    const auto plain = panelhost::resolve_variable("radio_height");
    const auto alias = panelhost::resolve_variable("radio_height_ft");
    // The same variable under its two names: the plain name passes 152.4 through untouched, hence
    // the exact comparison, while the alias turns 500 ft into about 152.4 m.
    EXPECT_EQ(panelhost::host_value(*plain, 152.4), 152.4);
    EXPECT_DOUBLE_EQ(panelhost::host_value(*alias, 500), 500 / 3.28084);
}

// Aliases are candidates as well as plain names: "vertical_speed_fps" is one letter away from the
// alias in fpm, nearer than the plain name with four characters dropped. A difference in case does
// not keep "AIRSPEED" from its match.
TEST(Catalogue, NearestNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"radio_heigth_ft", "radio_height_ft"}, {"AIRSPEED", "airspeed"},  {"vertical_speed_fps", "vertical_speed_fpm"},
        {"radioheight", "radio_height"},        {"headin_bug", "heading_bug"}, {"elev_trim_deg", "elevator_trim_deg"},
    };
    for (auto [text, nearest] : cases) EXPECT_EQ(panelhost::nearest_variable_name(text), nearest) << text;
    EXPECT_EQ(panelhost::unknown_variable_message("radio_heigth_ft"),
              "unknown variable \"radio_heigth_ft\" (nearest name: radio_height_ft)");
    // Gauge names get the same treatment: an underscore for a space, a module prefix or the wrong
    // case still leads to the catalogue's spelling.
    EXPECT_EQ(panelhost::nearest_gauge_name("Turn_Coordinator"), "Turn Coordinator");
    EXPECT_EQ(panelhost::nearest_gauge_name("Vandor_Gauges!hsi"), "HSI");
}

// Unlike the nearest-name search, this lookup is exact: the case must match, and a module prefix,
// when given, must be the gauge's own. The pointers are compared, so both spellings must yield the
// very same row.
TEST(Catalogue, GaugesByNameWithOrWithoutTheirModule) {
    ASSERT_NE(panelhost::find_gauge_info("Airspeed"), nullptr);
    EXPECT_EQ(panelhost::find_gauge_info("Vandor_Gauges!Airspeed"), panelhost::find_gauge_info("Airspeed"));
    EXPECT_EQ(panelhost::find_gauge_info("ORVANTA.Dialcomp2.Setter!Airspeed"), nullptr);
    EXPECT_EQ(panelhost::find_gauge_info("airspeed"), nullptr);
    std::vector<std::string_view> names;
    for (const VariableInfo* v : panelhost::variables_of_gauge("Radio_Alt")) names.push_back(v->name);
    // Comparing vectors fixes the order too. It matters because the flight template's tracks are
    // matched to this list by position.
    EXPECT_EQ(names, (std::vector<std::string_view>{"vertical_speed", "radio_height", "decision_height", "dh_lamp",
                                                    "avionics_supply"}));
    EXPECT_EQ(panelhost::gauges_reading(755), (std::vector<std::string_view>{"Radio_Alt", "HSI"}));
}

// Each key event once, by a rising id in the host's key-event block, with a
// lower_snake name of its own; the gauge table sends only these, and each of
// them is sent by some gauge.
TEST(Catalogue, KeyEventsAreUniqueAndAreWhatTheGaugesSend) {
    using panelhost::KeyEventInfo;
    std::set<std::string_view> names;
    // Filled from the gauges first, so that the loop over the key events can ask whether some
    // gauge sends each one.
    std::set<std::uint32_t> sent;
    for (const panelhost::GaugeInfo& g : panelhost::gauge_catalogue())
        for (std::uint32_t id : g.key_events) {
            EXPECT_NE(panelhost::find_key_event(id), nullptr)
                << g.name << " sends 0x" << std::hex << std::uppercase << id;
            sent.insert(id);
        }
    std::uint32_t previous = 0;
    for (const KeyEventInfo& e : panelhost::key_event_catalogue()) {
        EXPECT_GT(e.id, previous) << e.name << ": ids must rise";
        previous = e.id;
        // Together with the next check this holds ids to 0x10000 through 0x1FFFF.
        EXPECT_GE(e.id, 0x10000u) << e.name;
        EXPECT_LT(e.id, 0x20000u) << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        // The character loop below would pass an empty name without checking anything, so
        // emptiness needs its own test.
        EXPECT_FALSE(e.name.empty());
        for (char c : e.name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '_') << e.name;
        // Compares addresses: the lookup must return the table's own row, not an equal one from
        // elsewhere.
        EXPECT_EQ(panelhost::find_key_event(e.id), &e) << e.name;
        EXPECT_TRUE(sent.contains(e.id)) << e.name << " is sent by no gauge";
    }
    // This id directly follows decision_height_dec and lies inside the block, but has no row; the
    // lookup must say null instead of giving a neighbour.
    EXPECT_EQ(panelhost::find_key_event(0x10313), nullptr);
    EXPECT_EQ(panelhost::find_key_event(0), nullptr);
    // The constants are the gauges' own spelling of the ids.
    EXPECT_EQ(panelhost::key_event::decision_height_dec.id, 0x10312u);
    EXPECT_EQ(panelhost::find_key_event(0x10312)->name, "decision_height_dec");
}

// The 8 bytes the host delivers for a variable.
std::pair<double, std::int32_t> delivered(const panelhost::VariableStore& store, std::int32_t id) {
    // The same bytes are read in both ways, as a double from all eight and as an integer from the
    // first four. Only one reading is meaningful, and the caller picks it by how the variable was
    // set: `first` for a double, `second` for an integer.
    unsigned char bytes[8];
    store.fill(id, bytes);
    double number;
    std::int32_t integer;
    std::memcpy(&number, bytes, 8);
    std::memcpy(&integer, bytes, 4);
    return {number, integer};
}

// The way a script names a variable decides both conversion and type: an alias converts its unit,
// a catalogued name delivers the variable's own type, and a bare number delivers a double.
TEST(ScriptVariables, NamesSetTheHostsValue) {
    panelhost::VariableStore store;
    panelhost::set_variable(store, panelhost::parse_variable("radio_height_ft"), 500);
    EXPECT_DOUBLE_EQ(delivered(store, 614).first, 500 / 3.28084);
    panelhost::set_variable(store, panelhost::parse_variable("radio_height"), 152.4);
    EXPECT_EQ(delivered(store, 614).first, 152.4);
    // An integer variable by name is delivered as the host delivers it.
    panelhost::set_variable(store, panelhost::parse_variable("fuel_selector"), 3);
    EXPECT_EQ(delivered(store, 307).second, 3);
    // By number, `set` still means a double.
    panelhost::set_variable(store, panelhost::parse_variable("307"), 3);
    // Id 307 is fuel_selector, an integer variable, yet set by number it now holds the double 3.0
    // and has to be read through `first`.
    EXPECT_EQ(delivered(store, 307).first, 3.0);
    // Three values no 32-bit integer can hold: one with a fraction, one above 2147483647, and one
    // that is not a number. Each must be refused, not rounded or cut down.
    for (double bad : {1.5, 3e10, std::nan("")})
        EXPECT_THROW(panelhost::set_variable(store, panelhost::parse_variable("fuel_selector"), bad),
                     panelhost::ScriptError)
            << bad;
}

// The exception is caught by hand because its whole text is checked, and FAIL covers the case
// where nothing is thrown.
TEST(ScriptVariables, BadNamesNameTheNearest) {
    try {
        panelhost::parse_variable("radio_heigth_ft");
        FAIL() << "no error";
    } catch (const panelhost::ScriptError& e) {
        EXPECT_STREQ(e.what(), "unknown variable \"radio_heigth_ft\" (nearest name: radio_height_ft)");
    }
    // A hexadecimal prefix without digits and a number too large for an id are errors, not id 0 or
    // a truncated id.
    EXPECT_THROW(panelhost::parse_variable("0x"), panelhost::ScriptError);
    EXPECT_THROW(panelhost::parse_variable("99999999999"), panelhost::ScriptError);
}

// One run of the command. The outputs are searched for a fragment, so a case pins the part it is
// about and leaves the remaining text free to change.
struct VarsCase {
    std::vector<std::string> args;
    // 0 for success; 2 for bad options, unknown names, and a panel or window that cannot be found.
    int exit;
    const char* out;  // a fragment of standard output
    const char* err;  // a fragment of standard error
};

TEST(VarsCommand, ListsChecksAndPrintsTables) {
    const std::string panel = testing::TempDir() + "vars.cfg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before any case reads it. Airspeed appears twice to show that a gauge is listed once,
    // and Other!Gauge stands on the fifth line, the number its message must carry.
    std::ofstream(panel) << "[Window00]\n"
                            "gauge00=Vandor_Gauges!Airspeed, 0, 0, 100, 100\n"
                            "gauge01=Vandor_Gauges!Radio_Alt, 100, 0, 100, 100, s1\n"
                            "gauge02=Vandor_Gauges!Airspeed, 200, 0, 100, 100\n"
                            "gauge03=Other!Gauge, 300, 0, 100, 100\n"
                            "[Window01]\n"
                            "gauge00=Vandor_Gauges!Clock, 0, 0, 100, 100\n";
    // The flight cases whose fragment begins and ends with a newline pin the entire column row, so
    // a repeated variable would show up as an extra column. "airspeed" after the gauge Airspeed
    // adds none. Columns carry the alias where the variable has one.
    const VarsCase cases[] = {
        {{}, 0, "614  radio_height  (m, double)  radio altitude", ""},
        {{"Radio_Alt"}, 0, "Vandor_Gauges!Radio_Alt: 302 x 302 pixels; key events 0x10311 decision_height_inc", ""},
        {{"Vandor_Gauges!Radio_Alt_Switch"}, 0, "reads no host variable", ""},
        {{"Airspeed"}, 0, "typical 0 to 200 knots; read by Airspeed", ""},
        {{"Radio_Alt"}, 0, "alias radio_height_ft in ft: host = value x 0.3048", ""},
        {{"--markdown"}, 0, "| `HSI` | Vandor_Gauges | 186 x 177 |", ""},
        {{"--json", "Airspeed"}, 0, "\"gauge\":{\"module\":\"Vandor_Gauges\",\"gauge\":\"Airspeed\"", ""},
        {{"radio_height_ft"}, 0, "614  radio_height  (m, double)", ""},
        {{"--json", "307"}, 0, "{\"variables\":[{\"id\":307,\"name\":\"fuel_selector\"", ""},
        {{"Turn_Coordinator"}, 2, "",
         "no gauge or variable named \"Turn_Coordinator\" (nearest gauge: \"Turn Coordinator\"; nearest variable: "
         "turn_rate)"},
        {{"--markdown", "HSI"}, 2, "", "takes no gauge or variable"},
        {{"--fast"}, 2, "", "unknown option --fast"},
        // Several words: each listed in turn; one flight of all their variables, each once.
        {{"HSI", "Clock"}, 0, "Vandor_Gauges!Clock: ", ""},
        {{"--flight", "Airspeed", "Altimeter", "airspeed"}, 0,
         "\nt,airspeed,tas_ring,altitude,altimeter_knob,altimeter_setting\n", ""},
        {{"--flight", "Airspeed", "Altimter"}, 2, "", "no gauge or variable named \"Altimter\""},
        {{"--markdown", "HSI", "Clock"}, 2, "", "takes no gauge or variable"},
        // A panel's window: its gauges of ours, each once; another module's are named.
        {{"--panel", panel}, 0, "Vandor_Gauges!Airspeed: 158 x 158", "vars.cfg:5: Other!Gauge is not one of our gauges"},
        {{"--flight", "--panel", panel}, 0, "\nt,airspeed,tas_ring,vertical_speed_fpm,radio_height_ft,", ""},
        {{"--flight", "--panel", panel, "--window", "1"}, 0, "\nt,clock_hour,clock_minute,clock_second,bus_voltage\n", ""},
        {{"--panel", panel, "--window", "7"}, 2, "", "7"},
        {{"--window", "1"}, 2, "", "--window needs --panel"},
        {{"--panel"}, 2, "", "--panel needs a value"},
        {{"--panel", "no-such.cfg"}, 2, "", "no-such.cfg"},
    };
    for (const VarsCase& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(panelhost::run_vars_command(c.args, out, err), c.exit) << c.out << c.err;
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}

} // namespace

namespace {

// The flight template reads back as a flight: every variable of the gauge,
// converted from its friendly unit, from the low end to the high end.
TEST(VarsCommand, FlightTemplateIsAFlight) {
    // The command's output goes straight into the flight parser, so a change to either format that
    // the other does not follow fails here.
    for (const char* gauge : {"Radio_Alt", "HSI", "Fuel Selector"}) {
        std::ostringstream out, err;
        ASSERT_EQ(panelhost::run_vars_command({"--flight", gauge}, out, err), 0) << err.str();
        const panelhost::Flight flight = panelhost::parse_flight(out.str());
        const auto variables = panelhost::variables_of_gauge(gauge);
        // The loop below indexes the tracks by variable, so the counts must agree before it
        // starts.
        ASSERT_EQ(flight.tracks.size(), variables.size()) << gauge;
        EXPECT_EQ(flight.duration, 60);
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const VariableInfo& v = *variables[i];
            EXPECT_EQ(flight.tracks[i].column.id, v.id) << gauge;
            EXPECT_EQ(flight.tracks[i].column.integer, v.integer) << v.name;
            // The template holds friendly units and the parsed track holds the host's, so the
            // expected ends go through to_host. The tolerance allows for numbers that were written
            // as text and read back.
            EXPECT_NEAR(flight.tracks[i].at(0), panelhost::to_host(v, v.min), 1e-9) << v.name;
            EXPECT_NEAR(flight.tracks[i].at(60), panelhost::to_host(v, v.max), 1e-9) << v.name;
        }
    }
}

} // namespace

namespace {

// Lint's own list of the gauges that read a parameter text agrees with the
// catalogue's parameter keys.
TEST(Catalogue, ParameterReadersAreLintsOnes) {
    // The agreement is tested both ways: a gauge with parameter keys must be known to lint, and
    // one without must not be.
    for (const panelhost::GaugeInfo& g : panelhost::gauge_catalogue())
        EXPECT_EQ(panelhost::gauge_reads_parameters(std::string(g.module), std::string(g.name)),
                  !g.parameter_keys.empty())
            << g.name;
}

} // namespace
