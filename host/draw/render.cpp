#include "host/draw/render.h"

#include "host/draw/cairo_handles.h"
#include "host/draw/fonts.h"
#include "host/draw/turn.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace panelhost {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Size = std::pair<int, int>;  // width, height

} // namespace

// A sprite drawn into a layer of its mask's size: the layer and what it
// was drawn from.
struct SpriteLayer {
    Surface layer;
    cairo_matrix_t m{};
    cairo_surface_t* window = nullptr;
    cairo_surface_t* paint = nullptr;
};

// Cairo surfaces over the bitmap cache's converted pixels (no copy), each
// made once while the source lives.
class SurfaceSource {
public:
    explicit SurfaceSource(BitmapCache& bitmaps) : bitmaps_(bitmaps) {}

    BitmapCache& bitmaps() { return bitmaps_; }
    TurnedPictures& turned() { return turned_; }
    SpriteLayer& sprite_layer(cairo_surface_t* picture) { return sprite_layers_[picture]; }

    // Null when the module lacks the bitmap.
    cairo_surface_t* get(int id, BitmapLayer layer) {
        const LayerPixels* pixels = bitmaps_.layer(id, layer);
        if (pixels == nullptr) return nullptr;
        Surface& s = surfaces_[pixels];
        if (!s) {
            auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels->words.data()));
            s.reset(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixels->width, pixels->height,
                                                        pixels->width * 4));
        }
        return s.get();
    }

private:
    BitmapCache& bitmaps_;
    std::map<const LayerPixels*, Surface> surfaces_;
    TurnedPictures turned_;  // over surfaces_'s pictures
    std::map<cairo_surface_t*, SpriteLayer> sprite_layers_;  // by the sprite's picture
};

namespace {

// A needle's picture to the gauge's pixels: turned about its pivot, the
// pivot on the needle's position.
cairo_matrix_t needle_matrix(const ElementState& e) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, e.position.x, e.position.y);
    cairo_matrix_rotate(&m, e.rotation * kPi / 180.0);
    cairo_matrix_translate(&m, -e.pivot.x, -e.pivot.y);
    return m;
}

// A sprite's picture to its mask's pixels (see draw_masked).
cairo_matrix_t sprite_matrix(const ElementState& e) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, e.pivot.x - e.position.x, e.pivot.y - e.position.y);
    cairo_matrix_rotate(&m, e.rotation * kPi / 180.0);
    cairo_matrix_translate(&m, e.dx, e.dy);
    cairo_matrix_scale(&m, e.texture_scale_x, e.texture_scale_y);
    cairo_matrix_translate(&m, -e.pivot.x, -e.pivot.y);
    return m;
}

class Renderer {
public:
    Renderer(SurfaceSource& surfaces, RenderResult& result) : surfaces_(surfaces), result_(result) {}

    cairo_surface_t* surface(int id, BitmapLayer layer) {
        cairo_surface_t* s = surfaces_.get(id, layer);
        if (s == nullptr) result_.missing_bitmaps.push_back(id);
        return s;
    }

    void draw(cairo_t* cr, const ElementState& e, bool root) {
        if (!e.drawn) return;
        switch (e.kind) {
        case gauge::kStaticImage: paint_at(cr, e.bitmap, e.position.x, e.position.y, root); break;
        case gauge::kSlider: paint_at(cr, e.bitmap, e.position.x + e.dx, e.position.y + e.dy, false); break;
        case gauge::kIcon: paint_at(cr, e.bitmap + e.image.value_or(0), e.position.x, e.position.y, false); break;
        case gauge::kNeedle: {
            cairo_surface_t* s = surface(e.bitmap, BitmapLayer::picture);
            if (s == nullptr) return;
            if (surfaces_.turned().paint(cr, s, needle_matrix(e))) break;
            cairo_save(cr);
            cairo_translate(cr, e.position.x, e.position.y);
            cairo_rotate(cr, e.rotation * kPi / 180.0);
            cairo_translate(cr, -e.pivot.x, -e.pivot.y);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            break;
        }
        case gauge::kMovingImage:
        case gauge::kSprite: draw_masked(cr, e); break;
        case gauge::kString: draw_text(cr, e); break;
        }
    }

private:
    void paint_at(cairo_t* cr, int id, double x, double y, bool opaque) {
        cairo_surface_t* s = surface(id, opaque ? BitmapLayer::opaque : BitmapLayer::picture);
        if (s == nullptr) return;
        cairo_set_source_surface(cr, s, x, y);
        cairo_paint(cr);
    }

