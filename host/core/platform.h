// The platform seam under the host: what the native bench and panelhost.exe
// do differently to load a module and read its memory. One file per side
// implements it, platform_native.cpp (dlopen, the stand-in's resource table,
// the loaded objects' segments) and platform_windows.cpp (LoadLibrary,
// FindResourceA, VirtualQuery); the build compiles the one of its side.
// platform.cpp holds what both share. Nothing here knows the command line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sound_log.h"

namespace panelhost {

class LoadedModule;
class ModuleBytes;

// The executable name the modules see natively unless told otherwise.
inline constexpr const char* kDefaultHostExecutable = "fs2000.exe";

// The class of the main window that a host executable of this name has:
// "MSCFSMAIN" when the base name's 4th character is "2" or its 1st is "C",
// otherwise "FS98MAIN".
std::string host_window_class(const std::string& executable);

// A panel's module MODULE as a file of this side: MODULE.so natively,
// MODULE.gau on Windows.
std::string module_file_name(const std::string& module);
// The folder of the running bench (the modules lie beside it); empty when it
// cannot be told.
std::string own_folder();
// The machine a panel's modules see: natively the stand-in pretends to be the
// simulator (kDefaultHostExecutable and its main window); on Windows a real
// main window of the class that the bench's own name gives is created, once
// (the modules look for it by the executable's real name). Throws
// std::runtime_error when Windows cannot create it.
void prepare_panel_machine();
// Creates the top-level window of class `window_class` that the modules'
// sound layer looks for (Windows only; never shown). Throws
// std::runtime_error when it cannot.
void create_host_window(const std::string& window_class);
// Simulated time moves on by `seconds`: the stand-in's sound clock natively;
// on Windows real time runs by itself.
void advance_machine_time(double seconds);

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
std::string module_format_problem(ModuleBytes& file);

// Whether the process may write `bytes` bytes at `address`: natively from the
// loaded objects' segments, on Windows from the page protections. Allocates
// nothing: it runs at every install.
bool writable_memory(const void* address, std::size_t bytes);

// A resource of a loaded module, in place (valid while it stays loaded), as
// the simulator finds it: FindResourceA on Windows, the module's
// NativeResources table natively (read directly, so that the bench's own
// reads never count as platform calls of the module). None when the module
// has no such resource.
enum class ResourceType { bitmap, wave };
std::optional<std::span<const unsigned char>> module_resource(const LoadedModule& module, ResourceType type, int id);

// A bitmap resource: a device-independent bitmap, with or without the
// 14-byte file header in front.
inline std::optional<std::span<const unsigned char>> bitmap_resource(const LoadedModule& module, int id) {
    return module_resource(module, ResourceType::bitmap, id);
}

// What the modules asked of DirectSound, in one form on both sides
// (platform/sound_log.h): natively the stand-in records it; panelhost.exe
// records the module's real calls through its imports of DirectSoundCreate
// and FindResourceA (sound_log_windows.cpp). The operations since the last
// take, in order, and what the modules hold now.
using soundlog::HeldObjects;
using soundlog::kKeptSoundOps;
using soundlog::SoundField;
using soundlog::SoundOp;
std::vector<SoundOp> take_sound_ops();
HeldObjects held_objects();

// Moves the sound clock on (after each update cycle): a buffer reports
// playing until its length at its rate has passed in this clock, on both
// sides, whatever the speed of the run.
void advance_sound_clock(double seconds);

} // namespace panelhost
