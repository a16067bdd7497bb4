// Heap allocations of the bench's update path and of showing a gauge,
// counted by a replaced operator new (this program's own).
#include <gtest/gtest.h>

#include <sstream>

#include "benchmarks/allocation_counter.h"
#include "benchmarks/full_panel.h"
#include "benchmarks/scripted_flight.h"
#include "host/draw/bitmaps.h"

namespace {

using benchsupport::AllocationScope;
using benchsupport::FullPanel;

// After the first cycles (which size each instance's state and text
// buffers), a cycle of the whole panel allocates nothing, in flight as at
// rest: the gauges' values change, texts grow and shrink.
TEST(UpdateAllocations, NoneInACycleOfTheWholePanel) {
    FullPanel& panel = FullPanel::shared();
    panelhost::VariableStore& vars = panel.host().variables();
    for (int i = 0; i < 3; ++i) panel.cycle();
    const AllocationScope scope;
    for (int i = 0; i < 1000; ++i) {
        vars.set_number(61, 40 + i % 200);         // airspeed
        vars.set_number(74, 100.0 * i);            // altitude
        vars.set_number(84, i % 360);              // heading
        vars.set_number(336, (i % 30) - 10.5);     // volts: the clock's readout text
        vars.set_number(5, i % 60);                // seconds
        vars.set_number(614, 300 - 0.3 * i);       // radio altitude: callouts
        panel.cycle();
    }
    EXPECT_EQ(scope.count().allocations, 0u) << scope.count().bytes << " bytes";
}

// A script's `set` lines allocate nothing once the runner's tokens have been
// that long: names, aliases and ids, whole and decimal values (a scripted
// flight's lines without its updates, run twice: counted the second time).
TEST(UpdateAllocations, NoneInTheSetLinesOfAScriptedFlight) {
    FullPanel& panel = FullPanel::shared();
    std::vector<std::string> lines;
    std::istringstream flight(benchsupport::scripted_flight(200) + "set 61 99.5\nset 0x3D 12\nseti 279 1\n");
    for (std::string line; std::getline(flight, line);)
        if (line != "update") lines.push_back(line);
    std::ostringstream err;
    for (const std::string& line : lines) ASSERT_TRUE(panel.runner().run_line(line, "flight", 1, err)) << err.str();
    const AllocationScope scope;
    for (const std::string& line : lines) panel.runner().run_line(line, "flight", 1, err);
    EXPECT_EQ(scope.count().allocations, 0u) << scope.count().bytes << " bytes";
}

// Showing a gauge checks that the module has each bitmap its records name,
// without copying the bitmaps to see that: the show allocates less than the
// gauge's largest bitmap holds.
TEST(UpdateAllocations, ShowingAGaugeCopiesNoBitmap) {
    FullPanel& panel = FullPanel::shared();
    panelhost::Host& host = panel.host();
    for (gauge::GaugeHeader* header : host.gauges()) {
        std::size_t largest = 0;
        const AllocationScope scope;
        panelhost::Instance& inst = host.show(header, nullptr);
        const std::size_t allocated = scope.count().bytes;
        for (int id : inst.bitmaps)
            if (auto bytes = panelhost::bitmap_resource(panel.module(), id)) largest = std::max(largest, bytes->size());
        host.hide(inst.id);
        EXPECT_LT(allocated, largest) << header->name;
    }
}

} // namespace
