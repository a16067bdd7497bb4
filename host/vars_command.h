// `panelhost vars [--markdown | --json] [GAUGE | VARIABLE]`: the catalogue of
// host variables (all of them, what one gauge reads, or one variable by name,
// alias or id), and the README's gauge table generated from the same data.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace panelhost {

// `args` are the words after "vars". Returns the process exit code.
int run_vars_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace panelhost
