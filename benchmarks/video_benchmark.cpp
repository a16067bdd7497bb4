// The demo panel's pictures as `panelhost fly` and `panelhost panel` make
// them, without the encoder: the approach played frame by frame, each frame
// composed and converted to the encoder's YUV 4:2:0 (the changed rectangles
// only), with its ratio to real time; and one full-panel PNG of the demo
// panel. Figures: README, "Speed". x264 runs beside the drawing in its own
// process; its share is measured with ffmpeg itself (README).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/flight/player.h"
#include "host/flight/video.h"
#include "host/panel/canvas.h"
#include "host/panel/config.h"
#include "platform/standin_mixer.h"

namespace {

const std::string kPanel = std::string(VANDOR_SOURCE_DIR) + "/demo/panel.cfg";
const std::string kFlight = std::string(VANDOR_SOURCE_DIR) + "/demo/approach.csv";

std::vector<std::string> folders() { return {std::filesystem::path(VANDOR_MODULE_PATH).parent_path().string()}; }

panelhost::PanelConfig demo_panel() {
    std::ifstream in(kPanel);
    return panelhost::parse_panel_config(in).config;
}

// Argument: the frames flown (0: the whole approach). One iteration is one flight.
void video_frames(benchmark::State& state) {
    std::ifstream csv(kFlight);
    const panelhost::Flight flight = panelhost::parse_flight(csv);
    const panelhost::PanelConfig config = demo_panel();
    double flown = 0, wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        standin::clear_played();
        panelhost::PanelRun run(config.windows.at(0), folders());
        panelhost::FlightPlayer player(flight, run, 18);
        player.advance_to_frame(0);
        panelhost::PanelCanvas canvas(run, kPanel);
        panelhost::Yuv420Frame yuv(canvas.width(), canvas.height());
        const int frames = state.range(0) > 0 ? std::min<int>(static_cast<int>(state.range(0)), player.frame_count())
                                              : player.frame_count();
        for (int frame = 0; frame < frames; ++frame) {
            player.advance_to_frame(frame);
            canvas.draw();
            for (const panelhost::PanelCanvas::Rect& r : canvas.changed())
                yuv.convert(canvas.pixels(), canvas.stride(), r.x, r.y, r.w, r.h);
            benchmark::DoNotOptimize(yuv.bytes().data());
        }
        flown += frames / 18.0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetItemsProcessed(state.items_processed() + frames);
    }
    state.counters["times_real_time"] = flown / wall;
}
BENCHMARK(video_frames)->Arg(90)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

// One iteration: the demo panel at rest composed whole and written as a PNG
// file (what `panelhost panel` does once its module is loaded).
void panel_png(benchmark::State& state) {
    const panelhost::PanelConfig config = demo_panel();
    panelhost::PanelRun run(config.windows.at(0), folders());
    run.tick(0);
    const std::string path = std::string(P_tmpdir) + "/video_benchmark_panel.png";
    for (auto _ : state) {
        panelhost::PanelCanvas canvas(run, kPanel);
        canvas.draw();
        std::string error;
        if (!canvas.write_png(path, error)) state.SkipWithError(error.c_str());
    }
    std::remove(path.c_str());
}
BENCHMARK(panel_png)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
