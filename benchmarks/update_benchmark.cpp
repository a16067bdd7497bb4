// Update cycles of the whole panel (22 gauges) and the showing of gauges,
// through the bench's own host. Figures: README, "Speed".
#include <benchmark/benchmark.h>

#include "benchmarks/allocation_counter.h"
#include "benchmarks/full_panel.h"

namespace {

using benchsupport::AllocationScope;
using benchsupport::FullPanel;

// One iteration: one update cycle of every gauge of the panel.
void full_panel_cycle(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    p.cycle();
    const AllocationScope scope;
    for (auto _ : state) p.cycle();
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/cycle"] =
        benchmark::Counter(static_cast<double>(scope.count().allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(full_panel_cycle);

// One iteration: a gauge shown (callback codes 2 and 14) and hidden again.
void show_hide(benchmark::State& state, const char* name) {
    FullPanel& p = FullPanel::shared();
    panelhost::Host& host = p.host();
    gauge::GaugeHeader* header = host.find_gauge(name);
    if (header == nullptr) {
        state.SkipWithError("no such gauge");
        return;
    }
    const AllocationScope scope;
    for (auto _ : state) host.hide(host.show(header, nullptr).id);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(scope.count().allocations), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(scope.count().bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(show_hide, airspeed, "Airspeed");
BENCHMARK_CAPTURE(show_hide, hsi, "HSI");

} // namespace

BENCHMARK_MAIN();
