// Voice callouts of "Radio_Alt": its gauge callback. When the aircraft
// descends through one of twelve heights (2,500 ft down to 10 ft), or through
// the DH index's height, fast enough, the matching recording of the module
// plays. Callouts are on only when the parameter text holds the key "s" with
// the value 1, and silent while the radio altimeter is off or while host
// variable 755 reads below 20.
//
// Host contract: code 2 (install; the extra word is the module whose "WAVE"
// resources hold the recordings) sets up sound; code 14 (connection to the
// panel window) takes the first radio altitude; code 6 runs before every
// update; code 12 (kill) releases the sound objects. All state is module-wide,
// shared by every instance. An update allocates nothing.
//
// Example: descending at 1,000 ft/min, one update (1/18 s) moves about 0.3 m.
// In the update whose previous altitude is at or above 152.4 m (500 ft) and
// whose current one is at or below it, the 500-ft callout (sound 80) starts,
// unless it still plays.
#include <cstdlib>
#include <iterator>

#include "gauges/radio_altimeter/radio_altimeter.h"
#include "module/module_frame.h"
#include "module/parameters.h"
#include "sound/sound.h"

namespace vandor {

using namespace gauge;

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    callouts_var_vertical_speed = 65, // vertical speed, 1/256 metre per second
    callouts_var_height = 614,        // radio altitude, metres
    callouts_var_dh = 615,            // decision height on the DH index, metres
    callouts_var_gate = 755,          // callouts only while this reads 20 or more
};

