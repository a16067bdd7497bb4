/*
 * Composes one panel window into a single cairo image: the background bitmap or a flat grey first,
 * then the gauges in the run's order, each in its own box. The constructor settles the window's
 * size and creates the surfaces; draw() can then be called once per frame, and pixels(), stride()
 * and write_png() read what the last draw() left on the canvas. Gauge pictures pass through two
 * caches, a renderer per module and a scaled copy per placed gauge, so an unchanged gauge costs
 * one paint. Problems that still leave something to draw are added to notes_, while an oversized
 * window throws.
 */
#include "host/panel_render.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "host/render.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// The largest window the bench draws, in design units (pixels) per side.
constexpr int kMaxSide = 8192;
// Where no background bitmap is: a dark panel grey.
constexpr double kPanelGrey = 0.22;

// The caller owns the surface and must destroy it. Rows are found through cairo's stride, in
// bytes, because cairo may pad them. RGB24 ignores the top byte, so bitmap values go in unchanged
// and black stays opaque.
cairo_surface_t* surface_of(const Bitmap& b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) row[x] = b.at(x, y);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

// An empty result means refusal, with `error` set. Backslashes are refused because outside Windows
// they are ordinary characters: "..\x.bmp" would pass the part-by-part check below as one name.
std::string panel_file_path(const std::string& panel_path, const std::string& file, std::string& error) {
    const fs::path relative(file);
    if (file.empty() || relative.is_absolute() || relative.has_root_name() || file.find('\\') != std::string::npos) {
        error = "file=" + file + " is not a path relative to the panel's folder";
        return {};
    }
    // Whole parts are compared, so "a..b.bmp" passes, while "art/../x.bmp" is refused although it
    // would end up inside the folder.
    for (const fs::path& part : relative) {
        if (part == "..") {
            error = "file=" + file + " climbs out of the panel's folder";
            return {};
        }
    }
    // A bare "PANEL.CFG" has an empty parent path, replaced by "."; "panels/a.cfg" with "bg.bmp"
    // gives "panels/bg.bmp".
    const fs::path dir = fs::path(panel_path).parent_path();
    return ((dir.empty() ? fs::path(".") : dir) / relative).string();
}

