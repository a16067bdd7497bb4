// The machine the modules run on, as the bench sets it up for a script. One
// file per side implements this header: machine_native.cpp (the platform
// stand-in) and machine_windows.cpp (real Windows, or Wine: the simulator's
// main window, real-time pacing); the build compiles the one of its side. How
// a module is loaded and read is the core's platform seam
// (host/core/platform.h).
#pragma once

#include <string>
#include <string_view>

#include "host/core/platform.h"
#include "host/script/script.h"

namespace panelhost {

struct MachineOptions {
    std::string host_exe = kDefaultHostExecutable;  // native: the name the module sees
    long fail_call = 0;                   // native: the Nth platform call fails; 0 none
    double update_seconds = 1.0 / 18;     // simulated time per update cycle
    bool real_time = false;               // panelhost.exe: sleep that long per update cycle
    std::string window_class;             // the main window's class; empty: the one the host's name has
};

// Standard output and error as the bench writes them: the same bytes on every side.
void prepare_standard_output();

// Sets the machine up as the options say (native: the stand-in's executable
// name, main window and failing call; Windows: a real main window), moves the
// clock on after every update cycle, and adds the native-only commands of the
// command table. Throws ScriptError when the machine cannot be set up.
void install_machine(ScriptRunner& runner, const MachineOptions& options);

} // namespace panelhost
