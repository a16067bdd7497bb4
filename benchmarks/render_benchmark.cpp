// Drawing the whole panel (22 gauges at their native size) from the state of
// the last update. Figures: README, "Speed".
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "benchmarks/full_panel.h"
#include "host/draw/render.h"

namespace {

using benchsupport::FullPanel;

// The panel's gauges side by side at their native sizes (3553 x 309 pixels
// in all, about the area of a 1024 x 768 panel).
constexpr int kPanelWidth = 4096, kPanelHeight = 320;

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

// One iteration: every gauge drawn from scratch with draw_instance onto one
// panel-sized surface (what a compositor without a frame cache does; the
// bitmaps' conversions are kept).
void full_panel_draw_instance(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    panelhost::BitmapCache bitmaps(p.module());
    cairo_surface_t* panel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPanelWidth, kPanelHeight);
    cairo_t* cr = cairo_create(panel);
    for (auto _ : state) {
        double x = 0;
        for (panelhost::Instance* inst : p.instances()) {
            cairo_save(cr);
            cairo_translate(cr, x, 0);
            x += panelhost::draw_instance(*inst, bitmaps, cr).width;
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(panel);
}
BENCHMARK(full_panel_draw_instance)->Unit(benchmark::kMillisecond);

// One iteration: a frame of the whole panel into a raw buffer, every gauge's
// state changed since the last frame (its picture drawn again on its cached
// static layers), or none changed (the kept pictures copied).
void full_panel_frame(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    const bool changed = state.range(0) != 0;
    panelhost::BitmapCache bitmaps(p.module());
    panelhost::GaugeRenderer renderer(bitmaps);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
    for (auto _ : state) {
        if (changed)
            for (int id = 1; id <= static_cast<int>(p.instances().size()); ++id) renderer.forget(id);
        int x = 0;
        for (panelhost::Instance* inst : p.instances())
            x += renderer.draw(*inst, pixels.data(), kPanelWidth, kPanelHeight, kPanelWidth * 4, x, 0).width;
    }
}
BENCHMARK(full_panel_frame)->Arg(1)->Arg(0)->ArgName("changed")->Unit(benchmark::kMillisecond);

// One iteration: one gauge's picture drawn again, static layers kept (the
// argument: the instance's place in the panel, 0 to 21).
void gauge_frame(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    panelhost::Instance& inst = *p.instances().at(static_cast<std::size_t>(state.range(0)));
    panelhost::BitmapCache bitmaps(p.module());
    panelhost::GaugeRenderer renderer(bitmaps);
    // The same gauge but for one element's value: a second instance id.
    panelhost::Instance moved;
    moved.id = -1;
    moved.name = inst.name;
    moved.state = inst.state;
    for (auto _ : state) {
        moved.state.back().value += 1;
        renderer.frame(moved);
    }
    state.SetLabel(inst.name);
}
BENCHMARK(gauge_frame)->DenseRange(0, 21)->Unit(benchmark::kMicrosecond);

// One iteration: the flight moves on (airspeed, attitude, altitude, heading,
// vertical speed, engine), one update cycle, then a frame of the whole panel
// into a raw buffer: the gauges whose state changed are drawn again on their
// kept static layers, the others copied.
void full_panel_frame_in_flight(benchmark::State& state) {
    FullPanel& p = FullPanel::shared();
    panelhost::VariableStore& vars = p.host().variables();
    panelhost::BitmapCache bitmaps(p.module());
    panelhost::GaugeRenderer renderer(bitmaps);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
    double t = 0, redrawn = 0;
    for (auto _ : state) {
        t += 1.0 / 18;
        vars.set_number(61, 120 + 10 * std::sin(t));
        vars.set_number(78, 5 * std::sin(t / 3));
        vars.set_number(80, 20 * std::sin(t / 5));
        vars.set_number(74, 3280 - 5 * t);
        vars.set_number(84, std::fmod(30 + t, 360));
        vars.set_number(614, 106.68 - t / 10);
        vars.set_number(1, 2300 + 50 * std::sin(t));
        p.cycle();
        int x = 0;
        for (panelhost::Instance* inst : p.instances()) {
            redrawn += renderer.frame(*inst).redrawn;
            x += renderer.draw(*inst, pixels.data(), kPanelWidth, kPanelHeight, kPanelWidth * 4, x, 0).width;
        }
    }
    state.counters["gauges_redrawn"] = benchmark::Counter(redrawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(full_panel_frame_in_flight)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
