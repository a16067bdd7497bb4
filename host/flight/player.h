// Plays a flight on a running panel: host ticks every update time (1/18 s by
// default, the simulator's rate), each setting every variable of the flight
// to its value at the tick's time and performing the clicks that are due,
// then updating every gauge; frames at their own rate, each showing the
// panel after the last tick at or before its time.
//
// The flight's time 0 is the sound clock's time when the player starts: the
// sound track of the flight is the stand-in's mix from there.
#pragma once

#include "host/flight/flight.h"
#include "host/panel/run.h"

namespace panelhost {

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
    std::size_t next_click_ = 0;
};

} // namespace panelhost