    void draw_masked(cairo_t* cr, const ElementState& e) {
        cairo_surface_t* p = surface(e.bitmap, BitmapLayer::picture);
        cairo_surface_t* window = surface(e.bitmap + 1, BitmapLayer::mask_window);
        cairo_surface_t* paint = p != nullptr && window != nullptr ? surfaces_.get(e.bitmap + 1, BitmapLayer::mask_paint)
                                                                   : nullptr;
        if (paint == nullptr) return;
        const int picture_w = cairo_image_surface_get_width(p), picture_h = cairo_image_surface_get_height(p);
        const int mask_w = cairo_image_surface_get_width(window), mask_h = cairo_image_surface_get_height(window);
        if (e.kind == gauge::kSprite && draw_sprite_layer(cr, e, p, window, paint, mask_w, mask_h)) return;
        // The picture, drawn into a layer of the mask's size, shows through the
        // window. Nothing shows outside the mask: the layer is clipped to it,
        // so that it is no larger than the mask on any target.
        cairo_save(cr);
        cairo_rectangle(cr, e.position.x, e.position.y, mask_w, mask_h);
        cairo_clip(cr);
        cairo_push_group(cr);
        cairo_translate(cr, e.position.x, e.position.y);
        cairo_save(cr);
        if (e.kind == gauge::kMovingImage) {
            cairo_translate(cr, -e.fx * (picture_w - mask_w), -e.fy * (picture_h - mask_h));
        } else {
            // Layer coordinates are the mask's: the background point of the
            // texture centre lies at (pivot - position). The picture turns
            // about that point, and its offset turns with it: a deviation bar
            // slides across its course, whichever way the course points.
            cairo_translate(cr, e.pivot.x - e.position.x, e.pivot.y - e.position.y);
            cairo_rotate(cr, e.rotation * kPi / 180.0);
            cairo_translate(cr, e.dx, e.dy);
            cairo_scale(cr, e.texture_scale_x, e.texture_scale_y);
            cairo_translate(cr, -e.pivot.x, -e.pivot.y);
        }
        cairo_set_source_surface(cr, p, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(cr, window, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, paint, 0, 0);
        cairo_paint(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // A sprite as draw_masked draws it, into a layer of the mask's own,
    // whose picture TurnedPictures turns; a sprite that did not move since it
    // was last drawn is composed from its last layer. False, with nothing
    // drawn, where cairo must turn it.
    bool draw_sprite_layer(cairo_t* cr, const ElementState& e, cairo_surface_t* picture, cairo_surface_t* window,
                           cairo_surface_t* paint, int mask_w, int mask_h) {
        const cairo_matrix_t m = sprite_matrix(e);
        SpriteLayer& kept = surfaces_.sprite_layer(picture);
        if (!kept.layer || kept.window != window || kept.paint != paint || !same_placement(kept.m, m)) {
            kept.layer.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mask_w, mask_h));
            Context lc(cairo_create(kept.layer.get()));
            if (!surfaces_.turned().paint(lc.get(), picture, m)) {
                kept.layer.reset();
                return false;
            }
            cairo_set_operator(lc.get(), CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(lc.get(), window, 0, 0);
            cairo_paint(lc.get());
            cairo_set_operator(lc.get(), CAIRO_OPERATOR_OVER);
            cairo_set_source_surface(lc.get(), paint, 0, 0);
            cairo_paint(lc.get());
            lc.reset();
            cairo_surface_flush(kept.layer.get());
            kept.m = m;
            kept.window = window;
            kept.paint = paint;
        }
        cairo_set_source_surface(cr, kept.layer.get(), e.position.x, e.position.y);
        cairo_paint(cr);
        return true;
    }

    static void draw_text(cairo_t* cr, const ElementState& e) {
        if (e.text.empty() || e.box_h <= 0) return;
        cairo_save(cr);
        cairo_rectangle(cr, e.position.x, e.position.y, e.box_w, e.box_h);
        cairo_clip(cr);
        use_bench_fonts();
        cairo_select_font_face(cr, e.font.empty() ? "sans-serif" : e.font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, e.box_h * 0.8);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, e.text.c_str(), &ext);
        const double r = (e.text_colour & 0xFF) / 255.0;
        const double g = ((e.text_colour >> 8) & 0xFF) / 255.0;
        const double b = ((e.text_colour >> 16) & 0xFF) / 255.0;
        cairo_set_source_rgb(cr, r, g, b);
        cairo_move_to(cr, e.position.x + (e.box_w - ext.width) / 2 - ext.x_bearing,
                      e.position.y + (e.box_h - ext.height) / 2 - ext.y_bearing);
        cairo_show_text(cr, e.text.c_str());
        cairo_restore(cr);
    }

    SurfaceSource& surfaces_;
    RenderResult& result_;
};

// The size of the root's bitmap, which is the gauge's (from its headers: the
// root is drawn from its layer); none with the error set.
std::optional<Size> background_of(const Instance& instance, BitmapCache& bitmaps, RenderResult& result) {
    if (instance.state.empty()) {
        result.error = "the gauge has no elements to draw";
        return std::nullopt;
    }
    const std::optional<Size> background = bitmaps.size(instance.state.front().bitmap);
    if (!background)
        result.error = "its background bitmap " + std::to_string(instance.state.front().bitmap) + " is missing";
    return background;
}

// Elements [first, last) of the state onto `cr`.
void draw_elements(SurfaceSource& surfaces, const std::vector<ElementState>& state, std::size_t first,
                   std::size_t last, cairo_t* cr, bool opaque_root, RenderResult& result) {
    Renderer renderer(surfaces, result);
    for (std::size_t i = first; i < last; ++i) renderer.draw(cr, state[i], i == 0 && opaque_root);
}

// The static layers: the root and the static images that follow it before
// any other element. They are drawn once into a picture of their own.
std::size_t static_layer_count(const std::vector<ElementState>& state) {
    std::size_t n = 0;
    while (n < state.size() && state[n].kind == gauge::kStaticImage) ++n;
    return n;
}

// True when the two give the same picture: the fields the renderer reads for
// the element's kind are equal (a needle's value may move while its
// direction, so its picture, stays; a NaN never equals anything).
bool same_picture(const ElementState& a, const ElementState& b) {
    if (a.kind != b.kind || a.drawn != b.drawn) return false;
    if (!a.drawn) return true;
    const bool same_place = a.bitmap == b.bitmap && a.position.x == b.position.x && a.position.y == b.position.y;
    switch (a.kind) {
    case gauge::kStaticImage: return same_place;
    case gauge::kSlider: return same_place && a.dx == b.dx && a.dy == b.dy;
    case gauge::kIcon: return same_place && a.image.value_or(0) == b.image.value_or(0);
    case gauge::kNeedle:
        return same_place && a.rotation == b.rotation && a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y;
    case gauge::kMovingImage: return same_place && a.fx == b.fx && a.fy == b.fy;
    case gauge::kSprite:
        return same_place && a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y && a.rotation == b.rotation &&
               a.dx == b.dx && a.dy == b.dy && a.texture_scale_x == b.texture_scale_x &&
               a.texture_scale_y == b.texture_scale_y;
    case gauge::kString:
        return a.position.x == b.position.x && a.position.y == b.position.y && a.text == b.text &&
               a.box_w == b.box_w && a.box_h == b.box_h && a.text_colour == b.text_colour && a.font == b.font;
    }
    return same_drawing(a, b);
}

// The smallest box of whole pixels round the rectangle (0, 0, w, h) under
// `m`, two pixels wider on each side for the filters; the whole picture (`all`)
// where a number is not finite or far off.
PictureBox box_round(const cairo_matrix_t& m, double w, double h, const PictureBox& all) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 4; ++corner) {
        double x = corner & 1 ? w : 0, y = corner & 2 ? h : 0;
        cairo_matrix_transform_point(&m, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) return all;
        x0 = corner == 0 ? x : std::min(x0, x);
        y0 = corner == 0 ? y : std::min(y0, y);
        x1 = corner == 0 ? x : std::max(x1, x);
        y1 = corner == 0 ? y : std::max(y1, y);
    }
    const int left = static_cast<int>(std::floor(x0)) - 2, top = static_cast<int>(std::floor(y0)) - 2;
    return {left, top, static_cast<int>(std::ceil(x1)) + 2 - left, static_cast<int>(std::ceil(y1)) + 2 - top};
}

