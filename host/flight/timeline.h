// What was heard during a flight, by name and time: the timeline that
// `panelhost fly` prints ("500 ft at 140.0 s") and writes as CSV, and the
// key events that the gauges sent, with their times.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "platform/standin_mixer.h"

namespace panelhost {

// One sound heard: a stretch of play of one of the modules' buffers.
struct HeardSound {
    double t = 0;          // seconds into the flight: the update that started it
    int sound = 0;         // the WAVE resource
    std::string name;      // sound_name(sound)
    double seconds = 0;    // how long it was heard: to its end, its stop or the flight's end
    std::optional<double> radio_height_ft;  // the flight's radio height then, where it has one
};

// The voices the stand-in played from sound-clock time `start` (the
// flight's time 0) to `end`, in the order they started.
std::vector<HeardSound> heard_sounds(std::span<const standin::PlayedVoice> voices, double start, double end,
                                     const Flight& flight);

// One line a sound, "500 ft at 140.0 s"; "nothing was heard" for none.
std::string timeline_text(std::span<const HeardSound> heard);

// The CSV of the timeline: a header
//   time_s,callout,sound,heard_s,radio_height_ft
// then one row a sound: its start (seconds into the flight, 3 decimals), its
// name, its WAVE resource, how long it was heard (seconds, 3 decimals) and
// the flight's radio height then (feet, 1 decimal; empty when the flight has
// no radio height).
std::string timeline_csv(std::span<const HeardSound> heard);

// A key event that a gauge sent, at the time of its update.
struct TimedKeyEvent {
    double t = 0;
    std::uint32_t event = 0;
    std::int32_t value = 0;
};

// The catalogue's name of a key event, else its id in hex ("0x10220").
std::string key_event_label(std::uint32_t event);

} // namespace panelhost
