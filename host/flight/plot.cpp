/*
 * Builds the data of a flight's picture and draws it. flight_plot samples the tracks at the update
 * times and gathers sounds, clicks and key events into marks sorted by time; write_plot then lays
 * out title, labels and strips from the top down on a cairo surface that PLplot draws into.
 * Viewports are fractions of the page with 0 at the bottom, while the windows of the strips and
 * labels run in seconds, so a mark's time places it alike in each. label_places relies on the
 * marks being in time order.
 */
#include "host/flight/plot.h"

#include <cairo.h>
#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace panelhost {
namespace {

constexpr std::int32_t kRadioHeight = 614;
constexpr double kSameTime = 1e-9;

// Layout in pixels, from the top: the title, a band of labels for the marks,
// the strips with a gap between them, the time axis's labels.
constexpr int kTitle = 34;
constexpr int kLabelBand = 140;
constexpr int kStrip = 150;
constexpr int kGap = 26;
constexpr double kLabelSpacing = 16;  // pixels between two upright labels at least
constexpr int kBottom = 58;
constexpr double kLeft = 0.075, kRight = 0.985;  // of the width

// A track without keys never enters the loop, so front() is not reached on an empty list and the
// track counts as unchanging.
bool varies(const FlightTrack& track) {
    for (const FlightKey& k : track.keys)
        if (k.value != track.keys.front().value) return true;
    return false;
}

PlotSeries series_of(const FlightTrack& track, int ticks, double update_seconds) {
    PlotSeries s{.name = track.column.name, .stepped = track.column.integer,
                 .radio_height = track.column.id == kRadioHeight, .t = {}, .value = {}};
    s.t.reserve(static_cast<std::size_t>(ticks));
    s.value.reserve(static_cast<std::size_t>(ticks));
    for (int k = 0; k < ticks; ++k) {
        // The same product as in FlightPlayer::tick, so the samples stand at the times at which
        // the panel was updated.
        const double t = k * update_seconds;
        s.t.push_back(t);
        s.value.push_back(track.column.from_host(track.at(t)));
    }
    return s;
}

// PLplot reads '#' as the start of an escape sequence: "##" is the character.
std::string plplot_text(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '#' ? std::string("##") : std::string(1, c);
    return out;
}

// A label of at most kLabelCharacters, the rest cut to "...".
constexpr std::size_t kLabelCharacters = 22;
// Lengths are in bytes: 22 stay as they are, while 23 become the first 19 and three dots, 22
// again.
std::string shortened(const std::string& label) {
    return label.size() <= kLabelCharacters ? label : label.substr(0, kLabelCharacters - 3) + "...";
}

// The colours of PLplot's map 0, by index.
enum Colour : PLINT { background, ink, grid, line, sound, key_event, kColours };

// Ends the stream it made and goes back to the one before, however the
// drawing ends.
class PlotStream {
public:
    // plmkstrm also makes the new stream the current one, so the caller's stream has to be noted
    // before it.
    PlotStream() {
        plgstrm(&previous_);
        plmkstrm(&stream_);
    }
    // plend1 ends whichever stream is current, hence the selection first. It is called only once
    // started() has told that plinit was reached and returned.
    ~PlotStream() {
        plsstrm(stream_);
        if (started_) plend1();
        plsstrm(previous_);
    }
    void started() { started_ = true; }

private:
    PLINT previous_ = 0, stream_ = 0;
    bool started_ = false;
};

bool has_driver(const char* name) {
    // Going in, the room in the two arrays; coming back from plgDevs, the number of devices
    // listed.
    int count = 64;
    const char* menus[64];
    const char* devices[64];
    const char** menu_list = menus;
    const char** device_list = devices;
    plgDevs(&menu_list, &device_list, &count);
    for (int i = 0; i < count; ++i)
        if (std::string(devices[i]) == name) return true;
    return false;
}

struct Range {
    double low, high;
};

// The value axis of a strip, never of zero height. A constant 5 is widened to 4..6 and, with 6% of
// padding at each end, gives 3.88..6.12. Without samples the iterators are not dereferenced and
// 0..1 is used.
Range value_range(const PlotSeries& s) {
    const auto [lo, hi] = std::minmax_element(s.value.begin(), s.value.end());
    double low = s.value.empty() ? 0 : *lo, high = s.value.empty() ? 1 : *hi;
    if (high - low < 1e-9 * std::max(1.0, std::fabs(high))) {
        low -= 1;
        high += 1;
    }
    const double pad = (high - low) * 0.06;
    return {low - pad, high + pad};
}

// Draws from back to front: grid, marks, curve, sound points, then the frame with its numbers.
// bottom and top are page fractions; only the last strip carries the numbers and title of the time
// axis that all strips share.
void draw_strip(const FlightPlot& plot, const PlotSeries& s, double bottom, double top, bool last) {
    plvpor(kLeft, kRight, bottom, top);
    const Range r = value_range(s);
    plwind(0, plot.seconds, r.low, r.high);
    plcol0(grid);
    pllsty(1);
    plbox("g", 0, 0, "g", 0, 0);
    // The marks across the strip, under the curve.
    pllsty(2);
    for (const PlotMark& m : plot.marks) {
        plcol0(m.kind == PlotMark::Kind::sound ? sound : key_event);
        pljoin(m.t, r.low, m.t, r.high);
    }
    pllsty(1);
    plcol0(line);
    plwidth(1.6);
    if (s.stepped) {
        std::vector<PLFLT> x, y;
        for (std::size_t i = 0; i < s.t.size(); ++i) {
            // Each sample after the first adds a corner at the old value, so the line runs level
            // and then jumps. Values 3 and 5 at 0 s and 1 s give the points (0,3), (1,3), (1,5).
            if (i > 0) {
                x.push_back(s.t[i]);
                y.push_back(s.value[i - 1]);
            }
            x.push_back(s.t[i]);
            y.push_back(s.value[i]);
        }
        plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    } else {
        plline(static_cast<PLINT>(s.t.size()), s.t.data(), s.value.data());
    }
    plwidth(1);
    // The sounds heard, as points on the radio height where they started.
    if (s.radio_height) {
        plcol0(sound);
        for (const PlotMark& m : plot.marks) {
            if (m.kind != PlotMark::Kind::sound || s.t.empty()) continue;
            // The first sample at or after the sound gives the height, and the margin keeps a
            // sample that differs from the sound's time by rounding alone. A sound after the last
            // sample takes that last value. The point's x stays the sound's own time.
            const auto at = std::lower_bound(s.t.begin(), s.t.end(), m.t - kSameTime);
            const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(at - s.t.begin()), s.t.size() - 1);
            PLFLT x = m.t, y = s.value[i];
            plpoin(1, &x, &y, 17);
        }
    }
    plcol0(ink);
    plbox(last ? "bcnst" : "bcst", 0, 0, "bcnstfv", 0, 0);
    plmtex("t", 0.5, 0, 0, plplot_text(s.name).c_str());
    if (last) plmtex("b", 2.8, 0.5, 0.5, "time (s)");
}

} // namespace

