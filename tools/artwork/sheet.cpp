/*
 * Lays the finished bitmaps and the assembled gauges out as captioned tiles on one tall picture
 * and writes it as a PNG. Layout comes first, because the height of the sheet is known only once
 * each tile has its place; a second pass then draws the tiles in the same order. Single bitmaps go
 * through a view that makes transparent pixels and mask windows visible, while previews are
 * composed from the same quantized pictures with those pixels truly clear. Each intermediate cairo
 * surface belongs to the function that asked for it and is destroyed there.
 */
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr int kSheetWidth = 1600;
constexpr int kGap = 12;
// Room under each row: the caption's baseline lies 12 below the picture, which leaves 4 for
// descenders.
constexpr int kCaption = 16;

// A cairo surface of `image`, each pixel given by `pixel` as 0xAARRGGBB.
template <class PixelFn>
cairo_surface_t* surface_of(const RgbImage& image, cairo_format_t format, PixelFn pixel) {
    cairo_surface_t* s = cairo_image_surface_create(format, image.width, image.height);
    // Direct pixel access needs a flush before it and a dirty mark after it, or cairo may work
    // from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        // The stride counts bytes and may exceed four times the width, so the row is found before
        // the cast to 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) row[x] = pixel(x, y, image.at(x, y));
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Opaque pixel in cairo's native-endian order: {0, 150, 150} gives 0xFF009696.
std::uint32_t argb(Rgb c) { return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// A decoded bitmap as the host keys it: pure black transparent. For a mask,
// either its window alone or its painted parts alone.
enum class Part { Picture, MaskWindow, MaskPainting };
// ARGB32 holds premultiplied colour. Alpha here is either 0 or 255, so the colour can be stored
// unscaled, and a hidden pixel must be 0 throughout.
cairo_surface_t* keyed_surface(const RgbImage& image, Part part = Part::Picture) {
    return surface_of(image, CAIRO_FORMAT_ARGB32, [part](int, int, Rgb c) -> std::uint32_t {
        bool shown = !(c == kTransparent);
        if (part == Part::MaskWindow) shown = c == kMaskWindow;
        if (part == Part::MaskPainting) shown = shown && !(c == kMaskWindow);
        return shown ? argb(c) : 0;
    });
}

// For review: a checkerboard under transparent pixels, mask windows in teal.
cairo_surface_t* review_surface(const SheetEntry& e) {
    return surface_of(e.picture.rgb, CAIRO_FORMAT_RGB24, [&e](int x, int y, Rgb c) {
        if (c == kTransparent) return argb(((x / 4 + y / 4) % 2) ? Rgb{200, 200, 200} : Rgb{150, 150, 150});
        // The window colour is special only in a mask; in other pictures it is shown as it is.
        if (c == kMaskWindow && e.keying == Keying::Mask) return argb({0, 150, 150});
        return argb(c);
    });
}

void caption(cairo_t* cr, const std::string& text, double x, double y) {
    use_font(cr, Font::Sans, 11);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, text.c_str());
}

void compose(cairo_t* cr, const Preview& p, const std::map<int, SheetEntry>& bitmaps) {
    for (const Layer& l : p.layers) {
        auto it = bitmaps.find(l.id);
        if (it == bitmaps.end()) continue;
        cairo_surface_t* picture = keyed_surface(it->second.picture.rgb);
        cairo_save(cr);
        const double turn = l.degrees * std::numbers::pi / 180.0;
        if (l.mask == 0) {
            // Read from the last call back: the pivot moves to the origin, the picture turns, and
            // the pivot lands on `at`. Positive degrees turn clockwise, since y points down.
            cairo_translate(cr, l.at.x, l.at.y);
            cairo_rotate(cr, turn);
            cairo_translate(cr, -l.pivot.x, -l.pivot.y);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
        } else if (auto m = bitmaps.find(l.mask); m != bitmaps.end()) {
            cairo_surface_t* window = keyed_surface(m->second.picture.rgb, Part::MaskWindow);
            cairo_surface_t* painted = keyed_surface(m->second.picture.rgb, Part::MaskPainting);
            // The group keeps the moved picture apart until it is masked. Popping it also restores
            // the matrix, so the mask below stays put while the picture slides or turns.
            cairo_push_group(cr);
            // Unlike the unmasked case, `at` places the top left corner, not the pivot. For the
            // compass at 075 the offset is -285 / 360 * 415 = -328.5, which brings strip x 367 to
            // 38.5, under the lubber line.
            cairo_translate(cr, l.at.x + l.offset.x + l.pivot.x, l.at.y + l.offset.y + l.pivot.y);
            cairo_rotate(cr, turn);
            cairo_translate(cr, -l.pivot.x, -l.pivot.y);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_pop_group_to_source(cr);
            cairo_mask_surface(cr, window, l.at.x, l.at.y);
            // The mask's painted parts go on last, so they cover the moving picture.
            cairo_set_source_surface(cr, painted, l.at.x, l.at.y);
            cairo_paint(cr);
            cairo_surface_destroy(window);
            cairo_surface_destroy(painted);
        }
        cairo_restore(cr);
        cairo_surface_destroy(picture);
    }
}

} // namespace

