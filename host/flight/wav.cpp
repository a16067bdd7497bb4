/*
 * Writes samples as a 44-byte header and the PCM data, both built in memory first. The helpers put
 * out the low byte first by shifting, so the file is the same whatever the machine's byte order.
 * The size is checked before the file is opened, so a refused sound leaves an existing file
 * untouched.
 */
#include "host/flight/wav.h"

#include <fstream>

namespace panelhost {
namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, std::string& error) {
    const std::uint64_t data_bytes = samples.size() * 2;
    if (data_bytes > 0xFFFFFFF0u || rate <= 0) {
        error = "cannot write " + path + ": the sound is too long for a WAVE file";
        return false;
    }
    std::string head;
    head += "RIFF";
    // Counts what follows this field: three samples are 6 data bytes, so 42 here in a file of 50.
    put32(head, static_cast<std::uint32_t>(36 + data_bytes));
    head += "WAVEfmt ";
    put32(head, 16);
    put16(head, 1);                                    // PCM
    put16(head, 1);                                    // mono
    put32(head, static_cast<std::uint32_t>(rate));
    put32(head, static_cast<std::uint32_t>(rate) * 2); // bytes per second
    put16(head, 2);                                    // block alignment
    put16(head, 16);                                   // bits per sample
    head += "data";
    put32(head, static_cast<std::uint32_t>(data_bytes));
    std::string body;
    body.reserve(data_bytes);
    for (std::int16_t s : samples) put16(body, static_cast<std::uint16_t>(s));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head << body;
    // Closing flushes the buffer, so the test below also catches a write that fails this late.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace panelhost
