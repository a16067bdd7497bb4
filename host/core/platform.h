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

namespace panelhost {

class LoadedModule;
class ModuleBytes;

// The executable name the modules see natively unless told otherwise.
inline constexpr const char* kDefaultHostExecutable = "fs2000.exe";

// The class of the main window that a host executable of this name has:
// "MSCFSMAIN" when the base name's 4th character is "2" or its 1st is "C",
// otherwise "FS98MAIN".
std::string host_window_class(const std::string& executable);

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

} // namespace panelhost
