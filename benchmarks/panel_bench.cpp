// Speed of the whole panel (a benchmark, not a test): frames a second of the
// demo panel, each frame one host update of all 22 gauges and the window
// composed; the demo flight played and drawn frame by frame, as `fly` does
// without the encoder, with its ratio to real time, also with each frame
// converted to the encoder's YUV 4:2:0 (the changed rectangles only); and
// one full-panel PNG of the demo panel, as `panelhost panel` writes it.
// x264 runs beside the drawing in a process of its own; its share is
// measured with ffmpeg itself (README, "Speed").
//
//   build/native/bin/panel_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/flight/player.h"
#include "host/flight/video.h"
#include "host/cli/panel_command.h"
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

void BM_FullPanelFrame(benchmark::State& state) {
    const panelhost::PanelConfig config = demo_panel();
    panelhost::PanelRun run(config.windows.at(0), folders());
    run.tick(1.0 / 18);
    panelhost::PanelCanvas canvas(run, kPanel);
    double airspeed = 60;
    for (auto _ : state) {
        run.values().set_number(61, airspeed += 0.1);  // something moves every frame
        run.tick(1.0 / 18);
        canvas.draw();
        benchmark::DoNotOptimize(canvas.pixels());
    }
    state.SetItemsProcessed(state.iterations());  // frames
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullPanelFrame)->Unit(benchmark::kMillisecond);

// One iteration: one flight of the first `limit` frames of the approach (0:
// all), each frame drawn and, with `yuv`, converted as `fly` hands it to
// the encoder.
void fly_demo(benchmark::State& state, int limit, bool yuv) {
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
        panelhost::Yuv420Frame frame_yuv(canvas.width(), canvas.height());
        const int frames = limit > 0 ? std::min(limit, player.frame_count()) : player.frame_count();
        for (int frame = 0; frame < frames; ++frame) {
            player.advance_to_frame(frame);
            canvas.draw();
            if (yuv)
                for (const panelhost::PanelCanvas::Rect& r : canvas.changed())
                    frame_yuv.convert(canvas.pixels(), canvas.stride(), r.x, r.y, r.w, r.h);
            benchmark::DoNotOptimize(canvas.pixels());
        }
        player.finish();
        flown += frames / 18.0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetItemsProcessed(state.items_processed() + frames);
    }
    state.counters["flight_seconds_per_second"] = flown / wall;  // above 1: faster than real time
}

void BM_DemoFlight(benchmark::State& state) { fly_demo(state, 0, false); }
BENCHMARK(BM_DemoFlight)->Unit(benchmark::kSecond)->Iterations(1);

// Argument: the frames flown (0: the whole approach).
void video_frames(benchmark::State& state) { fly_demo(state, static_cast<int>(state.range(0)), true); }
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
