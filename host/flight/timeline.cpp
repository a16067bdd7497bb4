#include "host/flight/timeline.h"

#include <algorithm>
#include <cstdio>

#include "host/core/catalogue.h"
#include "host/flight/sound_names.h"

namespace panelhost {
namespace {

constexpr std::int32_t kRadioHeight = 614;  // metres

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A CSV cell: quoted when it holds a comma, a quote or a line end.
std::string csv_cell(const std::string& text) {
    // Quotes inside are doubled: a cell of 5" gun comes out as "5"" gun".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace

std::vector<HeardSound> heard_sounds(std::span<const standin::PlayedVoice> voices, double start, double end,
                                     const Flight& flight) {
    // Stays null when the flight has no such track, and then the height of every sound stays
    // empty.
    const FlightTrack* height = nullptr;
    for (const FlightTrack& track : flight.tracks)
        if (track.column.id == kRadioHeight) height = &track;
    const VariableInfo* height_info = find_variable_id(kRadioHeight);
    std::vector<HeardSound> out;
    for (const standin::PlayedVoice& v : voices) {
        if (v.start >= end) continue;
        HeardSound h;
        h.t = v.start - start;
        h.sound = v.sound;
        h.name = sound_name(v.sound);
        // With start 10 and end 100, a voice from 95 to 103 gets t 85 and 5 seconds.
        h.seconds = std::min(v.end, end) - v.start;
        if (height != nullptr && height_info != nullptr) h.radio_height_ft = from_host(*height_info, height->at(h.t));
        out.push_back(std::move(h));
    }
    // Stable, so sounds that start at the same time keep the order of the voices.
    std::stable_sort(out.begin(), out.end(), [](const HeardSound& a, const HeardSound& b) { return a.t < b.t; });
    return out;
}

std::string timeline_text(std::span<const HeardSound> heard) {
    if (heard.empty()) return "nothing was heard\n";
    std::string out;
    for (const HeardSound& h : heard) out += h.name + " at " + fixed(h.t, 1) + " s\n";
    return out;
}

std::string timeline_csv(std::span<const HeardSound> heard) {
    std::string out = "time_s,callout,sound,heard_s,radio_height_ft\n";
    for (const HeardSound& h : heard)
        out += fixed(h.t, 3) + "," + csv_cell(h.name) + "," + std::to_string(h.sound) + "," + fixed(h.seconds, 3) + "," +
               (h.radio_height_ft ? fixed(*h.radio_height_ft, 1) : std::string()) + "\n";
    return out;
}

std::string key_event_label(std::uint32_t event) {
    if (const KeyEventInfo* info = find_key_event(event)) return std::string(info->name);
    // Room enough: "0x", at most 8 digits and the final null take 11.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", event);
    return text;
}

} // namespace panelhost
