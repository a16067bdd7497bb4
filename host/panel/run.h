// One window of a panel.cfg, running: each gauge module it names loaded once
// (found by name in the gauge folders), each gauge line shown as an instance
// of that module's host, updated together tick by tick as the simulator does.
//
// Module folders, in the order searched: every --gauges DIR, the panel's
// ../gauges/, and the folder of panelhost itself (dist/native/ holds the .so
// modules beside panelhost, dist/ the .gau files beside panelhost.exe). A module name is a plain file name: one with a folder
// separator, a leading dot or dash, or a control character is refused, so no
// line of a panel.cfg reaches outside those folders or reads as an option.
//
// A gauge of a module that is not found, or a name its module does not have,
// stays on the panel as a labelled box: a panel is drawn even when some of
// its gauges are missing. The panel, fly and serve commands all run their
// gauges through this one loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/draw/bitmaps.h"
#include "host/core/host.h"
#include "host/core/loader.h"
#include "host/panel/config.h"

namespace panelhost {

struct PanelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True for a name that may be used as a file name inside a folder.
bool plain_file_name(const std::string& name);

// The folders searched for modules, for a panel at `panel_path`.
std::vector<std::string> module_folders(const std::string& panel_path, const std::vector<std::string>& gauge_dirs);

// The module file for MODULE in `folders` (MODULE.so natively, MODULE.gau on
// Windows; case-blind); empty when none is there.
std::string find_module_file(const std::string& module, const std::vector<std::string>& folders);

// A gauge module loaded once for the panel, with its own host.
struct PanelModule {
    std::string name;
    std::string path;
    LoadedModule module;
    std::unique_ptr<Host> host;
    std::unique_ptr<BitmapCache> bitmaps;
};

struct PlacedGauge {
    const PanelGauge* config = nullptr;
    PanelModule* module = nullptr;  // null: the module was not found
    Instance* instance = nullptr;   // null: drawn as a labelled box
    std::string label;              // "MODULE!GAUGE"
    // Place and size in the window's design units, once known (after the first update).
    int x = 0, y = 0, w = 0, h = 0;
};

// A gauge fault that the run caught: the gauge line's key and the host's message.
struct RunFault {
    std::string key;
    std::string message;
};

// How a run makes its calls into the modules and what it does with a fault.
struct RunOptions {
    // The one variable store that every module's host reads; null: the run's own.
    VariableStore* values = nullptr;
    // True (panel, fly): the first gauge fault ends the run with PanelError.
    // False (serve): faults, and records the host refused, are kept for
    // take_faults and the run goes on.
    bool stop_on_fault = true;
    // Keep the key events the gauges send, for take_events (else dropped).
    bool keep_events = false;
    // Told before each call into a module: which module, which gauge (null:
    // none yet, as while a module loads) and the phase ("load", "show",
    // "update", "click", "hide"); the live panel's worker keeps it where its
    // server can read it after a crash.
    std::function<void(const std::string& module, const PlacedGauge* gauge, const char* phase)> before_call;
};

// The one loop that runs a panel's gauges: it shows them, ticks them, makes
// the clicks, drains each host's key events, faults and warnings, and tells
// who asks (before_call) of every call into a module. A module that crashes
// ends the process it runs in: the live panel runs this loop in a worker
// process of its own (host/serve/worker.h).
class PanelRun {
public:
    // Loads the modules and shows the gauges of `window` (kept by reference).
    PanelRun(const PanelWindow& window, const std::vector<std::string>& folders, RunOptions options = {});
    ~PanelRun();
    PanelRun(const PanelRun&) = delete;
    PanelRun& operator=(const PanelRun&) = delete;

    // One update cycle of every gauge, in panel order; then the sound clock
    // moves on by `seconds`.
    void tick(double seconds);

    // The variables every module's host reads.
    VariableStore& values() { return *values_; }

    // A mouse action with `flags` at pixel `point` of gauge `g`'s background.
    MouseHit click(PlacedGauge& g, gauge::PixelPoint point, std::uint32_t flags);
    // A real mouse's click (the button down, then up) at pixel (x, y) of the
    // first shown instance of gauge `name`; false when the panel shows none.
    bool click(const std::string& name, int x, int y);

    std::vector<RunFault> take_faults() { return std::exchange(faults_, {}); }
    std::vector<KeyEvent> take_events() { return std::exchange(events_, {}); }

    const PanelWindow& window() const { return window_; }
    std::vector<PlacedGauge>& gauges() { return gauges_; }
    // Notes for the user: modules not found, gauges their module does not
    // have, bitmaps the records name and the module lacks.
    const std::vector<std::string>& notes() const { return notes_; }
    std::vector<std::string> take_notes() { return std::exchange(notes_, {}); }
    // Modules that gauge lines name and the folders do not hold.
    const std::vector<std::string>& missing_modules() const { return missing_; }
    // Sets the gauge's place and size from its line (after its first update).
    void place(PlacedGauge& g);

private:
    PanelModule* module(const std::string& name);
    // Runs `call` (phase `phase` of gauge `g`); false when a record the host
    // refused ended it (report mode).
    bool call(const std::string& module, const PlacedGauge* g, const char* phase, const std::function<void()>& call);
    // The host's faults, warnings and key events after a call into gauge `g`.
    void drain(PlacedGauge& g);

    const PanelWindow& window_;
    std::vector<std::string> folders_;
    RunOptions options_;
    VariableStore own_values_;
    VariableStore* values_;
    std::vector<std::unique_ptr<PanelModule>> modules_;
    std::vector<std::string> missing_;  // modules looked for and not found
    std::vector<PlacedGauge> gauges_;
    std::vector<std::string> notes_;
    std::vector<RunFault> faults_;
    std::vector<KeyEvent> events_;
};

} // namespace panelhost
