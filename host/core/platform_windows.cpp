// The Windows side of the platform seam: modules load with LoadLibrary and
// are checked as PE images, records are read against the pages'
// protections, resources come through FindResourceA; a loaded module's sound
// imports are watched for the sound log (sound_log_windows.cpp).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/core/loader.h"
#include "host/core/module_file.h"
#include "host/core/platform.h"
#include "host/core/sound_log_windows.h"

namespace panelhost {

namespace {

// What LoadLibrary's error codes mean for a module that passed the file check.
std::string windows_error_meaning(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access denied (a folder, or a file this user may not read)";
    case ERROR_BAD_EXE_FORMAT: return "not a 32-bit Windows module";
    case ERROR_MOD_NOT_FOUND: return "not found: the file, or a DLL it needs";
    case ERROR_PROC_NOT_FOUND: return "a DLL it needs lacks a function it imports";
    case ERROR_DLL_INIT_FAILED: return "its entry point reported failure";
    case ERROR_NOACCESS: return "it faulted while loading";
    default: return "Windows error " + std::to_string(code);
    }
}

} // namespace

std::string module_file_name(const std::string& module) { return module + ".gau"; }

std::string own_folder() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // With / between folders, as the messages that name it natively have.
    std::string exe(path, n);
    std::replace(exe.begin(), exe.end(), '\\', '/');
    const std::size_t sep = exe.rfind('/');
    return n == 0 || sep == std::string::npos ? std::string() : exe.substr(0, sep);
}

void create_host_window(const std::string& window_class) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = window_class.c_str();
    if (RegisterClassA(&wc) == 0)
        throw std::runtime_error("cannot register window class " + window_class + ": Windows error " +
                                 std::to_string(GetLastError()));
    HWND window = CreateWindowA(window_class.c_str(), "panelhost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr)
        throw std::runtime_error("cannot create the " + window_class + " window: Windows error " +
                                 std::to_string(GetLastError()));
}

void prepare_panel_machine() {
    static bool created = false;
    if (created) return;
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    create_host_window(host_window_class(path));
    created = true;
}

void advance_machine_time(double) {}

void* load_module(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) {
        const DWORD code = GetLastError();
        error = "cannot load " + path + ": " + windows_error_meaning(code) + " (Windows error " + std::to_string(code) + ")";
    } else {
        watch_module_imports(h);  // the sound log, before any gauge runs
    }
    return reinterpret_cast<void*>(h);
}

void* module_symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void unload_module(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

// Page protections as the loader set them from the module's section flags:
// a read-only section (.rdata) is mapped PAGE_READONLY.
bool writable_memory(const void* address, std::size_t bytes) {
    constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = at + bytes;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD) || !(info.Protect & kWritable)) return false;
        at = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// Exports carry no sizes: the bytes from `address` to the end of the image
// section that holds it, as the loaded image's own headers give them.
std::size_t module_symbol_bytes(void* handle, const void* address) {
    const auto* base = static_cast<const unsigned char*>(handle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    const auto rva = static_cast<std::uintptr_t>(static_cast<const unsigned char*>(address) - base);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::uintptr_t start = section->VirtualAddress, length = section->Misc.VirtualSize;
        if (rva >= start && rva - start < length) return static_cast<std::size_t>(length - (rva - start));
    }
    return 0;
}

std::string module_format_problem(ModuleBytes& file) { return pe_module_problem(file); }

std::optional<std::span<const unsigned char>> module_resource(const LoadedModule& module, ResourceType type, int id) {
    if (id < 0 || id > 0xFFFF) return std::nullopt;
    HMODULE h = static_cast<HMODULE>(module.raw_handle());
    // RT_BITMAP, or the type the resource script names "WAVE".
    HRSRC r = type == ResourceType::bitmap ? FindResourceA(h, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2))
                                           : FindResourceA(h, MAKEINTRESOURCEA(id), "WAVE");
    if (r == nullptr) return std::nullopt;
    HGLOBAL g = LoadResource(h, r);
    const void* p = g ? LockResource(g) : nullptr;
    const DWORD n = SizeofResource(h, r);
    if (p == nullptr || n == 0) return std::nullopt;
    return std::span<const unsigned char>(static_cast<const unsigned char*>(p), n);
}

} // namespace panelhost
