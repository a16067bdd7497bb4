// Plays a flight on a running panel: host ticks every update time (1/18 s by
// default, the simulator's rate), each setting every variable of the flight
// to its value at the tick's time and performing the clicks that are due,
// then updating every gauge; frames at their own rate, each showing the
// panel after the last tick at or before its time.
//
// The flight's time 0 is the sound clock's time when the player starts: the
// sound track of the flight is the stand-in's mix from there.
#pragma once

#include <span>
#include <vector>

#include "host/core/variables.h"
#include "host/flight/flight.h"
#include "host/flight/timeline.h"
#include "host/panel/run.h"

namespace panelhost {

// Every track's value at time `t` into `values`, as the host delivers it:
// integer columns (stepped) as 32-bit integers, the others as doubles.
void sample_flight(const Flight& flight, double t, VariableStore& values);

// The flight's clicks as a host makes them: each once, in time order, when
// the host's time reaches it.
class ClickSchedule {
public:
    explicit ClickSchedule(const Flight& flight) : clicks_(flight.clicks) {}
    // The clicks due by time `t` that were not due before.
    std::span<const FlightClick> due(double t);
    // From time `t` on: clicks before it are passed over, those at it and
    // after are due again (a seek, or a replay from 0).
    void restart_at(double t);

private:
    const std::vector<FlightClick>& clicks_;
    std::size_t next_ = 0;
};

class FlightPlayer {
public:
    // Throws FlightError for a click on a gauge that the panel does not show.
    FlightPlayer(const Flight& flight, PanelRun& run, double fps, double update_seconds = 1.0 / 18);

    // Frames: one for every 1/fps of the flight, the last one within it.
    int frame_count() const { return frames_; }
    double fps() const { return fps_; }
    // The length of the video: frame_count / fps.
    double seconds() const { return frames_ / fps_; }
    // The sound clock's time at the flight's time 0.
    double start_time() const { return start_; }
    int ticks() const { return ticks_; }
    double update_seconds() const { return update_seconds_; }
    // The key events the gauges sent, with the time of the update in which
    // they came; only where the run keeps them (RunOptions::keep_events).
    const std::vector<TimedKeyEvent>& key_events() const { return events_; }

    // Runs the ticks up to frame `frame`'s time (frames in increasing order).
    void advance_to_frame(int frame);
    // Runs the ticks to the end of the video (sounds started play until then).
    void finish();

private:
    void tick();

    const Flight& flight_;
    PanelRun& run_;
    double fps_;
    double update_seconds_;
    int frames_ = 1;
    double start_ = 0;
    int ticks_ = 0;
    ClickSchedule clicks_;
    std::vector<TimedKeyEvent> events_;
};

} // namespace panelhost
