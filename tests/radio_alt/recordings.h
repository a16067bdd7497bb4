// The test recordings as the tests read them back: the sample bytes of a
// recording's "data" chunk, and the checksum the platform stand-in reports
// for a buffer holding them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testrecordings {

inline std::vector<unsigned char> samples(int number) {
    std::ifstream in(std::string(RECORDINGS_DIR) + "/" + std::to_string(number) + ".wav", std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto word = [&](std::size_t at) {
        return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 | std::uint32_t{file[at + 2]} << 16 |
               std::uint32_t{file[at + 3]} << 24;
    };
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = word(at + 4);
        if (std::string(file.begin() + at, file.begin() + at + 4) == "data")
            return {file.begin() + at + 8, file.begin() + at + 8 + size};
        at += 8 + size + (size & 1);
    }
    return {};
}

// FNV-1a, as the stand-in sums a buffer.
inline long checksum(const std::vector<unsigned char>& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
    return static_cast<long>(h);
}

} // namespace testrecordings
