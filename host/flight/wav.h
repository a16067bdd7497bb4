// A RIFF WAVE file of 16-bit signed mono PCM: the flight's sound track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panelhost {

// False with `error` set when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, std::string& error);

} // namespace panelhost
