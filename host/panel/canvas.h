// Composes one window of a running panel: the window's background bitmap
// stretched over its design size, then every gauge in panel order, each drawn
// by the gauge renderer at its own size and scaled into its box. One design
// unit is one pixel of the picture.
//
// The window is kept between frames: a frame draws again only the boxes of
// the gauges whose picture changed (the background under them, then every
// gauge that reaches into them, in panel order), so that it is the same,
// pixel for pixel, as the window composed whole.
//
// The window's size: size_mm (a missing height keeps the background's
// aspect); without it the background bitmap's size; without either, the box
// round all gauges. Where no background is (none given, or one that cannot be
// read, with a note) the window is its background_color, else panel grey.
// A gauge of width or height 0 is not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/panel/run.h"
#include "host/draw/render.h"

typedef struct _cairo_surface cairo_surface_t;

namespace panelhost {

// The background's path for `file` of a window, as the simulator finds it:
// from the panel's folder, `\` or `/` between folders, `..` climbing as
// written, and each name matched without regard to case where the exact one
// is not there (Windows file names are case-blind). Empty (with `error` set)
// for an absolute path or a drive.
std::string panel_file_path(const std::string& panel_path, const std::string& file, std::string& error);

// The largest background bitmap file the bench reads.
constexpr std::uintmax_t kMaxBitmapFileBytes = 64u << 20;

// The window's background bitmap (file=), or none with `error` set; only a
// regular file of at most kMaxBitmapFileBytes is read.
std::optional<Bitmap> load_background(const std::string& panel_path, const PanelWindow& window, std::string& error);

// The window's size that the file gives (size_mm, or the background's size);
// 0 where it gives none.
std::pair<int, int> declared_window_size(const PanelWindow& window, const Bitmap* background);

// The largest window the bench draws, in design units (pixels) a side.
constexpr int kMaxWindowSide = 8192;

// A window the bench cannot draw, at the line that makes it so.
struct PanelLineError : PanelError {
    PanelLineError(int line, const std::string& message) : PanelError(message), line(line) {}
    int line;
};

class PanelCanvas {
public:
    // After the run's first tick (the gauges' sizes are known then). With
    // `lanes` above 1 the gauges of a frame are drawn side by side by that
    // many threads (this one among them); the pictures are the same.
    PanelCanvas(PanelRun& run, const std::string& panel_path, int lanes = 1);
    ~PanelCanvas();
    PanelCanvas(const PanelCanvas&) = delete;
    PanelCanvas& operator=(const PanelCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the gauges' last state.
    void draw();

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The parts of the picture the last draw() changed, inside the window
    // (the whole window the first time); they may overlap.
    const std::vector<Rect>& changed() const { return changed_; }
    // The picture: rows of 32-bit pixels 0x00RRGGBB in native byte order.
    const unsigned char* pixels() const;
    int stride() const;
    // False with `error` set when the file cannot be written.
    bool write_png(const std::string& path, std::string& error) const;

    // Notes for the user since the last take (missing background, bitmaps).
    std::vector<std::string> take_notes() { return std::exchange(notes_, {}); }

private:
    // What a gauge shows on the window.
    struct Shown {
        enum class Kind { nothing, box, picture, stretched } kind = Kind::nothing;
        cairo_surface_t* picture = nullptr;  // picture: at its box's size; stretched: the renderer's
        Rect box;
        Rect changed;  // where redrawn: the part of the box that changed since the last frame
    };
    // A gauge's part of a frame: what it shows and what to tell of it.
    struct Drawn {
        Shown now;
        bool redrawn = false;
        std::vector<int> missing;  // bitmaps drawn without
        std::string failure;       // why it could not be drawn
    };
    class Lanes;
    Shown shown(std::size_t index, int lane, Drawn& drawn);
    void compose(const Rect& r);
    void paint_background(cairo_surface_t* target) const;
    void paint(cairo_t* cr, const PlacedGauge& g, const Shown& s);
    void draw_box(cairo_t* cr, const PlacedGauge& g);

    PanelRun& run_;
    int width_ = 0, height_ = 0;
    cairo_surface_t* canvas_ = nullptr;
    cairo_surface_t* backdrop_ = nullptr;  // the window without gauges, from the second frame on
    std::optional<Bitmap> background_;      // the window's picture, until the backdrop is made
    bool canvas_is_background_ = false;    // nothing composed over the background yet
    std::vector<std::string> notes_;
    std::vector<int> reported_;  // missing bitmap ids already noted
    std::map<const PanelModule*, std::unique_ptr<GaugeRenderer>> renderers_;  // one a module
    struct Scaled {
        cairo_surface_t* surface = nullptr;  // the gauge's picture at its size on the panel
        cairo_surface_t* from = nullptr;     // the renderer's picture it was made from
    };
    std::vector<Scaled> scaled_;  // by the gauge's place in the panel
    std::vector<Shown> shown_;    // the last frame's, likewise
    std::vector<Drawn> drawn_now_;  // this frame's, likewise
    int lanes_ = 1;
    std::unique_ptr<Lanes> workers_;
    bool drawn_ = false;
    std::vector<Rect> changed_;
};

} // namespace panelhost
