// The bench's panel commands, each one entry point that main dispatches to:
//
//   panelhost panel PANEL.CFG [--window N] [--gauges DIR]... [-o FILE.png]
//       draws window N (default: the file's first) with every gauge at rest
//   panelhost lint PANEL.CFG [--gauges DIR]...
//       reports everything wrong with the file, FILE:LINE: message; exit 1
//       when there is anything to report, 0 when there is nothing
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/panel/config.h"

namespace panelhost {

int panel_main(int argc, char** argv);  // argv[0] is "panel"
int lint_main(int argc, char** argv);   // argv[0] is "lint"

// Options shared by the commands that read a panel.
struct PanelArgs {
    std::string panel;
    int window = -1;
    std::vector<std::string> gauge_dirs;
};
// Reads a command's options: --help, --window N (when `window`), --gauges DIR
// and whatever `extra` takes (true when argv[i] was its option; it moves i
// past the value, with option_value). Other arguments go to `positional`.
// Returns the exit code when the command is to stop: 0 after --help, 2 after
// a message for a bad option.
std::optional<int> read_command_line(int argc, char** argv, const char* usage, bool window, PanelArgs& args,
                                     std::vector<std::string>& positional,
                                     const std::function<bool(const std::string&, int&)>& extra);
// The value after argv[i]; throws std::invalid_argument when there is none.
const char* option_value(int argc, char** argv, int& i);
// Prints "panelhost COMMAND: message" and the usage; returns 2.
int usage_error(const char* command, const std::string& message, const char* usage);

} // namespace panelhost
