// Compares a rendered PNG with its reference, per channel with an explicit
// tolerance, and writes a diff image on failure (differing pixels red over a
// faded copy of the reference).
//
//   image_compare REFERENCE.png ACTUAL.png DIFF.png TOLERANCE
//
// Exit 0 when every channel of every pixel is within TOLERANCE (0 = exact),
// 1 when not (the count of differing pixels is printed), 2 on bad input.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Paints the PNG onto an ARGB32 surface because cairo may load it in another format, RGB24 for one
// without alpha; main then reads both pictures as the same 32-bit words. The caller owns the
// surface returned.
cairo_surface_t* load(const char* path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path);
    // Cairo reports a failed load through an error surface, not a null pointer, so the status is
    // what tells. Exiting here spares main a check after each load.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "image_compare: cannot read %s\n", path);
        std::exit(2);
    }
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                       cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    // Finishes pending drawing before main reads the pixels directly from memory.
    cairo_surface_flush(argb);
    return argb;
}

// Returns a signed int so that the difference of two channels can go below zero before std::abs:
// 0x10 less 0x20 is -16.
int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: image_compare REFERENCE.png ACTUAL.png DIFF.png TOLERANCE\n");
        return 2;
    }
    const int tolerance = std::atoi(argv[4]);
    cairo_surface_t* ref = load(argv[1]);
    cairo_surface_t* act = load(argv[2]);
    const int w = cairo_image_surface_get_width(ref);
    const int h = cairo_image_surface_get_height(ref);
    // The loop below indexes both pictures by the reference's width and height, so unequal sizes
    // must end here; no diff image is written.
    if (w != cairo_image_surface_get_width(act) || h != cairo_image_surface_get_height(act)) {
        std::printf("size differs: reference %dx%d, actual %dx%d\n", w, h, cairo_image_surface_get_width(act),
                    cairo_image_surface_get_height(act));
        cairo_surface_destroy(ref);
        cairo_surface_destroy(act);
        return 1;
    }
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(diff);
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        // Strides count bytes, so the row is found on the byte pointer before the cast to words.
        const auto* r = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(ref) +
                                                               y * cairo_image_surface_get_stride(ref));
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(act) +
                                                               y * cairo_image_surface_get_stride(act));
        auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(diff) +
                                                   y * cairo_image_surface_get_stride(diff));
        for (int x = 0; x < w; ++x) {
            int delta = 0;
            // A pixel's difference is that of its worst channel, alpha included: 0xFF204060
            // against 0xFF234060 gives 3, which passes at tolerance 3 and fails at 2.
            for (int shift : {0, 8, 16, 24}) delta = std::max(delta, std::abs(channel(r[x], shift) - channel(a[x], shift)));
            worst = std::max(worst, delta);
            if (delta > tolerance) {
                ++differing;
                d[x] = 0xFFFF0000u;
            } else {
                // Dividing the sum of three channels by 6 halves their mean, so white becomes 127
                // and the red pixels stand out.
                const int grey = (channel(r[x], 16) + channel(r[x], 8) + channel(r[x], 0)) / 6;
                d[x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
            }
        }
    }
    // The pixels were written behind cairo's back, so it must be told before it saves them.
    cairo_surface_mark_dirty(diff);
    if (differing > 0) {
        cairo_surface_write_to_png(diff, argv[3]);
        std::printf("%ld pixels differ by more than %d (largest difference %d); diff image: %s\n", differing,
                    tolerance, worst, argv[3]);
    } else {
        std::printf("same within %d (largest difference %d)\n", tolerance, worst);
    }
    cairo_surface_destroy(diff);
    cairo_surface_destroy(ref);
    cairo_surface_destroy(act);
    return differing > 0 ? 1 : 0;
}
