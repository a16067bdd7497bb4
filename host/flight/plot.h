// A picture of a flight: its variables over time, one strip each on one time
// axis, with the sounds heard and the clicks and key events marked where
// they came. Drawn by PLplot (its cairo driver, into a cairo surface of
// ours) and written as PNG. The data comes first and apart (FlightPlot), so
// that what the picture shows can be checked without reading pixels.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "host/flight/timeline.h"

namespace panelhost {

// One variable: its value, in the unit of its column, at every update.
struct PlotSeries {
    std::string name;            // the flight's column, as its header has it
    bool stepped = false;        // an integer variable: it keeps its value to the next
    bool radio_height = false;   // the sounds heard are marked on this one
    std::vector<double> t, value;
};

struct PlotMark {
    enum class Kind { sound, key_event };  // key_event: a click, and the key events of its update
    Kind kind = Kind::sound;
    double t = 0;
    std::string label;           // "500 ft", "click Landing_Gear: gear_down"
};

struct FlightPlot {
    std::string title;
    double seconds = 0;          // the time axis: 0 to this
    std::vector<PlotSeries> series;
    std::vector<PlotMark> marks;  // in time order
};

// At most this many strips unless the variables are chosen.
constexpr std::size_t kPlotStrips = 6;

// The plot of a flight played for `ticks` updates of `update_seconds`. The
// strips are the columns named in `chosen` (as the header writes them, in
// that order), or else the columns whose value changes, in the file's order,
// at most kPlotStrips. Throws std::invalid_argument for a chosen name that is
// not a column, naming the columns there are.
FlightPlot flight_plot(const Flight& flight, std::span<const HeardSound> heard,
                       std::span<const TimedKeyEvent> events, int ticks, double update_seconds, double seconds,
                       std::span<const std::string> chosen, std::string title);

// Where the marks' labels stand on the time axis: at their marks, moved
// later where two would stand closer than `spacing` (a fraction of the axis),
// and back from the axis's end.
std::vector<double> label_places(const FlightPlot& plot, double spacing);

// Pixels of the picture: a fixed width, a height that grows with the strips.
constexpr int kPlotWidth = 1280;
int plot_height(std::size_t strips);

// False with `error` set when PLplot's cairo driver is missing.
bool plot_available(std::string& error);

// The PNG; false with `error` set when PLplot's cairo driver is missing or
// the file cannot be written.
bool write_plot(const FlightPlot& plot, const std::string& path, std::string& error);

} // namespace panelhost
