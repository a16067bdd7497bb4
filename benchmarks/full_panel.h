// The whole panel in flight, as benchmarks/full_panel.script sets it up: the
// native Vandor module loaded through the bench's own loader, every one of its
// 22 gauges shown, the flight's variables set and one update cycle run.
// Shared by the benchmarks and the allocation tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/host.h"
#include "host/core/loader.h"
#include "host/script/script.h"

namespace benchsupport {

class FullPanel {
public:
    // Throws std::runtime_error when the module or the script fails.
    FullPanel();
    ~FullPanel();
    FullPanel(const FullPanel&) = delete;
    FullPanel& operator=(const FullPanel&) = delete;
    // One panel for the whole program (the host is the one whose services
    // the module reaches).
    static FullPanel& shared();

    panelhost::Host& host() { return *host_; }
    panelhost::LoadedModule& module() { return module_; }
    // Runs script lines as the bench does; throws with the bench's message.
    void run(const std::string& lines);
    // One update cycle of every shown instance, as the script's `update` runs
    // it: the cycle, the fault check and the simulated clock's tick.
    void cycle();
    // The script runner the lines run in.
    panelhost::ScriptRunner& runner() { return *runner_; }
    // The shown instances, in the order shown.
    const std::vector<panelhost::Instance*>& instances() const { return instances_; }

private:
    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
    std::ostringstream out_;
    std::unique_ptr<panelhost::ScriptRunner> runner_;
    std::vector<panelhost::Instance*> instances_;
};

} // namespace benchsupport