PictureBox box_at(double x, double y, double w, double h, const PictureBox& all) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, x, y);
    return box_round(m, w, h, all);
}

PictureBox surface_box(cairo_surface_t* s, double x, double y, const PictureBox& all) {
    if (s == nullptr) return {};
    return box_at(x, y, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), all);
}

// The part of the picture `all` that drawing the element may touch (what
// Renderer::draw paints, as it places it).
PictureBox element_box(SurfaceSource& surfaces, const ElementState& e, const PictureBox& all) {
    if (!e.drawn) return {};
    switch (e.kind) {
    case gauge::kStaticImage:
        return surface_box(surfaces.get(e.bitmap, BitmapLayer::picture), e.position.x, e.position.y, all);
    case gauge::kSlider:
        return surface_box(surfaces.get(e.bitmap, BitmapLayer::picture), e.position.x + e.dx, e.position.y + e.dy,
                           all);
    case gauge::kIcon:
        return surface_box(surfaces.get(e.bitmap + e.image.value_or(0), BitmapLayer::picture), e.position.x,
                           e.position.y, all);
    case gauge::kNeedle: {
        cairo_surface_t* s = surfaces.get(e.bitmap, BitmapLayer::picture);
        if (s == nullptr) return {};
        return box_round(needle_matrix(e), cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), all);
    }
    case gauge::kMovingImage:
    case gauge::kSprite:
        // Clipped to the mask at the element's position.
        return surface_box(surfaces.get(e.bitmap + 1, BitmapLayer::mask_window), e.position.x, e.position.y, all);
    case gauge::kString:
        if (e.text.empty() || e.box_h <= 0) return {};
        return box_at(e.position.x, e.position.y, e.box_w, e.box_h, all);
    }
    return all;
}