bool write_contact_sheet(const std::string& path, const std::map<int, SheetEntry>& bitmaps,
                         const std::vector<Preview>& previews, double zoom) {
    // Flow layout: first the bitmaps in id order, then the assembled gauges.
    struct Tile {
        double x, y, scale;
        // One of these two is set and the other null; drawing chooses by `entry`. They point into
        // the caller's containers, which must outlive the tiles.
        const SheetEntry* entry;
        const Preview* preview;
    };
    std::vector<Tile> tiles;
    double x = kGap, y = kGap, row_height = 0;
    auto place = [&](double w, double h, double scale, const SheetEntry* e, const Preview* p) {
        w *= scale;
        h *= scale;
        // Narrow pictures still get 120 pixels, to give their captions room.
        const double tile_w = std::max(w, 120.0);
        // The second test keeps a tile wider than the sheet from wrapping away from a row that is
        // still empty.
        if (x + tile_w > kSheetWidth - kGap && x > kGap) {
            x = kGap;
            y += row_height + kCaption + kGap;
            row_height = 0;
        }
        tiles.push_back({x, y, scale, e, p});
        x += tile_w + kGap;
        row_height = std::max(row_height, h);
    };
    for (const auto& [id, e] : bitmaps) {
        const int w = e.picture.rgb.width, h = e.picture.rgb.height;
        // A picture under 48 pixels both ways is doubled: 32 by 20 at zoom 1 becomes 64 by 40.
        place(w, h, zoom * (std::max(w, h) < 48 ? 2.0 : 1.0), &e, nullptr);
    }
    x = 1e9;  // previews start on a new row
    for (const Preview& p : previews) place(p.width, p.height, zoom, nullptr, &p);
    const int height = static_cast<int>(y + row_height + kCaption + kGap);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
    cairo_paint(cr);
    for (const Tile& t : tiles) {
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.scale, t.scale);
        double h = 0;
        std::string text;
        if (t.entry != nullptr) {
            const EncodedPicture& pic = t.entry->picture;
            cairo_surface_t* s = review_surface(*t.entry);
            cairo_set_source_surface(cr, s, 0, 0);
            // The filter belongs to the current source, so it must follow the call that sets it.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_surface_destroy(s);
            h = pic.rgb.height;
            text = std::to_string(t.entry->id) + "  " + std::to_string(pic.rgb.width) + "x" +
                   std::to_string(pic.rgb.height) + "/" + std::to_string(static_cast<int>(pic.depth));
        } else {
            cairo_rectangle(cr, 0, 0, t.preview->width, t.preview->height);
            cairo_set_source_rgb(cr, 0.35, 0.35, 0.38);  // the panel behind the gauge
            // The path is kept because the clip below uses the same rectangle.
            cairo_fill_preserve(cr);
            cairo_clip(cr);  // the host draws nothing outside the gauge
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            compose(cr, *t.preview, bitmaps);
            h = t.preview->height;
            text = t.preview->title;
        }
        // Drops the tile's scale and clip, so captions keep one size and can stand below the
        // gauge.
        cairo_restore(cr);
        caption(cr, text, t.x, t.y + h * t.scale + 12);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

} // namespace art
