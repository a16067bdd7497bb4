// The renderer's kept pictures are the pictures: every gauge of the panel, in
// several flight states one after another, drawn by GaugeRenderer (kept
// static layers, kept pictures) and by draw_instance from scratch on black,
// must agree byte for byte, and so must the raw buffer copy.
#include <cairo.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "benchmarks/full_panel.h"
#include "host/draw/render.h"

namespace {

using benchsupport::FullPanel;

std::vector<unsigned char> pixels_of(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s), h = cairo_image_surface_get_height(s);
    const int w = cairo_image_surface_get_width(s);
    std::vector<unsigned char> out;
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) out.insert(out.end(), data + y * stride, data + y * stride + w * 4);
    return out;
}

std::vector<unsigned char> from_scratch(const panelhost::Instance& inst, panelhost::BitmapCache& bitmaps,
                                        bool opaque_root) {
    const panelhost::Bitmap* background = bitmaps.get(inst.state.front().bitmap);
    cairo_surface_t* s = cairo_image_surface_create(opaque_root ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                    background->width, background->height);
    cairo_t* cr = cairo_create(s);
    EXPECT_TRUE(draw_instance(inst, bitmaps, cr, opaque_root).ok);
    cairo_destroy(cr);
    std::vector<unsigned char> out = pixels_of(s);
    cairo_surface_destroy(s);
    return out;
}

class RenderCache : public testing::TestWithParam<bool> {};

TEST_P(RenderCache, KeptPicturesEqualPicturesDrawnFromScratch) {
    const bool opaque_root = GetParam();
    FullPanel& panel = FullPanel::shared();
    panelhost::BitmapCache bitmaps(panel.module());
    panelhost::GaugeRenderer renderer(bitmaps, opaque_root);
    // Flight states: airspeed, pitch, bank, altitude, heading, HSI flags, clock.
    const char* const states[] = {
        "set 61 120\nset 78 5\nset 80 -10\nset 74 3280\nset 84 30\nset 852 1\n",
        "set 61 60\nset 78 -12\nset 80 25\nset 74 120\nset 84 350\nset 852 0\nset 5 6\n",
        "set 61 60\nset 78 -12\nset 80 25\nset 74 120\nset 84 350\nset 852 0\nset 5 6\n",  // unchanged
        "set 61 185\nset 78 0\nset 80 0\nset 74 9000\nset 84 181\nset 853 0\nset 614 10\nset 128 0\n",
    };
    int redrawn = 0, kept = 0;
    for (const char* lines : states) {
        panel.run(lines);
        panel.cycle();
        for (panelhost::Instance* inst : panel.instances()) {
            const panelhost::GaugeRenderer::Frame& f = renderer.frame(*inst);
            ASSERT_TRUE(f.result.ok) << inst->name << ": " << f.result.error;
            (f.redrawn ? redrawn : kept)++;
            const std::vector<unsigned char> expected = from_scratch(*inst, bitmaps, opaque_root);
            ASSERT_EQ(pixels_of(f.surface), expected) << inst->name;
            // The same picture through the raw buffer, placed at (3, 2).
            const int w = f.result.width + 5, h = f.result.height + 4;
            std::vector<std::uint32_t> buffer(static_cast<std::size_t>(w) * h, 0xABCDEF);
            renderer.draw(*inst, buffer.data(), w, h, w * 4, 3, 2);
            for (int y = 0; y < f.result.height; ++y)
                ASSERT_EQ(std::memcmp(&buffer[static_cast<std::size_t>(y + 2) * w + 3],
                                      expected.data() + static_cast<std::size_t>(y) * f.result.width * 4,
                                      static_cast<std::size_t>(f.result.width) * 4),
                          0)
                    << inst->name << " row " << y;
            EXPECT_EQ(buffer[0], 0xABCDEFu);  // outside the picture: untouched
        }
    }
    // The unchanged state kept every picture but the clock's seconds and the
    // gauges that move by themselves.
    EXPECT_GT(kept, 0);
    EXPECT_GT(redrawn, static_cast<int>(panel.instances().size()));
}

// Opaque root (the `render` command's pictures), transparent root (a panel's).
INSTANTIATE_TEST_SUITE_P(Roots, RenderCache, testing::Values(true, false));

} // namespace
