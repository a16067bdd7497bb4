// The names of the sounds the modules play, as a person hears them: "500 ft"
// for the radio altimeter's 500-ft callout (WAVE resource 80), "minimums" for
// the decision height's. They come from the module's one list of resources
// (resources/vandor_gauges.resources, the fourth word of each WAVE line),
// turned into a table when the bench is built.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace panelhost {

struct SoundName {
    int sound;              // the WAVE resource
    std::string_view name;
};

// Every named sound, in the list's order.
std::span<const SoundName> sound_names();

// The name of WAVE resource `sound`; "sound N" for one the list does not name.
std::string sound_name(int sound);

} // namespace panelhost