// True when the element drawn under a clip has, inside it, the pixels of the
// element drawn whole: pictures placed on whole pixels, unfiltered, and the
// pictures that TurnedPictures turns (sampled whole, whatever the clip).
// Others, filtered by cairo (a slider moved by part of a pixel, a moving
// image, a needle on a quarter turn), and text are drawn whole or not at all.
bool same_when_clipped(SurfaceSource& surfaces, const ElementState& e) {
    const auto whole = [](double d) { return std::floor(d) == d; };
    switch (e.kind) {
    case gauge::kStaticImage:
    case gauge::kIcon: return true;
    case gauge::kSlider: return whole(e.dx) && whole(e.dy);
    case gauge::kNeedle: {
        if (e.rotation == 0) return true;  // a whole-pixel move
        cairo_surface_t* s = surfaces.get(e.bitmap, BitmapLayer::picture);
        return s != nullptr && TurnedPictures::takes(needle_matrix(e), cairo_image_surface_get_width(s),
                                                     cairo_image_surface_get_height(s));
    }
    case gauge::kSprite: {
        cairo_surface_t* s = surfaces.get(e.bitmap, BitmapLayer::picture);
        return s != nullptr && TurnedPictures::takes(sprite_matrix(e), cairo_image_surface_get_width(s),
                                                     cairo_image_surface_get_height(s));
    }
    case gauge::kMovingImage:
    case gauge::kString: return false;
    }
    return false;
}