// The first pass pushes labels later, the second pulls them back from the end. With an axis of 10
// s and a gap of 1 s, marks at 5, 5.2, 9.8 and 9.9 become 5, 6, 9.8 and 10.8, then 5, 6, 9 and 10.
std::vector<double> label_places(const FlightPlot& plot, double spacing) {
    const double gap = spacing * plot.seconds;
    std::vector<double> at;
    for (const PlotMark& m : plot.marks) at.push_back(at.empty() ? m.t : std::max(m.t, at.back() + gap));
    // A run pushed past the end of the axis comes back from it as one.
    double limit = plot.seconds;
    for (std::size_t i = at.size(); i-- > 0;) {
        at[i] = std::min(at[i], limit);
        limit = at[i] - gap;
    }
    return at;
}

// No strips count as one, because write_plot then draws an empty strip with a message. One strip
// gives 382 pixels, two give 558.
int plot_height(std::size_t strips) {
    const int n = static_cast<int>(std::max<std::size_t>(strips, 1));
    return kTitle + kLabelBand + n * kStrip + (n - 1) * kGap + kBottom;
}

FlightPlot flight_plot(const Flight& flight, std::span<const HeardSound> heard,
                       std::span<const TimedKeyEvent> events, int ticks, double update_seconds, double seconds,
                       std::span<const std::string> chosen, std::string title) {
    FlightPlot plot;
    plot.title = std::move(title);
    plot.seconds = seconds;
    if (!chosen.empty()) {
        // Chosen columns are taken even if they never change, and without the limit of
        // kPlotStrips; a name given twice gives two strips.
        for (const std::string& name : chosen) {
            const auto track = std::find_if(flight.tracks.begin(), flight.tracks.end(),
                                            [&](const FlightTrack& t) { return t.column.name == name; });
            if (track == flight.tracks.end()) {
                std::string columns;
                for (const FlightTrack& t : flight.tracks) columns += (columns.empty() ? "" : ", ") + t.column.name;
                throw std::invalid_argument("the flight has no column \"" + name + "\" to plot (its columns: " +
                                            columns + ")");
            }
            plot.series.push_back(series_of(*track, ticks, update_seconds));
        }
    } else {
        for (const FlightTrack& track : flight.tracks)
            if (varies(track) && plot.series.size() < kPlotStrips)
                plot.series.push_back(series_of(track, ticks, update_seconds));
    }

    for (const HeardSound& h : heard) plot.marks.push_back({PlotMark::Kind::sound, h.t, h.name});
    // The clicks and the key events of one update are one mark:
    // "click Landing_Gear: gear_down".
    std::map<long, std::pair<std::string, std::string>> by_update;  // clicks, key events
    const auto join = [](std::string& to, const std::string& what) { to += (to.empty() ? "" : ", ") + what; };
    for (const FlightClick& c : flight.clicks) {
        // The first update at or after the click, which is the one where ClickSchedule::due hands
        // it out. With 18 updates a second, a click at 0.1 s is 1.8 updates in and belongs to
        // update 2, at 0.111 s. The margin keeps a click on an update's time from slipping to the
        // next through rounding.
        const long update = static_cast<long>(std::ceil(c.t / update_seconds - kSameTime));
        // A click whose update was not played gets no mark.
        if (update < ticks) join(by_update[update].first, "click " + c.gauge);
    }
    // An event's time is a whole number of updates as the player records it, so rounding to the
    // nearest recovers that number.
    for (const TimedKeyEvent& e : events) join(by_update[std::lround(e.t / update_seconds)].second, key_event_label(e.event));
    for (const auto& [update, texts] : by_update) {
        const auto& [clicks, sent] = texts;
        plot.marks.push_back({PlotMark::Kind::key_event, static_cast<double>(update) * update_seconds,
                              clicks + (!clicks.empty() && !sent.empty() ? ": " : "") + sent});
    }
    // Stable, so that at equal times the sounds, added first, stay before the clicks and key
    // events.
    std::stable_sort(plot.marks.begin(), plot.marks.end(), [](const PlotMark& a, const PlotMark& b) { return a.t < b.t; });
    return plot;
}

