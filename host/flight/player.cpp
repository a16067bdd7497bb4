#include "host/flight/player.h"

#include <cmath>

#include "platform/standin_control.h"

namespace panelhost {

FlightPlayer::FlightPlayer(const Flight& flight, PanelRun& run, double fps, double update_seconds)
    : flight_(flight), run_(run), fps_(fps), update_seconds_(update_seconds) {
    for (const FlightClick& c : flight.clicks) {
        bool shown = false;
        for (const PlacedGauge& g : run.gauges()) shown = shown || (g.instance != nullptr && g.instance->name == c.gauge);
        if (!shown) throw FlightError(c.line, "the panel shows no gauge \"" + c.gauge + "\" to click");
    }
    // A frame every 1/fps from time 0 while the flight lasts (a hair of
    // rounding is not another frame).
    frames_ = std::max(1, static_cast<int>(std::ceil(flight.duration * fps - 1e-9)));
    start_ = standin::now();
}

void FlightPlayer::tick() {
    const double t = ticks_ * update_seconds_;
    for (const FlightTrack& track : flight_.tracks) {
        const double v = track.at(t);
        if (track.column.integer) run_.set_integer(track.column.id, static_cast<std::int32_t>(v));
        else run_.set_number(track.column.id, v);
    }
    while (next_click_ < flight_.clicks.size() && flight_.clicks[next_click_].t <= t + 1e-9) {
        const FlightClick& c = flight_.clicks[next_click_++];
        run_.click(c.gauge, c.x, c.y);
    }
    run_.tick(update_seconds_);
    ++ticks_;
}

void FlightPlayer::advance_to_frame(int frame) {
    const double at = frame / fps_;
    while (ticks_ == 0 || ticks_ * update_seconds_ <= at + 1e-9) tick();
}

void FlightPlayer::finish() {
    while (ticks_ * update_seconds_ < seconds() - 1e-9) tick();
}

} // namespace panelhost
