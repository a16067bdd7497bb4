// A scripted flight: each cycle eight `set` lines (names and aliases, as a
// flight's script writes them) and one `update`. Shared by the script
// benchmarks and the allocation test of script lines.
#pragma once

#include <string>

namespace benchsupport {

// The lines of `cycles` cycles, the values moving from cycle to cycle.
inline std::string scripted_flight(int cycles) {
    std::string text;
    for (int i = 0; i < cycles; ++i) {
        const std::string k = std::to_string(i % 50);
        const std::string k2 = (i % 50 < 10 ? "0" : "") + k;  // two digits
        text += "set airspeed 1" + k + ".5\n";
        text += "set altitude 3" + k + "0\n";
        text += "set heading 2" + k + ".25\n";
        text += "set vertical_speed_fpm -5" + k + "\n";
        text += "set bank -1" + k.substr(0, 1) + ".5\n";
        text += "set pitch 2." + k + "\n";
        text += "set radio_height_ft 15" + k2 + "\n";  // between callouts: no sound
        text += "set clock_second " + k + "\n";
        text += "update\n";
    }
    return text;
}

} // namespace benchsupport
