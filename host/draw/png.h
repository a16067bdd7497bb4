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

// The same encoding written to the file `path` (RGB where the picture has no
// alpha); false when it cannot be written.
bool write_fast_png(cairo_surface_t* surface, const std::string& path);

} // namespace panelhost
