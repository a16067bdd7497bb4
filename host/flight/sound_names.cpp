/*
 * Finds a sound's name by number in a table fixed at compile time; the first match wins, and an
 * unlisted number 7 gives "sound 7".
 */
#include "host/flight/sound_names.h"

namespace panelhost {
namespace {

// Generated from resources/vandor_gauges.resources (host/CMakeLists.txt).
constexpr SoundName kSoundNames[] = {
#include "vandor_gauges_sound_names.inc"
};

} // namespace

std::span<const SoundName> sound_names() { return kSoundNames; }

std::string sound_name(int sound) {
    for (const SoundName& s : kSoundNames)
        if (s.sound == sound) return std::string(s.name);
    return "sound " + std::to_string(sound);
}

} // namespace panelhost