std::optional<Bitmap> load_background(const std::string& panel_path, const PanelWindow& window, std::string& error) {
    const std::string path = panel_file_path(panel_path, window.file, error);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file is reported in the same words as one that does not open, and never reaches the
    // decoder.
    if (!in.is_open() || bytes.empty()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<Bitmap> b = decode_bitmap(bytes, error);
    if (!b) error = path + ": " + error;
    return b;
}

// A 0 in the result means that side is still unknown, and the constructor fills it in. A width
// alone takes its height from the bitmap's proportions: 640 with a 1024 x 768 bitmap gives 640 *
// 768 / 1024 = 480. The floor of 1 keeps a very flat bitmap from producing that 0.
std::pair<int, int> declared_window_size(const PanelWindow& window, const Bitmap* background) {
    if (window.size_w) {
        if (window.size_h) return {*window.size_w, *window.size_h};
        if (background != nullptr)
            return {*window.size_w,
                    std::max(1, static_cast<int>(double(*window.size_w) * background->height / background->width + 0.5))};
        return {*window.size_w, 0};
    }
    if (background != nullptr) return {background->width, background->height};
    return {0, 0};
}

PanelCanvas::PanelCanvas(PanelRun& run, const std::string& panel_path) : run_(run) {
    const PanelWindow& window = run.window();
    std::optional<Bitmap> background;
    if (!window.file.empty()) {
        std::string error;
        background = load_background(panel_path, window, error);
        // Not fatal: the window is then drawn on grey, and a size that is not declared comes from
        // the gauges.
        if (!background) notes_.push_back("background: " + error);
    }
    std::tie(width_, height_) = declared_window_size(window, background ? &*background : nullptr);
    if (width_ <= 0 || height_ <= 0) {
        // The box round all gauges.
        int right = 1, bottom = 1;
        // Measured from the window's origin: gauges of 100 x 50 at (10, 20) and 80 x 80 at (200,
        // 0) give 280 x 80. Without gauges it stays 1 x 1. A side already known is kept.
        for (const PlacedGauge& g : run.gauges()) {
            right = std::max(right, g.x + g.w);
            bottom = std::max(bottom, g.y + g.h);
        }
        if (width_ <= 0) width_ = right;
        if (height_ <= 0) height_ = bottom;
    }
    // Checked before any surface exists, because a constructor that throws does not run the
    // destructor that frees them.
    if (width_ > kMaxSide || height_ > kMaxSide)
        throw PanelError("the window is " + std::to_string(width_) + " x " + std::to_string(height_) +
                         " design units; the bench draws at most " + std::to_string(kMaxSide) + " a side");
    canvas_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (background) background_ = surface_of(*background);
}

// scaled.from is not destroyed here: it is the renderer's frame surface, remembered for
// comparison.
PanelCanvas::~PanelCanvas() {
    for (auto& [gauge, scaled] : scaled_) cairo_surface_destroy(scaled.surface);
    if (background_ != nullptr) cairo_surface_destroy(background_);
    cairo_surface_destroy(canvas_);
}

void PanelCanvas::draw() {
    cairo_t* cr = cairo_create(canvas_);
    if (background_ != nullptr) {
        cairo_save(cr);
        // Each side is scaled on its own, so the bitmap fills the window even when their
        // proportions differ.
        cairo_scale(cr, double(width_) / cairo_image_surface_get_width(background_),
                    double(height_) / cairo_image_surface_get_height(background_));
        cairo_set_source_surface(cr, background_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        cairo_set_source_rgb(cr, kPanelGrey, kPanelGrey, kPanelGrey);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    for (const PlacedGauge& g : run_.gauges()) {
        if (g.instance == nullptr || !g.instance->updated) {
            draw_box(g);
            continue;
        }
        // The gauge at its own size, kept by its module's renderer between frames.
        std::unique_ptr<GaugeRenderer>& renderer = renderers_[g.module];
        // Made when the module's first gauge is drawn, then shared by its other gauges in this
        // window.
        if (!renderer) renderer = std::make_unique<GaugeRenderer>(*g.module->bitmaps, false);
        const GaugeRenderer::Frame& f = renderer->frame(*g.instance);
        for (int id : f.result.missing_bitmaps) {
            // An id is noted the first time it is met; otherwise redrawing would repeat the note
            // at every frame.
            if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) continue;
            reported_.push_back(id);
            notes_.push_back(g.config->key + ": drawn without bitmap " + std::to_string(id));
        }
        if (!f.result.ok || f.surface == nullptr) {
            notes_.push_back(g.config->key + ": cannot draw " + g.label + ": " + f.result.error);
            draw_box(g);
            continue;
        }
        if (g.w > kMaxSide || g.h > kMaxSide) {
            // Larger than any window: scaled straight onto the canvas, not kept.
            cr = cairo_create(canvas_);
            cairo_translate(cr, g.x, g.y);
            cairo_scale(cr, double(g.w) / f.result.width, double(g.h) / f.result.height);
            cairo_set_source_surface(cr, f.surface, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            continue;
        }
        // Scaled into its box once for every picture the renderer draws anew.
        Scaled& scaled = scaled_[&g];
        // Entries are keyed by the PlacedGauge's address, so the run's gauge list must not move
        // while this canvas is in use. `redrawn` catches new content in the same surface, and the
        // comparison with `from` catches a different surface.
        if (scaled.surface == nullptr || f.redrawn || scaled.from != f.surface) {
            if (scaled.surface == nullptr) scaled.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.w, g.h);
            cairo_t* sc = cairo_create(scaled.surface);
            // SOURCE replaces the old pixels, alpha included. With the default operator the
            // previous picture would remain wherever the new one is transparent.
            cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
            cairo_scale(sc, double(g.w) / f.result.width, double(g.h) / f.result.height);
            cairo_set_source_surface(sc, f.surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(sc), CAIRO_FILTER_GOOD);
            cairo_paint(sc);
            cairo_destroy(sc);
            scaled.from = f.surface;
        }
        cr = cairo_create(canvas_);
        cairo_set_source_surface(cr, scaled.surface, g.x, g.y);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Pending drawing must reach the image's memory before pixels() is read.
    cairo_surface_flush(canvas_);
}

// The half-unit shift puts the one-unit line on whole pixels: for x = 10 and w = 100 the path runs
// from 10.5 to 109.5 and the line covers columns 10 and 109.
void PanelCanvas::draw_box(const PlacedGauge& g) {
    cairo_t* cr = cairo_create(canvas_);
    cairo_rectangle(cr, g.x + 0.5, g.y + 0.5, g.w - 1, g.h - 1);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, g.x + 2, g.y + 2, g.w - 4, g.h - 4);
    cairo_clip(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The module's name over the gauge's, each centred, small enough to fit.
    const std::string lines[] = {g.config->module + "!", g.config->gauge};
    for (int i = 0; i < 2; ++i) {
        cairo_text_extents_t ext;
        // An eighth of the box's height, within limits: 80 gives 10, 200 gives 14.
        double size = std::clamp(g.h / 8.0, 6.0, 14.0);
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, lines[i].c_str(), &ext);
        // Shrinks in proportion: a name 200 wide at size 10 in a box 106 wide gets 10 * 100 / 200
        // = 5. Below size 4 it stops shrinking and the clip cuts it. The extents are measured
        // again because the centring uses them.
        if (ext.width > g.w - 6 && ext.width > 0) {
            size = std::max(4.0, size * (g.w - 6) / ext.width);
            cairo_set_font_size(cr, size);
            cairo_text_extents(cr, lines[i].c_str(), &ext);
        }
        cairo_move_to(cr, g.x + (g.w - ext.width) / 2 - ext.x_bearing,
                      g.y + g.h / 2.0 + (i == 0 ? -2 : ext.height + 2));
        cairo_show_text(cr, lines[i].c_str());
    }
    cairo_destroy(cr);
}

// Points into the canvas's own memory, so it must not be used after this object is gone. Rows lie
// stride() bytes apart.
const unsigned char* PanelCanvas::pixels() const { return cairo_image_surface_get_data(canvas_); }

int PanelCanvas::stride() const { return cairo_image_surface_get_stride(canvas_); }

bool PanelCanvas::write_png(const std::string& path, std::string& error) const {
    if (cairo_surface_write_to_png(canvas_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace panelhost
