// The bench's side of the sound platform. Natively it sets up the platform
// stand-in as the host's machine would be (the executable's name, the main
// window) and adds the commands that read and steer it; as panelhost.exe it
// creates the real main window that the module looks for.
#pragma once

#include <string>

#include "host/script.h"

namespace panelhost {

struct SoundBenchOptions {
    std::string host_exe = "fs2000.exe";  // native: the name the module sees
    long fail_call = 0;                   // native: the Nth platform call fails; 0 none
    double update_seconds = 1.0 / 18;     // simulated time per update cycle
    bool real_time = false;               // panelhost.exe: sleep that long per update cycle
    std::string window_class;             // the main window's class; empty: the one the host's name has
};

// The class of the main window that a host executable of this name has:
// "MSCFSMAIN" when the base name's 4th character is "2" or its 1st is "C",
// otherwise "FS98MAIN".
std::string host_window_class(const std::string& executable);

// Creates the main window (Windows: a real hidden top-level window of that
// class); false with `error` set when it cannot.
bool create_host_window(const std::string& window_class, std::string& error);

void install_sound_bench(ScriptRunner& runner, Host& host, const SoundBenchOptions& options);

} // namespace panelhost
