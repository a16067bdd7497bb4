// Renders a gauge instance's drawing state to a PNG file, from the module's
// bitmaps (native bench only: drawing uses cairo).
//
// How the host composes elements, in draw order:
//  - the root is drawn opaque; in every later picture pure black (0, 0, 0) is
//    transparent;
//  - a needle turns about its pivot, placed on its position;
//  - a slider moves by (dx, dy); an icon shows image `bitmap + image`;
//  - a moving image shows through its mask (bitmap + 1) at the position: the
//    picture's first edge at place 0, its last edge at place 1;
//  - a sprite's picture lies at rest with its texture centre on the background
//    point of the same coordinates (the instrument's turning point: the
//    airspeed ring's (79, 79) is the dial's centre); it is scaled, moved by
//    (dx, dy) along its own axes and turned about that point, so the offset
//    turns with it; it shows through its mask, which stands at the element's
//    position;
//  - a mask lets its picture through where it is RGB (1, 1, 1); where a mask
//    has other colours than that and black, they are painted over the picture;
//  - a string's text is drawn centred in its box, in its text colour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/draw/bitmaps.h"
#include "host/core/host.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace panelhost {

struct RenderResult {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;                  // when not ok
    std::vector<int> missing_bitmaps;   // drawn without these
};

// Draws the instance's last state onto `cr`, in the gauge's own pixels with
// its background's top left corner at the origin (`width`, `height`: the
// background's size). The panel compositor places and scales it; on a panel
// the background's pure black is transparent too (`opaque_root` false), as
// the simulator lets the panel show round a round instrument.
RenderResult draw_instance(const Instance& instance, BitmapCache& bitmaps, cairo_t* cr, bool opaque_root = true);

// `zoom` (1 to 8) enlarges the picture by whole pixels, for a closer look.
RenderResult render_png(const Instance& instance, BitmapCache& bitmaps, const std::string& path, int zoom = 1);

class SurfaceSource;

// A rectangle of a gauge's picture, in its own pixels.
struct PictureBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Draws instances frame after frame (the panel, a flight's video) and keeps
// what it drew: every bitmap converted once, each instance's static layers
// (the root and the static images right after it) drawn once, and each
// instance's picture, drawn again only when its state changed since the last
// frame, and then only round the elements that changed (their places in the
// last frame and in this one, with everything drawn over them). The pictures are the same, pixel for pixel, as draw_instance's with
// the same `opaque_root` on a new surface: cairo RGB24 (black) with an opaque
// root, ARGB32 (transparent) without, as a panel draws its gauges. One
// renderer serves one module's instances (by instance id).
class GaugeRenderer {
public:
    // `lanes`: how many threads may draw at once (frame()).
    explicit GaugeRenderer(BitmapCache& bitmaps, bool opaque_root = true, int lanes = 1);
    ~GaugeRenderer();
    GaugeRenderer(const GaugeRenderer&) = delete;
    GaugeRenderer& operator=(const GaugeRenderer&) = delete;

    struct Frame {
        RenderResult result;
        // The picture at native size (RGB24 or ARGB32), owned by the renderer:
        // valid until the next frame of the instance or forget(). Null
        // unless result.ok.
        cairo_surface_t* surface = nullptr;
        bool redrawn = false;  // false: the state, so the picture, is the last frame's
        // Where redrawn: the part of the picture drawn anew, outside which it
        // is the last frame's (the whole picture when drawn from scratch).
        PictureBox changed;
    };

    // The instance's picture of its last state. Threads may draw different
    // instances at once, each in a lane of its own (0 to lanes - 1): a lane
    // has its own cairo surfaces of the bitmaps, which cairo does not share
    // safely between threads.
    const Frame& frame(const Instance& instance, int lane = 0);

    // The picture painted onto a caller's context with its top left corner
    // at (x, y) in the context's user space.
    RenderResult draw(const Instance& instance, cairo_t* cr, double x, double y);

    // The picture copied into a caller's buffer with its top left corner at
    // pixel (x, y), clipped to the buffer: `width` x `height` pixels, rows
    // `stride` bytes apart, each pixel a 32-bit word 0x00RRGGBB in the
    // machine's byte order (on x86 the bytes B, G, R, 0: what video encoders
    // call "bgr0"), as cairo's RGB24 holds it (ARGB32 without an opaque
    // root: the top byte is alpha, premultiplied). No scaling, no blending.
    RenderResult draw(const Instance& instance, std::uint32_t* pixels, int width, int height, int stride, int x,
                      int y);

    // Drops what is kept of an instance (when it is hidden).
    void forget(int instance_id);

private:
    struct Kept;
    Kept& kept(int instance_id);
    std::vector<std::unique_ptr<SurfaceSource>> surfaces_;  // by lane
    bool opaque_root_;
    std::mutex kept_mutex_;
    std::map<int, std::unique_ptr<Kept>> kept_;
};

} // namespace panelhost
