// The bench's panel commands, each one entry point that main dispatches to:
//
//   panelhost panel PANEL.CFG [--window N] [--gauges DIR]... [-o FILE.png]
//       draws window N (default: the file's first) with every gauge at rest
//   panelhost lint PANEL.CFG [--gauges DIR]...
//       reports everything wrong with the file, FILE:LINE: message; exit 1
//       when there is anything to report, 0 when there is nothing
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/panel_config.h"

namespace panelhost {

int panel_main(int argc, char** argv);  // argv[0] is "panel"
int lint_main(int argc, char** argv);   // argv[0] is "lint"

// Reads and parses a panel.cfg; none (with a message on `err`) when it cannot be read.
std::optional<PanelParse> read_panel_file(const std::string& path, std::ostream& err);

// The window that --window N names (-1: the file's first); null with a message.
const PanelWindow* chosen_window(const PanelConfig& config, int number, const std::string& path, std::ostream& err);

// Options shared by the commands that read a panel.
struct PanelArgs {
    std::string panel;
    int window = -1;
    std::vector<std::string> gauge_dirs;
};
// Takes --window N and --gauges DIR from argv[i]; true when it was one of them
// (i moves past its value). Throws std::invalid_argument with a message.
bool take_panel_option(int argc, char** argv, int& i, PanelArgs& args);

} // namespace panelhost
