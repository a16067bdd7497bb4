// A flight over time, read from a CSV: the first column is the time in
// seconds, every other column a host variable, by catalogue name or id:
//
//   t,radio_height_ft,vertical_speed_fpm,1234
//   0,600,-700,
//   30,250,-700,1
//   31,click,Radio_Alt_Switch,15,18
//
// A cell holds the column's value at that time (in the catalogue's friendly
// unit for a name, the host's unit for an id); an empty cell gives no value
// there. Between two values a double variable moves in a straight line, an
// integer variable keeps the earlier value until the next (stepped); before
// its first value and after its last a variable holds them. A row whose
// second cell is `click` clicks pixel (x, y) of the first shown instance of
// GAUGE at that time. Times never go backwards; the flight lasts until the
// last row's time. Blank lines and lines starting with `#` are skipped.
//
// Every fault of the file is found before anything runs: the reader throws
// FlightError naming the line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct FlightError : std::runtime_error {
    FlightError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// A column's host variable, and how its cells become host values.
struct FlightColumn {
    std::string name;        // as the header has it
    std::int32_t id = 0;
    bool integer = false;    // delivered as a 32-bit integer, stepped
    double scale = 1;        // host value = cell * scale + offset
    double offset = 0;
    double to_host(double cell) const { return cell * scale + offset; }
    double from_host(double host) const { return (host - offset) / scale; }
};

// The host variable that a header cell names; throws std::invalid_argument
// with the message (and the nearest name) when it names none.
FlightColumn resolve_flight_column(std::string_view name);

struct FlightKey {
    double t;
    double value;            // host value
};

struct FlightTrack {
    FlightColumn column;
    std::vector<FlightKey> keys;  // in time order, at least one

    // The host value at time t.
    double at(double t) const;
};

struct FlightClick {
    int line = 0;
    double t = 0;
    std::string gauge;
    int x = 0, y = 0;
};

struct Flight {
    std::vector<FlightTrack> tracks;   // in column order
    std::vector<FlightClick> clicks;   // in time order
    double duration = 0;               // seconds: the last row's time
};

Flight parse_flight(std::istream& in);
Flight parse_flight(std::string_view text);

} // namespace panelhost
