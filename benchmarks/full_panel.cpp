/*
 * Loads the module, builds a host and a script runner on it, and plays the panel script to show
 * the gauges. Later calls work on that same host, so variables and simulated time carry over
 * between users of the shared panel.
 */
#include "benchmarks/full_panel.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/cli/machine.h"
#include "platform/standin_control.h"

namespace benchsupport {

FullPanel::FullPanel() {
    std::string error;
    if (!module_.open(VANDOR_MODULE_PATH, error)) throw std::runtime_error(error);
    host_ = std::make_unique<panelhost::Host>(module_);
    runner_ = std::make_unique<panelhost::ScriptRunner>(*host_, out_);
    panelhost::install_machine(*runner_, panelhost::MachineOptions{});
    std::ifstream in(FULL_PANEL_SCRIPT);
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = script.rfind("UPDATES");
    if (script.empty() || at == std::string::npos) throw std::runtime_error("cannot read " FULL_PANEL_SCRIPT);
    // The last UPDATES in the text, 7 characters long, gives way to 1; earlier ones stay.
    script = script.substr(0, at) + "1" + script.substr(at + 7);
    run(script);
    // Ids are tried from 1 up; the first without an instance ends the list.
    for (int id = 1; panelhost::Instance* inst = host_->instance(id); ++id) instances_.push_back(inst);
}

FullPanel& FullPanel::shared() {
    static FullPanel panel;
    return panel;
}

FullPanel::~FullPanel() {
    // The runner was built on a reference to the host, so it goes first.
    runner_.reset();
    host_.reset();
}

void FullPanel::run(const std::string& lines) {
    std::istringstream in(lines);
    std::ostringstream err;
    if (runner_->run(in, "benchmark", err) != 0) throw std::runtime_error(err.str());
}

void FullPanel::cycle() {
    host_->update_all();
    if (!host_->take_faults().empty()) throw std::runtime_error("a gauge fault in the update cycle");
    standin::advance_time(1.0 / 18);
}

} // namespace benchsupport
