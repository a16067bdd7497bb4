// FlightGear as a live source of host variables, and a taker of our key events.
//
// FlightGear streams a datagram over UDP at a fixed rate through its generic
// protocol; the protocol is ours (flightgear/vandor-panel.xml, printed by
// `panelhost vars --flightgear --protocol` from the field table below). One
// datagram is one line of ASCII text:
//
//   vgfg1,t=12.5,fdm=1,ias=71.2,alt=951.3,...,aircraft=c172p\n
//
// a tag, then KEY=VALUE fields separated by commas, in any order. The reader
// takes what it can: a field that is missing or not a number leaves its
// variables as they were (reported once by name), a datagram without the tag
// or without one well-formed field is refused whole, and nothing in a
// datagram can make it crash (tests/fuzz/flightgear_datagram_fuzz.cpp).
//
// Two tables, both printed by `panelhost vars --flightgear`:
//   - the feed: each catalogue variable that FlightGear drives, from which
//     field (FlightGear property) and how it is converted into the host's
//     unit;
//   - the controls, per aircraft (the c172p family first): each key event our
//     gauges send, and the property FlightGear takes it through (set with a
//     POST to its HTTP JSON interface), or why it cannot take it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/core/catalogue.h"

namespace panelhost {

// The protocol's tag: the first text of every datagram.
inline constexpr std::string_view kFlightGearTag = "vgfg1";
// Default ports: FlightGear's UDP feed to us, and its HTTP interface (feed + 1).
inline constexpr int kFlightGearPort = 5500;

// A field of the datagram: its key and the FlightGear property it carries.
struct FlightGearField {
    std::string_view key;
    std::string_view property;
    std::string_view type;  // the generic protocol's: "float", "bool" or "string"
};
std::span<const FlightGearField> flightgear_fields();

// How a row turns its fields into the host value.
enum class FeedKind {
    linear,        // host = field × scale + offset
    wrap360,       // host = field, wrapped into [0, 360)
    non_negative,  // host = max(0, field × scale)
    to_from,       // host = 1 while the first field (TO flag) is set, -1 while the second (FROM) is, else 0
    fuel_selector, // host = 1 BOTH, 2 LEFT, 3 RIGHT from the two tanks' selected flags
    clock_hour,    // from the seconds of the day
    clock_minute,
    clock_second,
    gear_handle,   // host = field × 16383; on an aircraft with fixed gear, down
};

struct FeedRow {
    std::string_view variable;  // catalogue name (plain: the host's unit)
    FeedKind kind;
    std::string_view field;
    std::string_view field2;    // to_from, fuel_selector: the second field
    double scale;
    double offset;
    std::string_view note;      // the conversion in words
};
std::span<const FeedRow> flightgear_feed_table();

// One datagram, read.
struct Datagram {
    std::map<std::string, double, std::less<>> fields;  // numbers (a bool as 0 or 1)
    std::string aircraft;                                // the `aircraft` field, when there is one
};

// The datagram in `text`, or the reason it is refused.
struct DatagramRead {
    std::optional<Datagram> datagram;
    std::string error;
};
DatagramRead parse_datagram(std::string_view text);

// The host values a datagram gives, in catalogue order of the feed table;
// `missing` gets the keys of the fields the table needs that it lacks.
struct FeedValue {
    const VariableInfo* variable;
    double host;
};
std::vector<FeedValue> map_datagram(const Datagram& datagram, std::vector<std::string>* missing = nullptr);

// A property FlightGear is to take, with its value.
struct PropertySet {
    std::string property;
    double value;
    bool boolean = false;  // sent as true/false
};

// How an aircraft takes one of our key events.
enum class ControlKind {
    none,          // it cannot: `note` says why
    panel,         // a setting of our own instruments, kept by the bench (nothing to send)
    set,           // property = amount
    step,          // property = current (field) + amount, within [min, max]
    step_wrap,     // the same, wrapped round in [min, max)
    scaled,        // property = event value × amount, within [min, max]
    detent,        // property = the next of `amount` + 1 evenly spaced detents from the current one, up (amount > 0) or down
    tanks,         // both tanks' selected flags: amount 1 BOTH, 2 LEFT, 3 RIGHT
};

struct ControlRow {
    KeyEventInfo event;
    ControlKind kind;
    std::string_view property;
    std::string_view field;  // the datagram field that holds the property's current value
    double amount;
    double min, max;
    std::string_view note;
};

struct AircraftControls {
    std::string_view aircraft;   // FlightGear's name (/sim/aircraft)
    std::string_view family;     // the aircraft whose rows it shares, or empty
    bool fixed_gear;
    std::span<const ControlRow> rows;
};
std::span<const AircraftControls> flightgear_aircraft();
// The table of an aircraft, by its name: its own, or its family's; null for
// one we have no table for.
const AircraftControls* find_aircraft_controls(std::string_view aircraft);
// The row of an event in an aircraft's table; null when it has none.
const ControlRow* find_control(const AircraftControls& controls, std::uint32_t event);

// What to send for one key event, given the latest datagram (for the
// current values of stepped properties). Empty with `why` when the aircraft
// cannot take it, or when it is the bench's own (`panel` set).
struct ControlAction {
    std::vector<PropertySet> sets;
    std::string why;
    bool panel = false;
};
ControlAction control_action(const AircraftControls& controls, std::uint32_t event, std::int32_t value,
                             const Datagram& latest);

// The two tables as text (`vars --flightgear`), as Markdown (the README), and
// the protocol file (`vars --flightgear --protocol`).
std::string flightgear_tables_text();
std::string flightgear_tables_markdown();
std::string flightgear_protocol_xml();

// "[ADDR:]PORT[,HTTP_PORT]" of the feed (FlightGear's HTTP interface on
// HTTP_PORT, by default PORT + 1); false with a message when it is not one.
struct FlightGearAddress {
    std::string host = "127.0.0.1";
    int port = kFlightGearPort;
    int http_port = kFlightGearPort + 1;
};
bool parse_flightgear_address(std::string_view text, FlightGearAddress& out, std::string& error);

// The feed: a UDP socket bound to the address, read without blocking.
class FlightGearFeed {
public:
    FlightGearFeed() = default;
    ~FlightGearFeed();
    FlightGearFeed(const FlightGearFeed&) = delete;
    FlightGearFeed& operator=(const FlightGearFeed&) = delete;