namespace {

// One callout: due when the radio altitude reaches the threshold from above
// while descending at least at the minimum rate.
struct CalloutEntry {
    double threshold;             // metres
    double minimum_descent_rate;  // feet per minute
    SoundBuffer buffer;           // null until loaded
    std::uint16_t sound;          // "WAVE" resource of the recording
    std::int32_t volume;          // hundredths of a decibel, set once after loading
};

// Loaded and tested in this order.
CalloutEntry callout_table[] = {
    {.threshold = 2500 / radio_alt_feet_per_metre, .minimum_descent_rate = 100, .buffer = nullptr, .sound = 60, .volume = -500},
    {.threshold = 1000 / radio_alt_feet_per_metre, .minimum_descent_rate = 100, .buffer = nullptr, .sound = 70, .volume = -500},
    {.threshold = 500 / radio_alt_feet_per_metre, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 80, .volume = -500},
    {.threshold = 400 / radio_alt_feet_per_metre, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 90, .volume = -500},
    {.threshold = 300 / radio_alt_feet_per_metre, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 100, .volume = -500},
    {.threshold = 200 / radio_alt_feet_per_metre, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 110, .volume = -500},
    {.threshold = 100 / radio_alt_feet_per_metre, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 120, .volume = -500},
    {.threshold = 50 / radio_alt_feet_per_metre, .minimum_descent_rate = 10, .buffer = nullptr, .sound = 130, .volume = -500},
    {.threshold = 40 / radio_alt_feet_per_metre, .minimum_descent_rate = 10, .buffer = nullptr, .sound = 140, .volume = -500},
    {.threshold = 30 / radio_alt_feet_per_metre, .minimum_descent_rate = 10, .buffer = nullptr, .sound = 150, .volume = -500},
    {.threshold = 20 / radio_alt_feet_per_metre, .minimum_descent_rate = 10, .buffer = nullptr, .sound = 160, .volume = -500},
    {.threshold = 10 / radio_alt_feet_per_metre, .minimum_descent_rate = 10, .buffer = nullptr, .sound = 170, .volume = -500},
};

// The DH callout: its threshold follows the DH index (variable 615, metres)
// at every update; tested before the table.
CalloutEntry dh_callout = {.threshold = 0.0, .minimum_descent_rate = 50, .buffer = nullptr, .sound = 180, .volume = -500};

std::int32_t sound_enabled = 0;          // from the parameter text, at install
ModuleHandle resource_module = nullptr;  // whose "WAVE" resources are loaded
WindowHandle host_window = nullptr;
SoundDevice sound_device = nullptr;
double previous_radio_altitude = 0;      // metres, the previous reading
double smoothed_vertical_speed = 0;      // feet per minute, climbing positive; never reset

// Kept between lookups: between two updates the radio altitude's record still
// holds the previous reading.
VarRecord radio_altitude_var = {.id = callouts_var_height};
VarRecord dh_index_var = {.id = callouts_var_dh};
VarRecord vertical_speed_var = {.id = callouts_var_vertical_speed};

constexpr std::int32_t callouts_min_variable_755 = 20;

int sound_enabled_by_parameter(const GaugeHeader* header) {
    if (header == nullptr || header->parameters == nullptr || header->parameters[0] == '\0') return 0;
    const char* key = find_parameter(header->parameters, "s");
    if (key == nullptr) return 0;
    // Decimal, as the standard conversion reads it: blanks, a sign, digits.
    return std::strtol(key + 1, nullptr, 10) == 1 ? 1 : 0;
}

int load_callout_sound(CalloutEntry& entry) {
    if (load_wave_resource(&sound_device, &entry.buffer, entry.sound, resource_module) == 0) return 0;
    set_sound_volume(&entry.buffer, entry.volume);
    return 1;
}

// Starts the entry's recording when it is due and not already playing.
int callout_due(CalloutEntry& entry, double previous, double current, double smoothed) {
    if (!(current <= entry.threshold)) return 0;                  // at or below the threshold now
    if (entry.threshold > previous) return 0;                     // and at or above it before
    if (!(smoothed <= -entry.minimum_descent_rate)) return 0;     // descending fast enough
    if (sound_buffer_playing(&entry.buffer) == 1) return 0;
    play_sound_buffer(&entry.buffer, 0);                          // once, from its position
    return 1;
}

void release_callout_sounds() {
    for (CalloutEntry& entry : callout_table) release_sound_object(&entry.buffer);
    release_sound_object(&dh_callout.buffer);
    release_sound_object(&sound_device);
}

void install_callouts(const GaugeHeader* header, HostWord extra) {
    sound_enabled = sound_enabled_by_parameter(header);
    if (!sound_enabled) return;
    resource_module = reinterpret_cast<ModuleHandle>(extra);
    host_window = find_host_window();
    // A second instance installs over the first one's objects: release them
    // rather than lose them (after a failure this releases nothing).
    release_callout_sounds();
    if (!create_sound_device(host_window, &sound_device)) return;
    if (!load_callout_sound(dh_callout)) return;
    for (CalloutEntry& entry : callout_table)
        if (!load_callout_sound(entry)) return;
}

void update_callouts() {
    previous_radio_altitude = radio_altitude_var.value.number;
    panel().lookup_var(&radio_altitude_var);
    panel().lookup_var(&dh_index_var);
    panel().lookup_var(&vertical_speed_var);
    dh_callout.threshold = dh_index_var.value.number;

    // To feet per minute (1/256 m/s, feet per metre, seconds per minute), then
    // a tenth of the way from the smoothed value to the new reading. The
    // factor is 1 - 0.9 as a double; products are taken left to right.
    const double v = vertical_speed_var.value.number;
    smoothed_vertical_speed = v * 0.00390625 * 3.28084 * 60.0 * 0.09999999999999998 + smoothed_vertical_speed * 0.9;

    // The readings above follow the aircraft whatever the power and the parameter.
    if (!radio_alt_power || !sound_enabled) return;
    VarRecord var_755 = {.id = callouts_var_gate};
    panel().lookup_var(&var_755);
    if (!(var_755.value.number >= callouts_min_variable_755)) return;

    // At most one callout starts per update; the DH callout goes first.
    const double current = radio_altitude_var.value.number;
    if (callout_due(dh_callout, previous_radio_altitude, current, smoothed_vertical_speed)) return;
    for (CalloutEntry& entry : callout_table)
        if (callout_due(entry, previous_radio_altitude, current, smoothed_vertical_speed)) return;
}

} // namespace

void GAUGE_CALL radio_alt_gauge_cb(GaugeHeader* header, std::int32_t code, HostWord extra) {
    switch (code) {
    case kServiceInstall: install_callouts(header, extra); break;
    case kServiceConnected:
        panel().lookup_var(&radio_altitude_var);
        previous_radio_altitude = radio_altitude_var.value.number;
        break;
    case kServiceUpdate: update_callouts(); break;
    case kServiceKill: release_callout_sounds(); break;
    default: break;
    }
}

} // namespace vandor
