// Drawing the whole panel (22 gauges at their native size) from the state of
// the last update. Figures: README, "Speed".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "benchmarks/full_panel.h"
#include "host/render.h"

namespace {

using benchsupport::FullPanel;

// One iteration: every gauge written as a PNG file (the `render` command).
void full_panel_png(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    panelhost::BitmapCache bitmaps(p.module());
    const std::string path = std::string(P_tmpdir) + "/render_benchmark.png";
    for (auto _ : state)
        for (panelhost::Instance* inst : p.instances()) panelhost::render_png(*inst, bitmaps, path);
    std::remove(path.c_str());
}
BENCHMARK(full_panel_png)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
