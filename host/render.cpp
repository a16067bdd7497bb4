/*
 * Draws one gauge instance's elements with cairo in list order, so later ones lie over earlier
 * ones. draw_instance works on whatever context the caller supplies and takes the gauge's size
 * from the first element's bitmap; render_png gives it a canvas of that size, then enlarges the
 * picture if asked and writes the file. Bitmaps are turned into short-lived surfaces whose
 * unwanted pixels are transparent. A missing bitmap is recorded in the result and drawing goes on,
 * but without the root's bitmap nothing is drawn and `ok` stays false.
 */
#include "host/render.h"

#include <cairo.h>

#include <cmath>
#include <memory>

namespace panelhost {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Matched exactly against a mask's pixels: 0x010102 already counts as paint.
constexpr std::uint32_t kMaskWindow = 0x010101;

// With these deleters Surface and Context give back their cairo reference on every exit, early
// returns included.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Which pixels of a bitmap a surface keeps.
enum class Keep { all, not_black, mask_window, mask_paint };

// ARGB32 holds colours premultiplied by alpha. Pixels here are either fully opaque or entirely 0,
// so no multiplication is needed: 0xFF8000 becomes 0xFFFF8000, and a dropped pixel becomes 0.
Surface to_surface(const Bitmap& b, Keep keep) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height));
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t c = b.at(x, y);
            bool shown = true;
            switch (keep) {
            case Keep::all: break;
            case Keep::not_black: shown = c != 0; break;
            case Keep::mask_window: shown = c == kMaskWindow; break;
            case Keep::mask_paint: shown = c != 0 && c != kMaskWindow; break;
            }
            row[x] = shown ? (0xFF000000u | c) : 0;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Keeps references to the cache and the result, so both must outlive it.
class Renderer {
public:
    Renderer(BitmapCache& bitmaps, RenderResult& result) : bitmaps_(bitmaps), result_(result) {}

    // An id is recorded at each failed lookup, so a bitmap missing from two elements is listed
    // twice.
    const Bitmap* bitmap(int id) {
        const Bitmap* b = bitmaps_.get(id);
        if (b == nullptr) result_.missing_bitmaps.push_back(id);
        return b;
    }

