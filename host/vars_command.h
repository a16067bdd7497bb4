// `panelhost vars [--markdown | --json] [GAUGE]`: the catalogue of host
// variables (all of them, or what one gauge reads), and the README's gauge
// table generated from the same data.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace panelhost {

// `args` are the words after "vars". Returns the process exit code.
int run_vars_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace panelhost
