// Native stand-in: module resources, global memory, module file name, window
// lookup and wsprintfA.
//
// Resources: a native module carries the table NativeResources (generated from
// its resource list); FindResourceA looks it up in the module that the handle
// names (a dlopen handle) and finds an entry by type name and number, as the
// Windows loader finds "WAVE" and RT_BITMAP resources.
#include <dlfcn.h>
#include <link.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/native_resources.h"
#include "platform/standin.h"
#include "platform/standin_control.h"
#include "standin_internal.h"

namespace standin {
namespace {

std::string g_host_executable = "C:\\FS2000\\fs2000.exe";
std::string g_window_class;
long g_fail_countdown = 0;

// The window the bench created; its address is the handle.
char g_window;

// Global memory blocks carry their size in front of the caller's bytes. The
// blocks not yet freed stay listed: what a module leaves allocated is counted
// (and stays reachable, so a leak checker does not blame the bench for it).
struct GlobalBlock {
    std::size_t size;
    alignas(16) unsigned char data[1];
};
struct GlobalBlocks {
    std::vector<GlobalBlock*> list;
    ~GlobalBlocks() {
        for (GlobalBlock* b : list) std::free(b);
    }
};
GlobalBlocks g_global_blocks;

// The names of the platform calls, kept only while a test asks for them: a
// long run makes millions of calls and nothing else reads them.
bool g_log_calls = false;
std::vector<std::string> g_calls;
int g_last_wave_resource = 0;

} // namespace

void* host_window_handle() { return &g_window; }
long live_global_blocks() { return static_cast<long>(g_global_blocks.list.size()); }
void note_wave_resource(int id) { g_last_wave_resource = id; }
int last_wave_resource() { return g_last_wave_resource; }
std::vector<std::string> take_calls() { return std::exchange(g_calls, {}); }

void set_host_executable(const std::string& path) { g_host_executable = path; }
void set_host_window(const std::string& class_name) { g_window_class = class_name; }
void fail_call(long n) { g_fail_countdown = n; }
void log_calls(bool on) {
    g_log_calls = on;
    if (!on) std::vector<std::string>().swap(g_calls);
}

// Called from module code: nothing may throw out of it.
bool call_fails(const char* name) {
    try {
        if (g_log_calls) g_calls.emplace_back(name);
    } catch (...) {
    }
    if (g_fail_countdown <= 0 || --g_fail_countdown != 0) return false;
    LoggedOp failed{.op = "fail"};
    failed.add({.key = "call", .number = 0, .text = name});
    record(failed);
    return true;
}

} // namespace standin

namespace {

// A module handle is the dynamic loader's handle of an object it has loaded
// (its link map entry). Any other word is no module: the call fails, as on
// Windows, and the word is compared, never followed.
bool is_loaded_object(const void* handle) {
    void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    const bool listed = self != nullptr && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr;
    if (self != nullptr) dlclose(self);
    if (!listed) return false;
    while (map->l_prev != nullptr) map = map->l_prev;
    for (; map != nullptr; map = map->l_next)
        if (map == handle) return true;
    return false;
}

const NativeResource* resources_of(HMODULE module) {
    if (module == nullptr || !is_loaded_object(module)) return nullptr;
    return static_cast<const NativeResource*>(dlsym(reinterpret_cast<void*>(module), "NativeResources"));
}

bool type_matches(const char* entry_type, LPCSTR type) {
    if (IS_INTRESOURCE(type)) return reinterpret_cast<std::uintptr_t>(type) == 2 && std::strcmp(entry_type, "BITMAP") == 0;
    return std::strcmp(entry_type, type) == 0;
}

} // namespace

extern "C" {

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (standin::call_fails("FindResourceA")) return nullptr;
    const NativeResource* table = resources_of(module);
    if (table == nullptr || name == nullptr || type == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    for (const NativeResource* r = table; r->type != nullptr; ++r) {
        if (r->id == id && type_matches(r->type, type)) {
            if (std::strcmp(r->type, "WAVE") == 0) standin::note_wave_resource(id);
            return reinterpret_cast<HRSRC>(const_cast<NativeResource*>(r));
        }
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (standin::call_fails("LoadResource")) return nullptr;
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL data) {
    if (standin::call_fails("LockResource")) return nullptr;
    if (data == nullptr) return nullptr;
    return const_cast<unsigned char*>(reinterpret_cast<const NativeResource*>(data)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (standin::call_fails("SizeofResource")) return 0;
    if (resource == nullptr) return 0;
    return reinterpret_cast<const NativeResource*>(resource)->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    if (standin::call_fails("GlobalAlloc")) return nullptr;
    auto* block = static_cast<standin::GlobalBlock*>(std::malloc(sizeof(standin::GlobalBlock) + bytes));
    if (block == nullptr) return nullptr;
    block->size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->data, 0, bytes);
    try {
        standin::g_global_blocks.list.push_back(block);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(block);
}

LPVOID GlobalLock(HGLOBAL memory) {
    if (standin::call_fails("GlobalLock")) return nullptr;
    if (memory == nullptr) return nullptr;
    return reinterpret_cast<standin::GlobalBlock*>(memory)->data;
}

BOOL GlobalUnlock(HGLOBAL) {
    standin::call_fails("GlobalUnlock");  // counted; the result says only whether a lock remains
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    if (standin::call_fails("GlobalFree")) return memory;
    auto* block = reinterpret_cast<standin::GlobalBlock*>(memory);
    auto& blocks = standin::g_global_blocks.list;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (*it == block) {
            blocks.erase(it);
            std::free(block);
            return nullptr;
        }
    }
    return memory;  // not a block of ours
}

DWORD GetModuleFileNameA(HMODULE, LPSTR name, DWORD size) {
    if (standin::call_fails("GetModuleFileNameA")) return 0;
    if (name == nullptr || size == 0) return 0;
    const std::string& path = standin::g_host_executable;
    const DWORD n = static_cast<DWORD>(path.size() < size ? path.size() : size - 1);
    std::memcpy(name, path.data(), n);
    name[n] = '\0';
    return n;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR) {
    if (standin::call_fails("FindWindowA")) return nullptr;
    if (class_name == nullptr || standin::g_window_class.empty() || standin::g_window_class != class_name) return nullptr;
    return reinterpret_cast<HWND>(&standin::g_window);
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
    // Win32 writes at most 1024 bytes.
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, 1024, format, args);
    va_end(args);
    return n < 0 ? 0 : (n > 1023 ? 1023 : n);
}

} // extern "C"