    // `root` matters to static images alone: a root of another kind has its black transparent like
    // any later element.
    void draw(cairo_t* cr, const ElementState& e, bool root) {
        if (!e.drawn) return;
        switch (e.kind) {
        case gauge::kStaticImage: paint_at(cr, e.bitmap, e.position.x, e.position.y, root); break;
        case gauge::kSlider: paint_at(cr, e.bitmap, e.position.x + e.dx, e.position.y + e.dy, false); break;
        // With bitmap 100, image 3 shows bitmap 103; no image shows 100 itself.
        case gauge::kIcon: paint_at(cr, e.bitmap + e.image.value_or(0), e.position.x, e.position.y, false); break;
        case gauge::kNeedle: {
            const Bitmap* b = bitmap(e.bitmap);
            if (b == nullptr) return;
            Surface s = to_surface(*b, Keep::not_black);
            cairo_save(cr);
            // Cairo applies these to the picture in reverse order: the pivot goes to the origin,
            // the picture turns, then the origin goes to the position. A pivot of (5, 40) and a
            // position of (79, 79) put that picture point on (79, 79) at every angle. Positive
            // angles turn clockwise, since y points down.
            cairo_translate(cr, e.position.x, e.position.y);
            cairo_rotate(cr, e.rotation * kPi / 180.0);
            cairo_translate(cr, -e.pivot.x, -e.pivot.y);
            cairo_set_source_surface(cr, s.get(), 0, 0);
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
        const Bitmap* b = bitmap(id);
        if (b == nullptr) return;
        Surface s = to_surface(*b, opaque ? Keep::all : Keep::not_black);
        cairo_set_source_surface(cr, s.get(), x, y);
        cairo_paint(cr);
    }

    void draw_masked(cairo_t* cr, const ElementState& e) {
        // Both are looked up before the test, so both ids are recorded when both are missing.
        // Either one missing leaves the element out.
        const Bitmap* picture = bitmap(e.bitmap);
        const Bitmap* mask = bitmap(e.bitmap + 1);
        if (picture == nullptr || mask == nullptr) return;
        Surface p = to_surface(*picture, Keep::not_black);
        Surface window = to_surface(*mask, Keep::mask_window);
        Surface paint = to_surface(*mask, Keep::mask_paint);
        // The picture, drawn into a layer of the mask's size, shows through the window.
        cairo_push_group(cr);
        cairo_translate(cr, e.position.x, e.position.y);
        cairo_save(cr);
        if (e.kind == gauge::kMovingImage) {
            // A picture 300 wide behind a mask 100 wide at fx = 0.5 moves left by 100, so its
            // columns 100 to 199 show.
            cairo_translate(cr, -e.fx * (picture->width - mask->width), -e.fy * (picture->height - mask->height));
        } else {
            // Layer coordinates are the mask's: the background point of the
            // texture centre lies at (pivot - position). The picture turns
            // about that point, and its offset turns with it: a deviation bar
            // slides across its course, whichever way the course points.
            cairo_translate(cr, e.pivot.x - e.position.x, e.pivot.y - e.position.y);
            cairo_rotate(cr, e.rotation * kPi / 180.0);
            // Set before the scale, so the offset is not scaled, and after the rotation, so it
            // turns: at 90 degrees a dx of 10 moves the picture 10 down.
            cairo_translate(cr, e.dx, e.dy);
            cairo_scale(cr, e.texture_scale_x, e.texture_scale_y);
            cairo_translate(cr, -e.pivot.x, -e.pivot.y);
        }
        cairo_set_source_surface(cr, p.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(cr, window.get(), 0, 0);
        cairo_paint(cr);
        // Back to OVER, or the mask's paint would be used to cut the picture instead of covering
        // it.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, paint.get(), 0, 0);
        cairo_paint(cr);
        // Popping also restores the state saved by the push, which undoes the translation to the
        // element's position.
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }

    static void draw_text(cairo_t* cr, const ElementState& e) {
        if (e.text.empty() || e.box_h <= 0) return;
        cairo_save(cr);
        cairo_rectangle(cr, e.position.x, e.position.y, e.box_w, e.box_h);
        cairo_clip(cr);
        cairo_select_font_face(cr, e.font.empty() ? "sans-serif" : e.font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, e.box_h * 0.8);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, e.text.c_str(), &ext);
        // Red is the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
        const double r = (e.text_colour & 0xFF) / 255.0;
        const double g = ((e.text_colour >> 8) & 0xFF) / 255.0;
        const double b = ((e.text_colour >> 16) & 0xFF) / 255.0;
        cairo_set_source_rgb(cr, r, g, b);
        // Centres the inked area, not the baseline. In a box 20 high, text 10 high with y_bearing
        // -10 has its baseline at 5 + 10 = 15.
        cairo_move_to(cr, e.position.x + (e.box_w - ext.width) / 2 - ext.x_bearing,
                      e.position.y + (e.box_h - ext.height) / 2 - ext.y_bearing);
        cairo_show_text(cr, e.text.c_str());
        cairo_restore(cr);
    }

    BitmapCache& bitmaps_;
    RenderResult& result_;
};

// The root's bitmap, which gives the gauge its size; null with the error set.
const Bitmap* background_of(const Instance& instance, BitmapCache& bitmaps, RenderResult& result) {
    if (instance.state.empty()) {
        result.error = "the gauge has no elements to draw";
        return nullptr;
    }
    // Asked of the cache directly, so a missing root goes into `error` and not into
    // missing_bitmaps.
    const Bitmap* background = bitmaps.get(instance.state.front().bitmap);
    if (background == nullptr)
        result.error = "its background bitmap " + std::to_string(instance.state.front().bitmap) + " is missing";
    return background;
}

} // namespace

// Once the root's bitmap is found the result is ok, even when other bitmaps are missing.
RenderResult draw_instance(const Instance& instance, BitmapCache& bitmaps, cairo_t* cr, bool opaque_root) {
    RenderResult result;
    const Bitmap* background = background_of(instance, bitmaps, result);
    if (background == nullptr) return result;
    result.width = background->width;
    result.height = background->height;
    Renderer renderer(bitmaps, result);
    for (std::size_t i = 0; i < instance.state.size(); ++i) renderer.draw(cr, instance.state[i], i == 0 && opaque_root);
    result.ok = true;
    return result;
}

RenderResult render_png(const Instance& instance, BitmapCache& bitmaps, const std::string& path, int zoom) {
    RenderResult result;
    const Bitmap* background = background_of(instance, bitmaps, result);
    if (background == nullptr) return result;
    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_RGB24, background->width, background->height));
    {
        // The inner scope ends the context, and with it the drawing, before the canvas is read.
        Context cr(cairo_create(canvas.get()));
        result = draw_instance(instance, bitmaps, cr.get());
    }
    if (!result.ok) return result;
    // Taken back until the file is written, so a failed write does not return the drawing's
    // success.
    result.ok = false;
    cairo_surface_flush(canvas.get());
    if (zoom > 1) {
        Surface big(cairo_image_surface_create(CAIRO_FORMAT_RGB24, result.width * zoom, result.height * zoom));
        Context bc(cairo_create(big.get()));
        cairo_scale(bc.get(), zoom, zoom);
        cairo_set_source_surface(bc.get(), canvas.get(), 0, 0);
        // NEAREST turns each pixel into a sharp zoom x zoom square; a smoothing filter would blend
        // neighbours.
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

} // namespace panelhost
