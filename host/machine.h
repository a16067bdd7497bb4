// The machine the modules run on, as the bench sets it up, and everything
// else that differs between the native bench and panelhost.exe. One file per
// side implements this header: machine_native.cpp (the platform stand-in,
// dlopen, drawing) and machine_windows.cpp (real Windows, or Wine); the build
// compiles the one of its side. machine.cpp holds what both share.
#pragma once

#include <string>
#include <string_view>

#include "host/commands.h"
#include "host/script.h"

namespace panelhost {

struct MachineOptions {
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

// Standard output as the bench writes it: the same bytes on every side.
void prepare_standard_output();

// Sets the machine up as the options say (native: the stand-in's executable
// name, main window and failing call; Windows: a real main window), moves the
// clock on after every update cycle, and adds the native-only commands of the
// command table. Throws ScriptError when the machine cannot be set up.
void install_machine(ScriptRunner& runner, const MachineOptions& options);

// Modules as this side loads them: dlopen natively, LoadLibrary on Windows.
// load_module sets `error` and gives null when it cannot.
void* load_module(const std::string& path, std::string& error);
void* module_symbol(void* handle, const char* name);
void unload_module(void* handle);
// The bytes that the exported object at `address` holds: the symbol's size
// natively; on Windows, which records no sizes, to the end of its section.
std::size_t module_symbol_bytes(void* handle, const void* address);
// What is wrong with a module file of this side's format (ELF natively, PE
// on Windows), or nothing.
std::string module_format_problem(const unsigned char* bytes, std::size_t size);

// The entry point of a native-only subcommand, or null (Windows: always).
SubcommandMain native_subcommand_main(std::string_view name);

} // namespace panelhost
