// Checks of a panel.cfg that need the modules: beyond what the reader reports
// (unknown sections and keys, bad numbers, duplicate lines), every gauge line
// is checked against its module, if the bench has it:
//  - a gauge name the module does not have, with the nearest name it has
//    (blank for underscore and case are the usual slips);
//  - a gauge whose box lies outside its window, or overlaps another's;
//  - a parameter text on a gauge that reads none.
//  - a window without a height, or larger than the bench draws.
// A module that is not found is a note, not a finding: the simulator may have
// gauges that the bench does not; so are the reader's notes (keys of other
// editions). Every module is loaded once for the whole file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/panel/config.h"
#include "host/panel/run.h"

namespace panelhost {

struct LintResult {
    std::vector<Diagnostic> findings;  // every finding, in line order
    std::vector<Diagnostic> notes;     // modules not found, the reader's notes; in line order
};

LintResult lint_panel(const PanelParse& parse, const std::string& panel_path, const std::vector<std::string>& folders);


// The candidate nearest to `name`: first one equal but for case and blank /
// underscore, else the one fewest edits away if that is at most a third of
// the name's length; empty when none is near.
std::string nearest_name(std::string_view name, const std::vector<std::string>& candidates);

// True when the gauge reads its parameter text (false for gauges of modules
// the bench does not know).
bool gauge_reads_parameters(const std::string& module, const std::string& gauge);

// What a gauge of ours would make of its parameter text that its author
// likely did not mean (Registration's keys, Radio_Alt's callout switch).
std::vector<std::string> parameter_problems(std::string_view gauge, std::string_view text);

} // namespace panelhost