bool overlap(const PictureBox& a, const PictureBox& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The smallest box round both, inside `all`.
PictureBox unite(const PictureBox& a, const PictureBox& b, const PictureBox& all) {
    const auto clipped = [&all](const PictureBox& r) {
        const int x0 = std::max(r.x, all.x), y0 = std::max(r.y, all.y);
        const int x1 = std::min(r.x + r.w, all.x + all.w), y1 = std::min(r.y + r.h, all.y + all.h);
        return x1 > x0 && y1 > y0 ? PictureBox{x0, y0, x1 - x0, y1 - y0} : PictureBox{};
    };
    const PictureBox p = clipped(a), q = clipped(b);
    if (p.empty()) return q;
    if (q.empty()) return p;
    const int x0 = std::min(p.x, q.x), y0 = std::min(p.y, q.y);
    return {x0, y0, std::max(p.x + p.w, q.x + q.w) - x0, std::max(p.y + p.h, q.y + q.h) - y0};
}

bool same_elements(const std::vector<ElementState>& a, const std::vector<ElementState>& b, std::size_t count) {
    if (a.size() < count || b.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!same_picture(a[i], b[i])) return false;
    return true;
}

} // namespace

RenderResult draw_instance(const Instance& instance, BitmapCache& bitmaps, cairo_t* cr, bool opaque_root) {
    RenderResult result;
    const std::optional<Size> background = background_of(instance, bitmaps, result);
    if (!background) return result;
    result.width = background->first;
    result.height = background->second;
    SurfaceSource surfaces(bitmaps);
    draw_elements(surfaces, instance.state, 0, instance.state.size(), cr, opaque_root, result);
    result.ok = true;
    return result;
}

RenderResult render_png(const Instance& instance, BitmapCache& bitmaps, const std::string& path, int zoom) {
    RenderResult result;
    const std::optional<Size> background = background_of(instance, bitmaps, result);
    if (!background) return result;
    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_RGB24, background->first, background->second));
    {
        Context cr(cairo_create(canvas.get()));
        result = draw_instance(instance, bitmaps, cr.get());
    }
    if (!result.ok) return result;
    result.ok = false;
    cairo_surface_flush(canvas.get());
    if (zoom > 1) {
        Surface big(cairo_image_surface_create(CAIRO_FORMAT_RGB24, result.width * zoom, result.height * zoom));
        Context bc(cairo_create(big.get()));
        cairo_scale(bc.get(), zoom, zoom);
        cairo_set_source_surface(bc.get(), canvas.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(bc.get()), CAIRO_FILTER_NEAREST);
        cairo_paint(bc.get());
        canvas = std::move(big);
        result.width *= zoom;
        result.height *= zoom;
    }
    if (cairo_surface_write_to_png(canvas.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        result.error = "cannot write " + path;
        return result;
    }
    result.ok = true;
    return result;
}

namespace {

// The box `b` of an image surface's pixels, row after row, into `out`.
void save_box(cairo_surface_t* s, const PictureBox& b, std::vector<std::uint32_t>& out) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    out.resize(static_cast<std::size_t>(b.w) * b.h);
    for (int row = 0; row < b.h; ++row)
        std::memcpy(out.data() + static_cast<std::size_t>(row) * b.w,
                    data + static_cast<std::ptrdiff_t>(b.y + row) * stride + b.x * 4, static_cast<std::size_t>(b.w) * 4);
}

