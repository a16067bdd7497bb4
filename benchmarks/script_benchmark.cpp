// Script lines as the bench runs them, on the whole panel (22 gauges shown):
// one `set` line, one `update` line, and a scripted flight's cycle (eight
// `set` lines and an `update`, read from a stream). Figures: README, "Speed";
// instructions per line: benchmarks/script_costs.py.
#include <benchmark/benchmark.h>

#include <sstream>

#include "benchmarks/allocation_counter.h"
#include "benchmarks/full_panel.h"
#include "benchmarks/scripted_flight.h"

namespace {

using benchsupport::AllocationScope;
using benchsupport::FullPanel;

void count_allocations(benchmark::State& state, const AllocationScope& scope) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(scope.count().allocations), benchmark::Counter::kAvgIterations);
}

// One iteration: one line through the runner (tokens, command, handler).
void script_line(benchmark::State& state, const char* line) {
    FullPanel& p = FullPanel::shared();
    std::ostringstream err;
    const std::string text = line;
    if (!p.runner().run_line(text, "benchmark", 1, err)) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    const AllocationScope scope;
    for (auto _ : state) p.runner().run_line(text, "benchmark", 1, err);
    count_allocations(state, scope);
}
BENCHMARK_CAPTURE(script_line, set_name, "set airspeed 120.5");
BENCHMARK_CAPTURE(script_line, set_alias, "set vertical_speed_fpm -500");
BENCHMARK_CAPTURE(script_line, set_id, "set 61 120.5");
BENCHMARK_CAPTURE(script_line, update, "update");

// One iteration: one cycle of a scripted flight, its nine lines read from a
// stream as panelhost reads a script file; items per second: cycles.
void scripted_flight_cycle(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    constexpr int kCycles = 100;
    std::istringstream in(benchsupport::scripted_flight(kCycles));
    std::ostringstream err;
    const AllocationScope scope;
    for (auto _ : state) {
        state.PauseTiming();
        in.clear();
        in.seekg(0);
        state.ResumeTiming();
        if (p.runner().run(in, "benchmark", err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
    state.counters["allocs/cycle"] =
        benchmark::Counter(static_cast<double>(scope.count().allocations) / kCycles, benchmark::Counter::kAvgIterations);
}
BENCHMARK(scripted_flight_cycle);

} // namespace

BENCHMARK_MAIN();
