// One window of a panel.cfg, running: each gauge module it names loaded once
// (found by name in the gauge folders), each gauge line shown as an instance
// of that module's host, updated together tick by tick as the simulator does.
//
// Module folders, in the order searched: every --gauges DIR, the panel's
// ../gauges/, and the folder of panelhost itself (dist/native/ holds the
// modules beside it). A module name is a plain file name: one with a folder
// separator, a leading dot or dash, or a control character is refused, so no
// line of a panel.cfg reaches outside those folders or reads as an option.
//
// A gauge of a module that is not found, or a name its module does not have,
// stays on the panel as a labelled box: a panel is drawn even when some of
// its gauges are missing.
#pragma once

#include <memory>
#include <string>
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

// The native module file for MODULE in `folders`; empty when none is there.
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

class PanelRun {
public:
    // Loads the modules and shows the gauges of `window` (kept by reference).
    PanelRun(const PanelWindow& window, const std::vector<std::string>& folders);
    ~PanelRun();
    PanelRun(const PanelRun&) = delete;
    PanelRun& operator=(const PanelRun&) = delete;

    // One update cycle of every gauge, in panel order; then the sound clock
    // moves on by `seconds`. Throws PanelError for a gauge fault.
    void tick(double seconds);

    // Every host variable of every module's host.
    void set_number(std::int32_t id, double value);
    void set_integer(std::int32_t id, std::int32_t value);

    // A click at pixel (x, y) of the first shown instance of gauge `name`;
    // throws PanelError when the panel shows no such gauge.
    void click(const std::string& name, int x, int y);

    const PanelWindow& window() const { return window_; }
    std::vector<PlacedGauge>& gauges() { return gauges_; }
    // Notes for the user: modules not found, gauges their module does not have.
    const std::vector<std::string>& notes() const { return notes_; }
    // Modules that gauge lines name and the folders do not hold.
    const std::vector<std::string>& missing_modules() const { return missing_; }
    // Sets the gauge's place and size from its line (after its first update),
    // for callers that update the gauges themselves.
    void place(PlacedGauge& g);

private:
    PanelModule* module(const std::string& name);

    const PanelWindow& window_;
    std::vector<std::string> folders_;
    std::vector<std::unique_ptr<PanelModule>> modules_;
    std::vector<std::string> missing_;  // modules looked for and not found
    std::vector<PlacedGauge> gauges_;
    std::vector<std::string> notes_;
};

} // namespace panelhost