// The smallest box holding every pixel of box `b` that differs from
// `before` (save_box's); empty when none does.
PictureBox differing_box(cairo_surface_t* s, const PictureBox& b, const std::vector<std::uint32_t>& before) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int x0 = b.w, x1 = -1, y0 = -1, y1 = -1;
    for (int row = 0; row < b.h; ++row) {
        const auto* now = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(b.y + row) * stride) + b.x;
        const std::uint32_t* was = before.data() + static_cast<std::size_t>(row) * b.w;
        if (std::memcmp(now, was, static_cast<std::size_t>(b.w) * 4) == 0) continue;
        if (y0 < 0) y0 = row;
        y1 = row;
        int left = 0, right = b.w - 1;
        while (now[left] == was[left]) ++left;
        while (now[right] == was[right]) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
    }
    if (y0 < 0) return {};
    return {b.x + x0, b.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

// What the renderer keeps of one instance.
struct GaugeRenderer::Kept {
    std::vector<ElementState> state;   // the frame's
    Surface picture;                   // the frame
    std::vector<std::uint32_t> before; // the redrawn box as it was, row after row
    std::size_t static_count = 0;      // static layers in `base`
    Surface base;
    RenderResult base_result;          // missing bitmaps of the static layers
    Frame frame;
};

GaugeRenderer::GaugeRenderer(BitmapCache& bitmaps, bool opaque_root, int lanes) : opaque_root_(opaque_root) {
    for (int i = 0; i < std::max(1, lanes); ++i) surfaces_.push_back(std::make_unique<SurfaceSource>(bitmaps));
}

GaugeRenderer::~GaugeRenderer() = default;

void GaugeRenderer::forget(int instance_id) {
    std::lock_guard<std::mutex> lock(kept_mutex_);
    kept_.erase(instance_id);
}

GaugeRenderer::Kept& GaugeRenderer::kept(int instance_id) {
    std::lock_guard<std::mutex> lock(kept_mutex_);
    std::unique_ptr<Kept>& slot = kept_[instance_id];
    if (!slot) slot = std::make_unique<Kept>();
    return *slot;
}

const GaugeRenderer::Frame& GaugeRenderer::frame(const Instance& instance, int lane) {
    Kept& k = kept(instance.id);
    SurfaceSource& surfaces = *surfaces_.at(static_cast<std::size_t>(lane));
    Frame& f = k.frame;
    if (k.picture && f.result.ok && same_elements(k.state, instance.state, instance.state.size()) &&
        k.state.size() == instance.state.size()) {
        f.redrawn = false;
        f.changed = {};
        return f;
    }
    const bool last_ok = f.result.ok;
    f.redrawn = true;
    f.result = RenderResult{};
    const std::optional<Size> background = background_of(instance, surfaces.bitmaps(), f.result);
    if (!background) {
        k.picture.reset();
        f.surface = nullptr;
        f.changed = {};
        return f;
    }
    const int w = background->first, h = background->second;
    const PictureBox all{0, 0, w, h};
    const cairo_format_t format = opaque_root_ ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    bool whole = !last_ok || k.state.size() != instance.state.size();
    if (!k.picture || cairo_image_surface_get_width(k.picture.get()) != w ||
        cairo_image_surface_get_height(k.picture.get()) != h) {
        k.picture.reset(cairo_image_surface_create(format, w, h));
        k.base.reset();  // drawn below
        k.static_count = 0;
        k.state.clear();
        whole = true;
    }
    const std::size_t static_count = static_layer_count(instance.state);
    if (!k.base || static_count != k.static_count || !same_elements(k.state, instance.state, static_count)) {
        // The static layers changed (or were never drawn): drawn again, on
        // black (opaque) or on nothing (transparent).
        k.base.reset(cairo_image_surface_create(format, w, h));
        k.base_result = RenderResult{};
        Context cr(cairo_create(k.base.get()));
        draw_elements(surfaces, instance.state, 0, static_count, cr.get(), opaque_root_, k.base_result);
        cairo_surface_flush(k.base.get());
        k.static_count = static_count;
        whole = true;
    }
    // Only round the elements that changed: where each was and where it is.
    // Every element is drawn again there, in order, on the static layers;
    // the picture outside is the last frame's already.
    PictureBox changed = all;
    if (!whole) {
        changed = {};
        for (std::size_t i = static_count; i < instance.state.size(); ++i) {
            if (same_picture(k.state[i], instance.state[i])) continue;
            changed = unite(changed, element_box(surfaces, k.state[i], all), all);
            changed = unite(changed, element_box(surfaces, instance.state[i], all), all);
        }
        // An element that the clip would change is drawn whole or not at
        // all: cairo's filters place a picture cut by a clip a rounding apart
        // from the picture drawn whole.
        for (bool grown = !changed.empty(); grown;) {
            grown = false;
            for (std::size_t i = static_count; i < instance.state.size(); ++i) {
                if (same_when_clipped(surfaces, instance.state[i])) continue;
                const PictureBox b = element_box(surfaces, instance.state[i], all);
                const PictureBox u = unite(changed, b, all);
                if (overlap(changed, b) && (u.x != changed.x || u.y != changed.y || u.w != changed.w || u.h != changed.h)) {
                    changed = u;
                    grown = true;
                }
            }
        }
    }
    // What the box held, to find what the drawing really changed in it.
    if (!whole) save_box(k.picture.get(), changed, k.before);
    {
        Context cr(cairo_create(k.picture.get()));
        if (!whole) {
            cairo_rectangle(cr.get(), changed.x, changed.y, changed.w, changed.h);
            cairo_clip(cr.get());
        }
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), k.base.get(), 0, 0);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        f.result.missing_bitmaps = k.base_result.missing_bitmaps;
        draw_elements(surfaces, instance.state, static_count, instance.state.size(), cr.get(), opaque_root_,
                      f.result);
    }
    cairo_surface_flush(k.picture.get());
    // Elements that moved less than a pixel's worth, drawn again the same:
    // only the box round the pixels that differ is new.
    if (!whole) changed = differing_box(k.picture.get(), changed, k.before);
    k.state = instance.state;
    f.result.width = w;
    f.result.height = h;
    f.result.ok = true;
    f.surface = k.picture.get();
    f.changed = changed;
    f.redrawn = !changed.empty();
    return f;
}

