// The flight reader with any text: either a flight whose tracks and clicks
// keep time order and lie within its duration, or one FlightError naming a
// line of the file; never a crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/flight/flight.h"

namespace {

[[noreturn]] void fail(const char* what, double a, double b) {
    std::fprintf(stderr, "%s (%g, %g)\n", what, a, b);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    panelhost::Flight flight;
    try {
        flight = panelhost::parse_flight(text);
    } catch (const panelhost::FlightError& e) {
        if (e.line < 0 || e.line > lines || std::string_view(e.what()).empty()) fail("error line", e.line, lines);
        return 0;
    }
    for (const panelhost::FlightTrack& track : flight.tracks) {
        if (track.keys.empty()) fail("a track without keys", 0, 0);
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const double t = track.keys[i].t;
            if (i > 0 && t < track.keys[i - 1].t) fail("keys out of time order", track.keys[i - 1].t, t);
            if (t > flight.duration) fail("a key after the end", t, flight.duration);
            track.at(t);
            if (i > 0) track.at((t + track.keys[i - 1].t) / 2);
        }
        track.at(-1);
        track.at(flight.duration + 1);
    }
    for (std::size_t i = 1; i < flight.clicks.size(); ++i)
        if (flight.clicks[i].t < flight.clicks[i - 1].t) fail("clicks out of time order", flight.clicks[i - 1].t, flight.clicks[i].t);
    return 0;
}
