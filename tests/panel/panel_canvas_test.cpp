// The kept window is the window composed whole: frame after frame of a
// flight, the canvas that redraws only what changed holds the same pixels as
// a new canvas drawn from scratch, its changed rectangles cover every pixel
// that changed, and the encoder's frame converted rectangle by rectangle is
// the frame converted whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/flight/player.h"
#include "host/panel/run.h"
#include "host/panel/config.h"
#include "host/panel/canvas.h"
#include "host/flight/video.h"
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

// Flies the panel of `panel_path` through `csv`, checking
// every `step`th frame against a canvas drawn from scratch.
void fly_and_compare(const std::string& panel_path, const std::string& csv, int step, int max_frames) {
    std::ifstream in(panel_path);
    const panelhost::PanelParse parse = panelhost::parse_panel_config(in);
    ASSERT_FALSE(parse.has_errors());
    const panelhost::Flight flight = panelhost::parse_flight(std::string_view(csv));
    standin::clear_played();
    panelhost::PanelRun run(parse.config.windows.at(0), {module_folder()});
    panelhost::FlightPlayer player(flight, run, 18);
    player.advance_to_frame(0);
    panelhost::PanelCanvas kept(run, panel_path);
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
