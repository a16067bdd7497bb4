// Speed of the whole panel (a benchmark, not a test): frames a second of the
// demo panel, each frame one host update of all 22 gauges and the window
// composed; and the demo flight played and drawn frame by frame, as `fly`
// does without the encoder, with its ratio to real time.
//
//   build/native/bin/panel_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "host/flight/player.h"
#include "host/cli/panel_command.h"
#include "host/panel/canvas.h"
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

void BM_DemoFlight(benchmark::State& state) {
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
        for (int frame = 0; frame < player.frame_count(); ++frame) {
            player.advance_to_frame(frame);
            canvas.draw();
            benchmark::DoNotOptimize(canvas.pixels());
        }
        player.finish();
        flown += player.seconds();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetItemsProcessed(state.items_processed() + player.frame_count());
    }
    state.counters["flight_seconds_per_second"] = flown / wall;  // above 1: faster than real time
}
BENCHMARK(BM_DemoFlight)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
