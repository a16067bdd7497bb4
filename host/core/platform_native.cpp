// The native side of the platform seam: modules load with dlopen and are
// checked as ELF files, records are read against the loaded objects'
// segments, resources come from the module's own NativeResources table.
#include <dlfcn.h>
#include <unistd.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/core/loader.h"
#include "host/core/module_file.h"
#include "host/core/platform.h"
#include "platform/native_resources.h"
#include "platform/standin_control.h"

namespace panelhost {
namespace {

// The resource table of the module last asked (until a module is unloaded).
struct {
    void* handle = nullptr;
    const NativeResource* table = nullptr;
} resources;

} // namespace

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
// Showing a gauge asks this of every record: the segments of the object that
// answered last are kept (until a module is unloaded), and most questions
// are answered from them without a walk of the loaded objects.
namespace {

struct Segment {
    std::uintptr_t start, end;
    bool loaded;    // PT_LOAD (else PT_GNU_RELRO)
    bool writable;  // PF_W
};

struct ObjectSegments {
    std::vector<Segment> segments;
    std::uintptr_t from = 0, to = 0;  // the object's loaded span
};
ObjectSegments last_object;

// Whether [from, to) is writable, if `segments` hold it.
std::optional<bool> writable_in(const std::vector<Segment>& segments, std::uintptr_t from, std::uintptr_t to) {
    bool inside = false, writable = true;
    for (const Segment& s : segments) {
        if (to <= s.start || from >= s.end) continue;
        if (s.loaded) inside = true;
        if (!s.loaded || !s.writable) writable = false;
    }
    if (!inside) return std::nullopt;
    return writable;
}

} // namespace

bool writable_memory(const void* address, std::size_t bytes) {
    const auto from = reinterpret_cast<std::uintptr_t>(address), to = from + bytes;
    if (from >= last_object.from && to <= last_object.to)
        if (const std::optional<bool> w = writable_in(last_object.segments, from, to)) return *w;
    struct Query {
        std::uintptr_t from, to;
        std::optional<bool> writable;
    } q{from, to, std::nullopt};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            ObjectSegments object;
            object.from = UINTPTR_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& p = info->dlpi_phdr[i];
                if (p.p_type != PT_LOAD && p.p_type != PT_GNU_RELRO) continue;
                const std::uintptr_t start = info->dlpi_addr + p.p_vaddr, end = start + p.p_memsz;
                object.segments.push_back({start, end, p.p_type == PT_LOAD, (p.p_flags & PF_W) != 0});
                if (p.p_type == PT_LOAD) {
                    object.from = std::min(object.from, start);
                    object.to = std::max(object.to, end);
                }
            }
            q.writable = writable_in(object.segments, q.from, q.to);
            if (!q.writable) return 0;
            last_object = std::move(object);  // the object that holds it answers
            return 1;
        },
        &q);
    return q.writable.value_or(true);
}

void unload_module(void* handle) {
    last_object = {};
    resources = {};
    dlclose(handle);
}

namespace {

// A library of the bench beside the program, by its full path (a sanitizer's
// runtime answers dlopen itself, with its own search path); never closed.
void* bench_library(const char* file, int binding) {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string path = ec ? std::string(file) : (program.parent_path() / file).string();
    return dlopen(path.c_str(), binding | RTLD_LOCAL);
}

void* bench_library_symbol(void* library, const char* file, const char* name) {
    if (library == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error(std::string("cannot load ") + file + ": " + (why ? why : "unknown error"));
    }
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) throw std::runtime_error(std::string(file) + " has no " + name);
    return symbol;
}

} // namespace

void* bench_rooms_symbol(const char* name) {
    static void* const rooms = bench_library("libpanelhost_rooms.so", RTLD_NOW);
    return bench_library_symbol(rooms, "libpanelhost_rooms.so", name);
}

void* bench_drawing_symbol(const char* name) {
    // A picture calls few of the functions of cairo, fontconfig and the rest:
    // each is bound when first called rather than all of them at the start.
    static void* const drawing = bench_library("libpanelhost_drawing.so", RTLD_LAZY);
    return bench_library_symbol(drawing, "libpanelhost_drawing.so", name);
}

// The size of the exported object at `address`, from the module's symbol table.
std::size_t module_symbol_bytes(void*, const void* address) {
    Dl_info info;
    void* entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr || info.dli_saddr != address)
        return 0;
    return static_cast<std::size_t>(static_cast<const ElfW(Sym)*>(entry)->st_size);
}

std::string module_format_problem(ModuleBytes& file) { return elf_module_problem(file); }

std::optional<std::span<const unsigned char>> module_resource(const LoadedModule& module, ResourceType type, int id) {
    if (id < 0 || id > 0xFFFF) return std::nullopt;
    if (resources.handle != module.raw_handle()) {
        resources.handle = module.raw_handle();
        resources.table = static_cast<const NativeResource*>(dlsym(module.raw_handle(), "NativeResources"));
    }
    if (resources.table == nullptr) return std::nullopt;
    const char* name = type == ResourceType::bitmap ? "BITMAP" : "WAVE";
    for (const NativeResource* r = resources.table; r->type != nullptr; ++r)
        if (r->id == id && std::strcmp(r->type, name) == 0) return std::span<const unsigned char>(r->data, r->size);
    return std::nullopt;
}

// The stand-in keeps the log in the seam's form.
std::vector<SoundOp> take_sound_ops() { return standin::take_sound_ops(); }
HeldObjects held_objects() { return standin::live_objects(); }
void advance_sound_clock(double seconds) { standin::advance_time(seconds); }

} // namespace panelhost