RenderResult GaugeRenderer::draw(const Instance& instance, cairo_t* cr, double x, double y) {
    const Frame& f = frame(instance);
    if (!f.result.ok) return f.result;
    cairo_save(cr);
    cairo_set_source_surface(cr, f.surface, x, y);
    cairo_paint(cr);
    cairo_restore(cr);
    return f.result;
}

RenderResult GaugeRenderer::draw(const Instance& instance, std::uint32_t* pixels, int width, int height,
                                 int stride, int x, int y) {
    const Frame& f = frame(instance);
    if (!f.result.ok) return f.result;
    const auto* src = reinterpret_cast<const unsigned char*>(cairo_image_surface_get_data(f.surface));
    const int src_stride = cairo_image_surface_get_stride(f.surface);
    // The frame's rows, clipped to the buffer, copied as they are.
    const int x0 = std::max(0, x), x1 = std::min(width, x + f.result.width);
    const int y0 = std::max(0, y), y1 = std::min(height, y + f.result.height);
    for (int row = y0; row < y1; ++row) {
        if (x1 <= x0) break;
        std::memcpy(reinterpret_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(row) * stride + x0 * 4,
                    src + static_cast<std::ptrdiff_t>(row - y) * src_stride + (x0 - x) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4);
    }
    return f.result;
}

} // namespace panelhost
