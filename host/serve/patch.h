// A gauge's pictures as the live page gets them: the first one whole, then
// only what changed since the picture sent before, as a PNG of the smallest
// rectangle round the changed pixels. The page keeps each gauge's picture on
// a canvas and paints each patch over it, so it shows the same pixels as a
// whole picture would; a patch sets the pixels it covers to their new
// values (it does not add to them), so painting one twice does no harm.
//
//   whole    the picture; the canvas takes its size
//   changed  the rectangle at (x, y): the changed pixels with their new
//            values, every other pixel fully transparent (painted over the
//            canvas: the transparent ones leave it as it was). Used when
//            every changed pixel is opaque.
//   box      the rectangle at (x, y) as it now is: the page clears it
//            first (a changed pixel that is now transparent or partly so)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace panelhost {

struct PicturePatch {
    enum class Mode { whole, changed, box };
    Mode mode = Mode::whole;
    int x = 0, y = 0, width = 0, height = 0;
    std::string png;
};

const char* patch_mode_name(PicturePatch::Mode mode);

// One gauge's pictures as sent: the last, to compare the next with.
class PictureDiff {
public:
    // What turns the picture last sent into `surface` (ARGB32 or RGB24),
    // which becomes the last sent: the whole picture the first time or when
    // its size changed, none when no pixel changed.
    std::optional<PicturePatch> next(cairo_surface_t* surface);
    // The last picture sent, whole; empty PNG before the first.
    PicturePatch whole() const;
    bool empty() const { return last_.empty(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> last_;  // premultiplied ARGB words, rows without padding
    std::vector<std::uint32_t> patch_;
};

} // namespace panelhost
