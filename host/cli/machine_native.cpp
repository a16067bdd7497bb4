// The native bench's side: the modules run on the platform stand-in, which
// the bench sets up as the host's machine would be (the executable's name,
// the main window, a platform call to fail). After every update cycle the
// simulated clock moves on by the update time. The native-only commands and
// subcommands are rows of the command tables (host/script/commands.cpp,
// host/cli/commands.cpp).
#include "host/cli/machine.h"
#include "platform/standin_control.h"

namespace panelhost {

void prepare_standard_output() {}

// Natively fontconfig reads the configuration the bench's environment gives it.

void install_machine(ScriptRunner& runner, const MachineOptions& options) {
    standin::set_host_executable(options.host_exe);
    standin::set_host_window(options.window_class.empty() ? host_window_class(options.host_exe) : options.window_class);
    standin::fail_call(options.fail_call);
    runner.set_after_update([seconds = options.update_seconds] { standin::advance_time(seconds); });
}

} // namespace panelhost
