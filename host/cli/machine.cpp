/*
 * Maps a subcommand's name to its entry point, trying `vars` before the native ones.
 */
#include "host/cli/machine.h"

#include <iostream>

#include "host/cli/vars_command.h"

namespace panelhost {
namespace {

// Passes on only what follows argv[0], so argc must be at least 1.
int vars_main(int argc, char** argv) { return run_vars_command({argv + 1, argv + argc}, std::cout, std::cerr); }

} // namespace

SubcommandMain subcommand_main(std::string_view name) {
    // Subcommands that both benches have.
    if (name == "vars") return vars_main;
    return native_subcommand_main(name);
}

} // namespace panelhost
