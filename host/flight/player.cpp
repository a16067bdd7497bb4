/*
 * Steps a panel through a flight in fixed updates. FlightPlayer checks the clicks first, then
 * advance_to_frame, called with rising frame numbers, runs the updates due by each frame, and
 * finish runs the rest. An update's time is its count times the update length, so rounding does
 * not add up over a long flight.
 */
#include "host/flight/player.h"

#include <cmath>

#include "platform/standin_control.h"

namespace panelhost {

// Two times closer than this are the same time (sums of tick times).
constexpr double kSameTime = 1e-9;

void sample_flight(const Flight& flight, double t, VariableStore& values) {
    for (const FlightTrack& track : flight.tracks) {
        const double v = track.at(t);
        if (track.column.integer) values.set_integer(track.column.id, static_cast<std::int32_t>(v));
        else values.set_number(track.column.id, v);
    }
}

std::span<const FlightClick> ClickSchedule::due(double t) {
    const std::size_t from = next_;
    while (next_ < clicks_.size() && clicks_[next_].t <= t + kSameTime) ++next_;
    return std::span<const FlightClick>(clicks_).subspan(from, next_ - from);
}

// The margin mirrors the one in due, so a click at t itself is still handed out.
void ClickSchedule::restart_at(double t) {
    next_ = 0;
    while (next_ < clicks_.size() && clicks_[next_].t < t - kSameTime) ++next_;
}

FlightPlayer::FlightPlayer(const Flight& flight, PanelRun& run, double fps, double update_seconds)
    : flight_(flight), run_(run), fps_(fps), update_seconds_(update_seconds), clicks_(flight) {
    for (const FlightClick& c : flight.clicks) {
        bool shown = false;
        for (const PlacedGauge& g : run.gauges()) shown = shown || (g.instance != nullptr && g.instance->name == c.gauge);
        if (!shown) throw FlightError(c.line, "the panel shows no gauge \"" + c.gauge + "\" to click");
    }
    // A frame every 1/fps from time 0 while the flight lasts (a hair of
    // rounding is not another frame).
    frames_ = std::max(1, static_cast<int>(std::ceil(flight.duration * fps - kSameTime)));
    start_ = standin::now();
}

// The variables are set before the clicks, and both before the gauges update, so a click meets
// this tick's values.
void FlightPlayer::tick() {
    const double t = ticks_ * update_seconds_;
    sample_flight(flight_, t, run_.values());
    for (const FlightClick& c : clicks_.due(t)) run_.click(c.gauge, c.x, c.y);
    run_.tick(update_seconds_);
    for (const KeyEvent& e : run_.take_events()) events_.push_back({t, e.event, e.value});
    ++ticks_;
}

// At 30 frames a second and 18 updates, frame 1 (0.033 s) adds no tick, and frame 2 (0.067 s) adds
// the one at 0.056 s.
void FlightPlayer::advance_to_frame(int frame) {
    const double at = frame / fps_;
    while (ticks_ == 0 || ticks_ * update_seconds_ <= at + kSameTime) tick();
}

void FlightPlayer::finish() {
    while (ticks_ * update_seconds_ < seconds() - kSameTime) tick();
}

} // namespace panelhost