bool plot_available(std::string& error) {
    if (has_driver("extcairo")) return true;
    error = "the plot needs PLplot's cairo driver, and this machine lacks it (Debian: apt-get install plplot-driver-cairo)";
    return false;
}

// The surface and its context are made here and handed to PLplot, which only draws; the PNG is
// written by cairo once the PLplot stream has ended.
bool write_plot(const FlightPlot& plot, const std::string& path, std::string& error) {
    if (!plot_available(error)) return false;
    const int width = kPlotWidth, height = plot_height(plot.series.size());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        // The stream draws through cr, so this scope ends it before cr is destroyed below.
        PlotStream stream;
        plsdev("extcairo");
        char geometry[32];
        std::snprintf(geometry, sizeof geometry, "%dx%d", width, height);
        // Device, size and colours are set ahead of plinit, which starts the device with them.
        plsetopt("geometry", geometry);
        //                                  background, ink, grid, line, sound, key event
        const PLINT red[kColours] = {255, 0, 215, 20, 0, 230};
        const PLINT green[kColours] = {255, 0, 215, 70, 140, 120};
        const PLINT blue[kColours] = {255, 0, 215, 170, 140, 0};
        plscmap0(red, green, blue, kColours);
        plinit();
        stream.started();
        // Gives the extcairo device the context to draw into; it needs the device that plinit
        // started and must come before any drawing.
        pl_cmd(PLESC_DEVINIT, cr);
        pladv(0);
        plschr(0, 0.6);

        // A double, so that dividing the pixel constants by it gives page fractions rather than
        // integer zeros.
        const double h = height;
        // Title and legend.
        plvpor(kLeft, kRight, 1 - kTitle / h, 1);
        plwind(0, 1, 0, 1);
        plcol0(ink);
        plmtex("b", -1.0, 0, 0, plplot_text(plot.title).c_str());
        plcol0(sound);
        plmtex("b", -1.0, 0.6, 0, "- - sounds heard");
        plcol0(key_event);
        plmtex("b", -1.0, 0.76, 0, "- - clicks and key events");
        // The marks' labels, upright, each joined to its line; labels that
        // would overlap are moved apart.
        // (The band reaches up over the title's line: only a long label goes there.)
        plvpor(kLeft, kRight, 1 - (kTitle + kLabelBand) / h, 1);
        // The viewport covers band and title, 174 pixels, of which the band is 140. With 1 / band,
        // about 1.24, as the window's top, y runs from 0 to 1 over the band alone.
        const double band = static_cast<double>(kLabelBand) / (kTitle + kLabelBand);
        plwind(0, plot.seconds, 0, 1 / band);
        // 16 pixels of an axis 0.91 * 1280 = 1164.8 pixels wide are a spacing of about 0.0137.
        const std::vector<double> at = label_places(plot, kLabelSpacing / ((kRight - kLeft) * width));
        for (std::size_t i = 0; i < plot.marks.size(); ++i) {
            const PlotMark& m = plot.marks[i];
            plcol0(m.kind == PlotMark::Kind::sound ? sound : key_event);
            // Slants from the mark's true time at the top of the strips to where its label was
            // moved.
            pljoin(m.t, 0, at[i], 0.1);
            plptex(at[i] + plot.seconds * 0.004, 0.13, 0, 1, 0, plplot_text(shortened(m.label)).c_str());
        }
        // The strips.
        double top = 1 - (kTitle + kLabelBand) / h;
        for (std::size_t i = 0; i < plot.series.size(); ++i) {
            draw_strip(plot, plot.series[i], top - kStrip / h, top, i + 1 == plot.series.size());
            top -= (kStrip + kGap) / h;
        }
        // The loop above did not run, so top is still the first strip's.
        if (plot.series.empty()) {
            plvpor(kLeft, kRight, top - kStrip / h, top);
            plwind(0, plot.seconds, 0, 1);
            plcol0(ink);
            plbox("bcnst", 0, 0, "bc", 0, 0);
            plmtex("t", -2.0, 0.5, 0.5, "no variable of the flight changes");
            plmtex("b", 2.8, 0.5, 0.5, "time (s)");
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The status is kept so that the surface is released on success and failure alike before it is
    // looked at.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace panelhost
