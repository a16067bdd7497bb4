// The native side of the platform seam: modules load with dlopen and are
// checked as ELF files, records are read against the loaded objects'
// segments, resources come from the module's own NativeResources table.
#include <dlfcn.h>
#include <unistd.h>
#include <link.h>

#include <cstdint>
#include <cstring>

#include "host/core/loader.h"
#include "host/core/module_file.h"
#include "host/core/platform.h"
#include "platform/native_resources.h"
#include "platform/standin_control.h"

namespace panelhost {

std::string module_file_name(const std::string& module) { return module + ".so"; }

std::string own_folder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

void prepare_panel_machine() {
    standin::set_host_executable(kDefaultHostExecutable);
    standin::set_host_window(host_window_class(kDefaultHostExecutable));
}

void advance_machine_time(double seconds) { standin::advance_time(seconds); }

void* load_module(const std::string& path, std::string& error) {
    // A path without a slash would be searched for on the library path.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    void* h = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
    }
    return h;
}

void* module_symbol(void* handle, const char* name) { return dlsym(handle, name); }

// Natively the records live in the loaded objects' segments: a segment the
// object maps read-only (no PF_W), or one that the loader makes read-only
// after relocation (PT_GNU_RELRO, where `const` records with addresses land),
// is not writable. An address in no loaded object (the heap, a stack) is.
bool writable_memory(const void* address, std::size_t bytes) {
    struct Query {
        std::uintptr_t from, to;
        bool writable = true;
    } q{reinterpret_cast<std::uintptr_t>(address), reinterpret_cast<std::uintptr_t>(address) + bytes};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            bool inside = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& p = info->dlpi_phdr[i];
                if (p.p_type != PT_LOAD && p.p_type != PT_GNU_RELRO) continue;
                const std::uintptr_t start = info->dlpi_addr + p.p_vaddr, end = start + p.p_memsz;
                if (q.to <= start || q.from >= end) continue;
                if (p.p_type == PT_LOAD) inside = true;
                if (p.p_type == PT_GNU_RELRO || !(p.p_flags & PF_W)) q.writable = false;
            }
            return inside ? 1 : 0;  // the object that holds it answers
        },
        &q);
    return q.writable;
}

void unload_module(void* handle) { dlclose(handle); }

// The size of the exported object at `address`, from the module's symbol table.
std::size_t module_symbol_bytes(void*, const void* address) {
    Dl_info info;
    void* entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr || info.dli_saddr != address)
        return 0;
    return static_cast<std::size_t>(static_cast<const ElfW(Sym)*>(entry)->st_size);
}

std::string module_format_problem(const unsigned char* bytes, std::size_t size) { return elf_module_problem(bytes, size); }

std::optional<std::span<const unsigned char>> module_resource(const LoadedModule& module, ResourceType type, int id) {
    if (id < 0 || id > 0xFFFF) return std::nullopt;
    const auto* table = static_cast<const NativeResource*>(dlsym(module.raw_handle(), "NativeResources"));
    if (table == nullptr) return std::nullopt;
    const char* name = type == ResourceType::bitmap ? "BITMAP" : "WAVE";
    for (const NativeResource* r = table; r->type != nullptr; ++r)
        if (r->id == id && std::strcmp(r->type, name) == 0) return std::span<const unsigned char>(r->data, r->size);
    return std::nullopt;
}

// The stand-in keeps the log in the seam's form.
std::vector<SoundOp> take_sound_ops() { return standin::take_sound_ops(); }
HeldObjects held_objects() { return standin::live_objects(); }
void advance_sound_clock(double seconds) { standin::advance_time(seconds); }

} // namespace panelhost
