// The kept window is the window composed whole: frame after frame of a
// flight, the canvas that redraws only what changed holds the same pixels as
// a new canvas drawn from scratch, its changed rectangles cover every pixel
// that changed, and the encoder's frame converted rectangle by rectangle is
// the frame converted whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/flight/player.h"
#include "host/panel/run.h"
#include "host/panel/config.h"
#include "host/panel/canvas.h"
#include "host/flight/video.h"
#include "host/draw/scale.h"
#include <cairo.h>
#include "platform/standin_mixer.h"

namespace {

namespace fs = std::filesystem;

std::string module_folder() { return fs::path(VANDOR_MODULE_PATH).parent_path().string(); }

std::vector<std::uint32_t> pixels_of(const panelhost::PanelCanvas& c) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.width()) * c.height());
    for (int y = 0; y < c.height(); ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * c.width(),
                    c.pixels() + static_cast<std::ptrdiff_t>(y) * c.stride(), static_cast<std::size_t>(c.width()) * 4);
    return out;
}

bool inside(const std::vector<panelhost::PanelCanvas::Rect>& rects, int x, int y) {
    for (const auto& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

// Flies the panel of `panel_path` through `csv` on a canvas drawing on
// `lanes` threads, checking every `step`th frame against a canvas drawn
// from scratch on one.
void fly_and_compare(const std::string& panel_path, const std::string& csv, int step, int max_frames, int lanes = 1) {
    std::ifstream in(panel_path);
    const panelhost::PanelParse parse = panelhost::parse_panel_config(in);
    ASSERT_FALSE(parse.has_errors());
    const panelhost::Flight flight = panelhost::parse_flight(std::string_view(csv));
    standin::clear_played();
    panelhost::PanelRun run(parse.config.windows.at(0), {module_folder()});
    panelhost::FlightPlayer player(flight, run, 18);
    player.advance_to_frame(0);
    panelhost::PanelCanvas kept(run, panel_path, lanes);
    panelhost::Yuv420Frame yuv(kept.width(), kept.height());
    std::vector<std::uint32_t> last;
    const int frames = std::min(player.frame_count(), max_frames);
    for (int frame = 0; frame < frames; ++frame) {
        player.advance_to_frame(frame);
        kept.draw();
        const std::vector<std::uint32_t> now = pixels_of(kept);
        if (frame == 0) {
            ASSERT_EQ(kept.changed().size(), 1u);
        } else {
            for (int y = 0; y < kept.height(); ++y) {
                for (int x = 0; x < kept.width(); ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * kept.width() + x;
                    if (now[i] != last[i]) {
                        ASSERT_TRUE(inside(kept.changed(), x, y)) << "frame " << frame << " pixel " << x << ", " << y;
                    }
                }
            }
        }
        for (const auto& r : kept.changed()) yuv.convert(kept.pixels(), kept.stride(), r.x, r.y, r.w, r.h);
        if (frame % step == 0 || frame == frames - 1) {
            panelhost::PanelCanvas whole(run, panel_path);
            whole.draw();
            ASSERT_EQ(pixels_of(whole), now) << "frame " << frame;
            panelhost::Yuv420Frame fresh(whole.width(), whole.height());
            fresh.convert(whole.pixels(), whole.stride(), 0, 0, whole.width(), whole.height());
            ASSERT_EQ(fresh.bytes(), yuv.bytes()) << "frame " << frame;
        }
        last = now;
    }
}

TEST(PanelCanvas, TheDemoApproachKeptIsTheDemoApproachComposedWhole) {
    std::ifstream csv(fs::path(VANDOR_SOURCE_DIR) / "demo" / "approach.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    fly_and_compare((fs::path(VANDOR_SOURCE_DIR) / "demo" / "panel.cfg").string(), text, 30, 300);
}

// The gauges of each frame drawn side by side by three threads (as `fly`
// draws on the cores it has): the same window, frame after frame.
TEST(PanelCanvas, TheDemoApproachDrawnOnThreeThreadsIsTheDemoApproachComposedWhole) {
    std::ifstream csv(fs::path(VANDOR_SOURCE_DIR) / "demo" / "approach.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    fly_and_compare((fs::path(VANDOR_SOURCE_DIR) / "demo" / "panel.cfg").string(), text, 10, 300, 3);
}

TEST(PanelCanvas, OverlappingGaugesAndBoxesOfAnOddSizedWindowKeptAreComposedWhole) {
    const fs::path dir = fs::path(testing::TempDir()) / ("canvas_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path panel = dir / "panel.cfg";
    std::ofstream(panel) << "[Window00]\nsize_mm=301,203\n"
                            "gauge00=Vandor_Gauges!Airspeed, 0, 0, 120\n"
                            "gauge01=Vandor_Gauges!Clock, 60, 50, 100\n"
                            "gauge02=Vandor_Gauges!No_Such_Gauge, 130, 90, 90, 60\n"
                            "gauge03=Vandor_Gauges!Altimeter, 200, 110, 140\n";
    fly_and_compare(panel.string(), "t,airspeed,altitude,clock_second\n0,60,0,0\n3,140,2000,3\n", 1, 1000);
    fs::remove_all(dir);
}

// A picture scaled into a box a part at a time is the picture scaled whole,
// and that is pixman's scaling within 1 per channel (the averaging filter is
// ours; it rounds once where pixman rounds every tap's weight): downwards by
// several factors and upwards (interpolated, by pixman itself), from a
// transparent and from an opaque picture.
TEST(ScalePicture, EveryPartIsTheWholeAndTheWholeIsPixmansScaling) {
    struct Case {
        int from_w, from_h, to_w, to_h;
        cairo_format_t format;
    };
    const auto channels_apart = [](std::uint32_t a, std::uint32_t b) {
        int most = 0;
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    };
    for (const Case& c : {Case{300, 300, 160, 160, CAIRO_FORMAT_ARGB32}, Case{250, 190, 70, 120, CAIRO_FORMAT_RGB24},
                          Case{150, 25, 220, 37, CAIRO_FORMAT_ARGB32}, Case{400, 90, 23, 61, CAIRO_FORMAT_ARGB32}}) {
        cairo_surface_t* from = cairo_image_surface_create(c.format, c.from_w, c.from_h);
        unsigned char* data = cairo_image_surface_get_data(from);
        for (int y = 0; y < c.from_h; ++y)
            for (int x = 0; x < c.from_w; ++x) {
                const std::uint32_t a = (x * 7 + y * 3) % 5 == 0 ? 0 : 255;  // some transparent pixels
                const std::uint32_t v = a == 0 ? 0 : (a << 24) | ((x * 37 + y) & 0xFF) << 16 | ((y * 91) & 0xFF) << 8 | ((x ^ y) & 0xFF);
                std::memcpy(data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(from) + x * 4, &v, 4);
            }
        cairo_surface_mark_dirty(from);
        cairo_surface_t* parts = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.to_w, c.to_h);
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.to_w, c.to_h);
        cairo_surface_t* pixman = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.to_w, c.to_h);
        panelhost::scale_picture(whole, from, {0, 0, c.to_w, c.to_h});
        panelhost::scale_picture(pixman, from, {0, 0, c.to_w, c.to_h}, true);
        // In strips of 7 rows and of 11 columns, each part computed alone.
        for (int y = 0; y < c.to_h; y += 7)
            for (int x = 0; x < c.to_w; x += 11)
                panelhost::scale_picture(parts, from, {x, y, std::min(11, c.to_w - x), std::min(7, c.to_h - y)});
        for (cairo_surface_t* s : {parts, whole, pixman}) cairo_surface_flush(s);
        const int stride = cairo_image_surface_get_stride(whole);
        int most = 0;
        for (int y = 0; y < c.to_h; ++y)
            for (int x = 0; x < c.to_w; ++x) {
                std::uint32_t p, w, q;
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * stride + x * 4;
                std::memcpy(&p, cairo_image_surface_get_data(parts) + at, 4);
                std::memcpy(&w, cairo_image_surface_get_data(whole) + at, 4);
                std::memcpy(&q, cairo_image_surface_get_data(pixman) + at, 4);
                ASSERT_EQ(p, w) << "pixel " << x << ", " << y << " of " << c.from_w << " x " << c.from_h << " into "
                                << c.to_w << " x " << c.to_h;
                most = std::max(most, channels_apart(w, q));
            }
        EXPECT_LE(most, 1) << c.from_w << " x " << c.from_h << " into " << c.to_w << " x " << c.to_h;
        for (cairo_surface_t* s : {parts, whole, pixman, from}) cairo_surface_destroy(s);
    }
}

TEST(Yuv420Frame, ColoursAndPaddingOfAnOddSizedPicture) {
    // 3 x 1: white, black, pure red; padded to 4 x 2 with black.
    const std::uint32_t row[3] = {0xFFFFFF, 0x000000, 0xFF0000};
    panelhost::Yuv420Frame f(3, 1);
    ASSERT_EQ(f.width(), 4);
    ASSERT_EQ(f.height(), 2);
    f.convert(reinterpret_cast<const unsigned char*>(row), 12, 0, 0, 3, 1);
    const std::vector<unsigned char>& b = f.bytes();
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(b[0], 235);  // white
    EXPECT_EQ(b[1], 16);   // black
    EXPECT_EQ(b[2], 82);   // red
    EXPECT_EQ(b[3], 16);   // padding
    for (int i = 4; i < 8; ++i) EXPECT_EQ(b[i], 16);
    // Chroma of the first block (white + three black): grey; of the second (red + three black).
    EXPECT_EQ(b[8], 128);
    EXPECT_EQ(b[9], 119);
    EXPECT_EQ(b[10], 128);
    EXPECT_EQ(b[11], 156);
}

} // namespace