    bool open(const FlightGearAddress& address, std::string& error);
    // Reads every datagram waiting; waits up to `seconds` for the first when
    // none is. True when a good datagram came (the latest is `latest()`).
    bool poll(double seconds = 0);

    const Datagram& latest() const { return latest_; }
    bool ever() const { return good_ > 0; }
    long good() const { return good_; }
    long refused() const { return refused_; }
    // The reason the last refused datagram was refused.
    const std::string& last_error() const { return last_error_; }
    // Fields the feed table needs that the datagrams lack (from the first good one).
    const std::vector<std::string>& missing() const { return missing_; }
    // Seconds since the last good datagram (on a monotonic clock); a large
    // number before the first.
    double age() const;

private:
    int fd_ = -1;
    Datagram latest_;
    long good_ = 0, refused_ = 0;
    std::string last_error_;
    std::vector<std::string> missing_;
    double last_time_ = -1;
};

// Properties sent to FlightGear's HTTP interface (a POST of {"value": V} to
// /json/PROPERTY) by a thread of its own: a request takes some 60 ms, which
// the host's tick does not wait for.
class FlightGearSender {
public:
    explicit FlightGearSender(FlightGearAddress address);
    ~FlightGearSender();
    FlightGearSender(const FlightGearSender&) = delete;
    FlightGearSender& operator=(const FlightGearSender&) = delete;

    void send(std::vector<PropertySet> sets);
    // Messages of requests that failed since the last call.
    std::vector<std::string> take_errors();
    long sent() const { return sent_; }

private:
    void run();

    FlightGearAddress address_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<PropertySet> queue_;
    std::vector<std::string> errors_;
    bool stopping_ = false;
    std::atomic<long> sent_{0};
    std::thread thread_;
};

// The live link as the bench's panel uses it: the feed, the sender and the
// state of the data (live, stale, never came), one step per host tick.
class FlightGearLink {
public:
    // Seconds without a good datagram after which the data is stale.
    static constexpr double kStaleSeconds = 1.0;

    explicit FlightGearLink(FlightGearAddress address);
    bool open(std::string& error);

    // Reads what came since the last tick; the host values of the latest
    // datagram when one came, none while nothing new came.
    std::optional<std::vector<FeedValue>> tick();
    // A key event a gauge sent: sent on when the aircraft takes it; false
    // (with the reason) when it cannot, or when it is the panel's own.
    bool forward(std::uint32_t event, std::int32_t value, std::string& why);

    // "waiting", "live", "stale"
    std::string state() const;
    // One line for the page and the command: what the link is doing.
    std::string status_text() const;
    // The events the current aircraft cannot take, "name: why" each.
    std::vector<std::string> untaken_events() const;
    // The status as JSON for the page: state, text, aircraft, untaken events,
    // missing fields, refused datagrams, send errors.
    std::string status_json();
    // True when the status changed since the last call (state, aircraft,
    // missing fields, errors).
    bool status_changed();
    const FlightGearFeed& feed() const { return feed_; }
    const FlightGearAddress& address() const { return address_; }

private:
    FlightGearAddress address_;
    FlightGearFeed feed_;
    std::optional<FlightGearSender> sender_;
    std::vector<std::string> send_errors_;
    std::string reported_;
    long refused_seen_ = 0;
};

} // namespace panelhost

namespace panelhost {

// A flight recorded from the feed as our flight CSV (host/flight/flight.h):
// the time column is FlightGear's simulated time from the first datagram
// (so a run at a speed-up plays back at the aircraft's own pace), then every
// variable of the feed table by its catalogue name, in the friendly unit
// (`radio_height_ft`), one row a datagram. Waits up to `wait_seconds` for
// the first datagram of a running flight model; ends after `seconds` of
// flight time (0: until `stop` is set), or when no datagram came for
// `silence_seconds`. Messages go to `err`; returns the process exit status:
// 0 recorded, 1 FlightGear never sent or stopped sending before the end
// (what came is written), 2 the port cannot be listened on.
struct RecordOptions {
    FlightGearAddress address;
    double seconds = 0;
    double wait_seconds = 30;
    double silence_seconds = 5;
};
int record_flightgear(const RecordOptions& options, std::ostream& csv, std::ostream& err,
                      const std::atomic<bool>& stop);

} // namespace panelhost
