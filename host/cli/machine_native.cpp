// The native bench's side: the modules run on the platform stand-in, which
// the bench sets up as the host's machine would be (the executable's name,
// the main window) and watches; drawing uses cairo. The native-only commands
// of the command table:
//   sounds              the sound operations since the last `sounds`
//   objects             sound objects, memory files and global memory the
//                       modules hold now
//   fail-call N         the Nth platform call from now fails
//   window CLASS|none   the main window the host has from now on
//   render ID FILE.png [ZOOM]   draws the instance's last state
// and the native-only subcommands `panel`, `lint` (panel_command.cpp), `fly`
// (fly_command.cpp) and `serve` (serve_command.cpp).
// After every update cycle the simulated clock moves on by the update time.
#include "host/draw/bitmaps.h"
#include "host/cli/fly_command.h"
#include "host/cli/machine.h"
#include "host/cli/panel_command.h"
#include "host/draw/render.h"
#include "host/cli/serve_command.h"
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


} // namespace panelhost
