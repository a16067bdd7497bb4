// The native bench's side: the modules run on the platform stand-in, which
// the bench sets up as the host's machine would be (the executable's name,
// the main window) and watches; modules load with dlopen and are checked as
// ELF files; bitmaps come from the module's own resource table; drawing uses
// cairo. The native-only commands of the command table:
//   sounds              the sound operations since the last `sounds`
//   objects             sound objects, memory files and global memory the
//                       modules hold now
//   fail-call N         the Nth platform call from now fails
//   window CLASS|none   the main window the host has from now on
//   render ID FILE.png [ZOOM]   draws the instance's last state
// and the native-only subcommands `panel`, `lint` (panel_command.cpp), `fly`
// (fly_command.cpp) and `serve` (serve.cpp).
// After every update cycle the simulated clock moves on by the update time.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "host/bitmaps.h"
#include "host/fly_command.h"
#include "host/host_words.h"
#include "host/machine.h"
#include "host/module_file.h"
#include "host/panel_command.h"
#include "host/render.h"
#include "host/serve.h"
#include "platform/native_resources.h"
#include "platform/standin_control.h"

namespace panelhost {
namespace {

Json sound_ops_json() {
    Json list = Json::array();
    for (const standin::SoundOp& op : standin::take_sound_ops()) {
        Json j;
        j["op"] = op.op;
        for (const standin::SoundField& f : op.fields) {
            if (f.text.empty()) j[f.key] = f.number;
            else j[f.key] = f.text;
        }
        list.push_back(j);
    }
    return list;
}

} // namespace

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

void prepare_standard_output() {}

void install_machine(ScriptRunner& runner, const MachineOptions& options) {
    standin::set_host_executable(options.host_exe);
    standin::set_host_window(options.window_class.empty() ? host_window_class(options.host_exe) : options.window_class);
    standin::fail_call(options.fail_call);
    runner.add_command("sounds", [&runner](const ScriptRunner::Args&) { runner.print(Json{{"sounds", sound_ops_json()}}); });
    runner.add_command("objects", [&runner](const ScriptRunner::Args&) {
        const standin::LiveObjects live = standin::live_objects();
        runner.print(Json{{"objects",
                           {{"devices", live.devices},
                            {"buffers", live.buffers},
                            {"memory_files", live.memory_files},
                            {"global_blocks", live.global_blocks}}}});
    });
    runner.add_command("fail-call", [](const ScriptRunner::Args& a) {
        const std::int64_t n = parse_integer(a[1], "call number");
        if (n < 0) throw ScriptError("call number must be 0 (none) or more");
        standin::fail_call(static_cast<long>(n));
    });
    runner.add_command("window", [](const ScriptRunner::Args& a) {
        standin::set_host_window(a[1] == "none" ? std::string() : a[1]);
    });
    runner.add_command("render", [&runner](const ScriptRunner::Args& a) {
        Instance& inst = runner.updated_instance_arg(a[1]);
        const std::int64_t zoom = a.size() > 3 ? parse_integer(a[3], "zoom") : 1;
        if (zoom < 1 || zoom > 8) throw ScriptError("zoom must be 1 to 8");
        const RenderResult r = render_png(inst, runner.bitmaps(), a[2], static_cast<int>(zoom));
        if (!r.ok) throw ScriptError("cannot render instance " + std::to_string(inst.id) + ": " + r.error);
        for (int id : r.missing_bitmaps) runner.host().warn("drawn without bitmap " + std::to_string(id));
        runner.print(Json{{"rendered", inst.id}, {"width", r.width}, {"height", r.height}});
    });
    runner.set_after_update([seconds = options.update_seconds] { standin::advance_time(seconds); });
}

SubcommandMain native_subcommand_main(std::string_view name) {
    if (name == "panel") return panel_main;
    if (name == "lint") return lint_main;
    if (name == "fly") return fly_main;
    if (name == "serve") return serve_command;
    return nullptr;
}

std::optional<std::span<const unsigned char>> bitmap_resource(const LoadedModule& module, int id) {
    if (id < 0 || id > 0xFFFF) return std::nullopt;
    const auto* table = static_cast<const NativeResource*>(dlsym(module.raw_handle(), "NativeResources"));
    if (table == nullptr) return std::nullopt;
    for (const NativeResource* r = table; r->type != nullptr; ++r)
        if (r->id == id && std::strcmp(r->type, "BITMAP") == 0)
            return std::span<const unsigned char>(r->data, r->size);
    return std::nullopt;
}

} // namespace panelhost
