// PNG files of the live panel's frames, made for speed: the page decodes a
// frame of every moving gauge at every tick, and a frame is sent once. zlib's
// fastest level gives files a little larger than cairo's writer at a small
// part of its time.
#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace panelhost {

// An ARGB32 or RGB24 image surface as PNG bytes (RGBA); empty on failure.
std::string fast_png(cairo_surface_t* surface);

// The picture as a PNG file at `path` (RGB where it has no alpha), made
// faster still: unfiltered rows in one stream of libdeflate's fastest level
// (zlib's in the Windows bench), the same pixels; false when it cannot be
// written.
bool write_fast_png(cairo_surface_t* surface, const std::string& path);

} // namespace panelhost
