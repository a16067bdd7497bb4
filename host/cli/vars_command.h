// `panelhost vars [--markdown | --json | --flight] [GAUGE | VARIABLE]`: the catalogue of
// host variables (all of them, what one gauge reads, or one variable by name,
// alias or id), the README's gauge table generated from the same data, and a
// flight CSV of those variables for `panelhost fly` to start from.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace panelhost {

// `args` are the words after "vars". Returns the process exit code.
int run_vars_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace panelhost
