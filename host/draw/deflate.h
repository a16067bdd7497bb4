// A zlib stream (deflate, RFC 1950 and 1951) made for speed over size, for
// the panel's PNG files: one pass of greedy LZ77 matching with a hash of the
// last place each 4-byte sequence was seen (no chains, no lazy matching), and
// Huffman codes made from each block's own counts. On a panel picture it is
// more than twice as fast as zlib's fastest level, its output a little larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace panelhost {

// `size` bytes of `data` as a zlib stream, appended to `out`.
void append_fast_zlib(const unsigned char* data, std::size_t size, std::string& out);

// The CRC-32 of PNG chunks (zlib's): `crc` carried on over `size` bytes.
std::uint32_t crc32_of(std::uint32_t crc, const unsigned char* data, std::size_t size);

} // namespace panelhost
