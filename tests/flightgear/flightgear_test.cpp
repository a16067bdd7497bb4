// The FlightGear bridge without FlightGear: the datagram reader, the feed
// table's mapping into host units, the controls table, the address, and the
// link over a loopback socket (data, stale data, malformed datagrams).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "host/core/catalogue.h"
#include "host/flight/flightgear.h"

namespace panelhost {
namespace {

// A datagram with every field the mapping needs, so MapsIntoTheHostsUnits can demand that nothing
// is missing. Some values are out of range or of opposite sign on purpose, such as compass=361,
// bug=-1 and roll=-10. The link test also relies on it for the airspeed 71.25 and the aircraft
// name, so a change here has to be carried into both tests.
const char kGood[] =
    "vgfg1,t=12.5,fdm=1,ias=71.25,alt=951.5,inhg=29.92,agl=500,pitch=2.5,roll=-10,hdg=359.9,compass=361,"
    "vsi=-500,turn=1,ball=0.5,rpm=2100,fuel_l=20,fuel_r=18,sel_l=1,sel_r=0,gear_cmd=1,gear0=1,gear1=0.5,gear2=0,"
    "flaps_cmd=0.66,flaps=0.5,etrim=0.5,rtrim=-1,throttle=0.5,mixture=1,prop=1,cowl=0,oat=15,nav_defl=-0.25,"
    "gs_defl=0.5,nav_in=1,gs_in=0,nav_to=0,nav_from=1,crs=80,bug=-1,clock=45296,volts=28,nav_volts=24,"
    "aircraft=c172p-amphibious\n";

// Keys the mapped values by variable name so that tests can look them up. A variable that the
// datagram could not feed is simply absent from the map, which is what the missing-field test
// counts on.
std::map<std::string, double> host_values(const Datagram& d, std::vector<std::string>* missing = nullptr) {
    std::map<std::string, double> out;
    for (const FeedValue& v : map_datagram(d, missing)) out[std::string(v.variable->name)] = v.host;
    return out;
}

struct DatagramCase {
    const char* name;
    std::string text;
    bool accepted;
    // Looked up only when accepted is false; accepted rows leave it empty.
    const char* error_part;  // in the refusal
};

TEST(FlightGearDatagram, AcceptsOrRefusesWhole) {
    const std::string good(kGood);
    // The rows fix the rule that one usable field after the vgfg1 tag is enough. "Oversized" is 6
    // + 9000 = 9006 bytes, over the limit of 8192. In "all malformed", 1e999 is a number too large
    // for a double. The 40 characters of "truncated mid-field" end in "alt=951.5,i", so t, fdm,
    // ias and alt survive and only the lone "i" is lost.
    const DatagramCase cases[] = {
        {"good", good, true, ""},
        {"no tag", "t=1,ias=2\n", false, "must start with"},
        {"other tag", "vgfg2,t=1\n", false, "must start with"},
        {"tag alone", "vgfg1", false, "no field"},
        {"tag and comma", "vgfg1,\n", false, "no field"},
        {"all malformed", "vgfg1,ias,=3,alt=x1,pitch=1e999\n", false, "all malformed"},
        {"empty", "", false, "must start with"},
        {"oversized", "vgfg1," + std::string(9000, 'a'), false, "at most 8192"},
        {"truncated mid-field", good.substr(0, 40), true, ""},
        {"some malformed", "vgfg1,ias=abc,alt=100,=5,pitch\n", true, ""},
    };
    for (const DatagramCase& c : cases) {
        const DatagramRead r = parse_datagram(c.text);
        EXPECT_EQ(r.datagram.has_value(), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.name << ": " << r.error;
        }
    }
    // Three of the fields are bad: ias has no number, =5 has no key and pitch has no value. Only
    // alt is left in fields, since the aircraft name is kept apart from the numbers.
    const DatagramRead r = parse_datagram("vgfg1,ias=abc,alt=100,=5,pitch,aircraft=c172p<script>\n");
    ASSERT_TRUE(r.datagram);
    EXPECT_EQ(r.datagram->fields.size(), 1u);
    EXPECT_EQ(r.datagram->fields.at("alt"), 100);
    EXPECT_EQ(r.datagram->aircraft, "c172pscript");  // only name characters
}

TEST(FlightGearDatagram, MapsIntoTheHostsUnits) {
    const DatagramRead r = parse_datagram(kGood);
    ASSERT_TRUE(r.datagram);
    std::vector<std::string> missing;
    const auto v = host_values(*r.datagram, &missing);
    EXPECT_TRUE(missing.empty());
    // Expected values are written as their conversions where there is one. 500 ft of agl becomes
    // 152.4 m; -500 ft/min becomes -2.54 m/s, then times 256. The clock 45296 is 12 * 3600 + 34 *
    // 60 + 56. Bank has the opposite sign of roll, angles wrap into one turn (361 to 1, -1 to
    // 359), and gear_leg_2 comes from gear1. Gear and flaps scale by 16383, but the throttle by
    // 16384, so 0.5 gives exactly 8192.
    const struct {
        const char* variable;
        double host;
    } rows[] = {
        {"airspeed", 71.25},       {"altitude", 951.5},
        {"altimeter_setting", 29.92}, {"altimeter_knob", 29.92 * 33.8639},
        {"radio_height", 152.4},   {"vertical_speed", -500 * 256 / 3.28084 / 60},
        {"pitch", 2.5},            {"bank", 10},
        {"heading", 359.9},        {"compass_heading", 1},
        {"turn_rate", 1152},       {"turn_ball", 40},
        {"engine_rpm", 2100},      {"fuel_left", 20},
        {"fuel_right", 18},        {"fuel_selector", 2},
        {"gear_handle", 16383},    {"gear_leg_2", 16383 * 0.5},
        {"flaps_handle", 0.66 * 16383}, {"flaps_position", 0.5 * 16383},
        {"elevator_trim", 0.5 * 20 * M_PI / 180}, {"rudder_trim", -20 * M_PI / 180},
        {"throttle_lever", 8192},  {"outside_air_temperature", 15},
        {"course_deviation", -0.25}, {"glideslope_deviation", 0.5},
        {"nav_signal", 1},         {"glideslope_signal", 0},
        {"to_from", -1},           {"course", 80},
        {"course_knob", 80},       {"heading_bug", 359},
        {"clock_hour", 12},        {"clock_minute", 34},
        {"clock_second", 56},      {"bus_voltage", 28},
        {"avionics_supply", 24},
    };
    for (const auto& row : rows) {
        // Stops the test on an absent variable, because at() on the next line would throw and lose
        // the row's name.
        ASSERT_TRUE(v.count(row.variable)) << row.variable;
        EXPECT_NEAR(v.at(row.variable), row.host, 1e-9) << row.variable;
    }
    // Above ground never below 0; a fixed gear's handle is down.
    const auto low = host_values(parse_datagram("vgfg1,agl=-3,gear_cmd=0,aircraft=c172p").datagram.value());
    EXPECT_EQ(low.at("radio_height"), 0);
    // The aircraft name decides here: with c172p the handle reads fully down although gear_cmd is
    // 0.
    EXPECT_EQ(low.at("gear_handle"), 16383);
}

TEST(FlightGearDatagram, MissingFieldsAreNamedAndLeaveTheirVariables) {
    std::vector<std::string> missing;
    const auto v = host_values(parse_datagram("vgfg1,ias=80,nav_to=1").datagram.value(), &missing);
    // ias is the only field that yields a value. nav_to arrives without nav_from, and to_from
    // needs both, so it is left out rather than worked out from half its input.
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.at("airspeed"), 80);
    for (const char* field : {"alt", "agl", "nav_from", "clock"})
        EXPECT_NE(std::find(missing.begin(), missing.end(), field), missing.end()) << field;
}

TEST(FlightGearTables, EveryRowNamesAFieldAndAVariable) {
    std::set<std::string_view> keys;
    // insert reports false for a key already in the set, so this also catches two fields sharing a
    // key.
    for (const FlightGearField& f : flightgear_fields()) EXPECT_TRUE(keys.insert(f.key).second) << f.key;
    for (const FeedRow& row : flightgear_feed_table()) {
        EXPECT_NE(find_variable(row.variable), nullptr) << row.variable;
        EXPECT_TRUE(keys.count(row.field)) << row.field;
        // An empty field2 marks a row fed by a single field.
        if (!row.field2.empty()) {
            EXPECT_TRUE(keys.count(row.field2)) << row.field2;
        }
    }
    // Each aircraft says, for every key event of our gauges, what it does with it.
    for (const AircraftControls& a : flightgear_aircraft())
        for (const KeyEventInfo& e : key_event_catalogue()) {
            const ControlRow* r = find_control(a, e.id);
            ASSERT_NE(r, nullptr) << a.aircraft << " " << e.name;
            // These three kinds may leave the property empty; a row of another kind has to name
            // the property it sets.
            if (r->kind != ControlKind::none && r->kind != ControlKind::panel && r->kind != ControlKind::tanks) {
                EXPECT_FALSE(r->property.empty()) << a.aircraft << " " << e.name;
            }
            if (!r->field.empty()) {
                EXPECT_TRUE(keys.count(r->field)) << r->field;
            }
        }
}

TEST(FlightGearControls, KeyEventsBecomeProperties) {
    // Step events start from these values, each placed near a limit or a detent. Events that carry
    // their own value, such as throttle_set, do not need a field here.
    const Datagram latest = parse_datagram("vgfg1,flaps_cmd=0.66,bug=359.5,rtrim=0.98,inhg=31.495").datagram.value();
    const AircraftControls& c172p = *find_aircraft_controls("c172p");
    const AircraftControls& amphibious = *find_aircraft_controls("c172p-amphibious");
    namespace ke = key_event;
    // Flaps move in thirds, and 0.66 has to count as the 2/3 detent: down gives 1, not 2/3, and up
    // gives 1/3. The bug goes from 359.5 by 1 to 360.5, which wraps to 0.5. Trim divides by 16383
    // and throttle by 16384; 8192 / 16383 would miss 0.5 by more than the tolerance.
    const struct {
        const char* name;
        const AircraftControls& aircraft;
        std::uint32_t event;
        std::int32_t value;
        const char* property;  // empty: not taken
        double sent;
    } rows[] = {
        {"flaps down from 20 degrees", c172p, ke::flaps_down.id, 0, "/controls/flight/flaps", 1},
        {"flaps up from 20 degrees", c172p, ke::flaps_up.id, 0, "/controls/flight/flaps", 1.0 / 3},
        {"heading bug wraps", c172p, ke::heading_bug_inc.id, 0, "/autopilot/settings/heading-bug-deg", 0.5},
        {"rudder trim stops at 1", c172p, ke::rudder_trim_right.id, 0, "/controls/flight/rudder-trim", 1},
        {"altimeter stops at 31.5", c172p, ke::kohlsman_inc.id, 0, "/instrumentation/altimeter/setting-inhg", 31.5},
        {"elevator trim by value", c172p, ke::elevator_trim_set.id, -16383, "/controls/flight/elevator-trim", -1},
        {"throttle by value", c172p, ke::throttle_set.id, 8192, "/controls/engines/current-engine/throttle", 0.5},
        {"fixed gear", c172p, ke::gear_down.id, 0, "", 0},
        {"fixed pitch", amphibious, ke::propeller_set.id, 100, "", 0},
        {"amphibious gear up", amphibious, ke::gear_up.id, 0, "/controls/gear/gear-down-command", 0},
        {"amphibious flaps as the c172p", amphibious, ke::flaps_down.id, 0, "/controls/flight/flaps", 1},
    };
    for (const auto& row : rows) {
        const ControlAction a = control_action(row.aircraft, row.event, row.value, latest);
        // An event that is not taken must produce no property and must give a reason.
        if (*row.property == 0) {
            EXPECT_TRUE(a.sets.empty()) << row.name;
            EXPECT_FALSE(a.why.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(a.sets.size(), 1u) << row.name;
        EXPECT_EQ(a.sets[0].property, row.property) << row.name;
        EXPECT_NEAR(a.sets[0].value, row.sent, 1e-9) << row.name;
    }
    const ControlAction left = control_action(c172p, ke::fuel_selector_left.id, 0, latest);
    // Choosing one tank takes two settings, one switched on and the other off, so the size is
    // checked before both are read.
    ASSERT_EQ(left.sets.size(), 2u);
    EXPECT_EQ(left.sets[0].value, 1);
    EXPECT_EQ(left.sets[1].value, 0);
    EXPECT_TRUE(control_action(c172p, ke::decision_height_inc.id, 0, latest).panel);
}

TEST(FlightGearAddress, PortsAndAddresses) {
    // A lone port puts HTTP on the next one, so 5500 gives 5501 and 65535 is refused, as 65536 is
    // no port. A second number after a comma replaces that default. Host names are refused, even
    // localhost.
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port, http;
    } rows[] = {
        {"5500", true, "127.0.0.1", 5500, 5501},
        {"127.0.0.1:6000", true, "127.0.0.1", 6000, 6001},
        {"6000,7000", true, "127.0.0.1", 6000, 7000},
        {"0", false, "", 0, 0},
        {"65535", false, "", 0, 0},
        {"x", false, "", 0, 0},
        {"localhost:5500", false, "", 0, 0},
        {"5500,", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto& row : rows) {
        FlightGearAddress a;
        std::string error;
        EXPECT_EQ(parse_flightgear_address(row.text, a, error), row.ok) << row.text;
        if (!row.ok) {
            EXPECT_FALSE(error.empty()) << row.text;
            continue;
        }
        EXPECT_EQ(a.host, row.host);
        EXPECT_EQ(a.port, row.port);
        EXPECT_EQ(a.http_port, row.http);
    }
}

// The link over loopback: a socket of ours plays FlightGear.
TEST(FlightGearLink, LiveStaleAndMalformed) {
    FlightGearAddress address;
    address.port = 0;
    int port = 0;
    // A free port: bind one, note it, let it go.
    {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // sin_port stays 0 from the initialiser, which lets the system pick a free port;
        // getsockname then tells which one.
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        socklen_t len = sizeof sa;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        ::close(probe);
    }
    address.port = port;
    address.http_port = 1;  // nothing answers there: sends fail, and are reported
    FlightGearLink link(address);
    std::string error;
    ASSERT_TRUE(link.open(error)) << error;
    EXPECT_EQ(link.state(), "waiting");
    EXPECT_NE(link.status_text().find("is it running?"), std::string::npos);
    // Before the first datagram a tick yields no values.
    EXPECT_FALSE(link.tick());

    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto send = [&](const std::string& text) {
        ::sendto(out, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    send("garbage");
    send(kGood);
    // The 30 characters end in "ias=71.25,a": the airspeed is whole and only the "a" is cut. It
    // goes last so that it becomes the latest datagram, the one without an aircraft name.
    send(std::string(kGood).substr(0, 30));  // truncated: what it has counts
    // Gives the datagrams time to arrive, since the next tick is expected to find all three.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto values = link.tick();
    ASSERT_TRUE(values);
    EXPECT_EQ(link.state(), "live");
    // Only "garbage" counts as refused; the truncated datagram is accepted.
    EXPECT_EQ(link.feed().refused(), 1);
    EXPECT_NE(link.status_text().find("malformed"), std::string::npos);
    bool saw_airspeed = false;
    // The exact comparison is sound because 71.25 has an exact binary form.
    for (const FeedValue& v : *values)
        if (v.variable->name == "airspeed") saw_airspeed = v.host == 71.25;
    EXPECT_TRUE(saw_airspeed);
    // The latest datagram (the truncated one) names no aircraft: the events wait.
    std::string why;
    EXPECT_FALSE(link.forward(key_event::flaps_down.id, 0, why));
    send(kGood);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link.tick();
    // True means the event was taken for sending, not that it arrived: nothing answers on the HTTP
    // port, and that shows up later in status_json.
    EXPECT_TRUE(link.forward(key_event::gear_up.id, 0, why)) << why;
    EXPECT_FALSE(link.forward(key_event::propeller_set.id, 0, why));
    EXPECT_EQ(why, "fixed-pitch propeller");
    EXPECT_NE(link.status_json().find("propeller_set: fixed-pitch propeller"), std::string::npos);

    // Long enough for the last datagram to become stale, after which tick returns nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(link.tick());
    EXPECT_EQ(link.state(), "stale");
    EXPECT_NE(link.status_text().find("hold the last values"), std::string::npos);
    // The send to a port where nothing answers is reported.
    for (int i = 0; i < 40 && link.status_json().find("does not answer") == std::string::npos; ++i) {
        // The failure is reported with a delay, so this polls for up to 40 * 100 ms, about 4
        // seconds, and leaves the loop as soon as the text appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.tick();
    }
    EXPECT_NE(link.status_json().find("does not answer"), std::string::npos);
    // One new datagram brings a stale link back to live without opening it again.
    send(kGood);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(link.tick());
    EXPECT_EQ(link.state(), "live");
    ::close(out);
}

} // namespace
} // namespace panelhost
