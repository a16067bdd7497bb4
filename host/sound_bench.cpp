// Sound commands of the bench:
//   sounds              the sound operations since the last `sounds` (native)
//   objects             sound objects, memory files and global memory the
//                       modules hold now (native)
//   fail-call N         the Nth platform call from now fails (native)
//   window CLASS|none   the main window the host has from now on (native)
// After every update cycle the simulated clock moves on by the update time
// (panelhost.exe with --real-time: each cycle ends on its real-time deadline,
// start + n × the update time on a monotonic clock).
// The native commands read and steer the platform stand-in. panelhost.exe
// runs the real DirectSound, which the bench cannot watch: there they stop
// the script with a message, so scenarios that use them are native-only.
#include "host/sound_bench.h"

#include <memory>

#include "host/pacer.h"

#if defined(_WIN32)
#include <windows.h>
#include <mmsystem.h>
#else
#include "platform/standin_control.h"
#endif

namespace panelhost {
namespace {

#if !defined(_WIN32)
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
#endif

} // namespace

std::string host_window_class(const std::string& executable) {
    const std::size_t slash = executable.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? executable : executable.substr(slash + 1);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    const bool mscfs = (base.size() > 3 && base[3] == '2') || (!base.empty() && base[0] == 'C');
    return mscfs ? "MSCFSMAIN" : "FS98MAIN";
}

void install_sound_bench(ScriptRunner& runner, Host& /*host*/, const SoundBenchOptions& options) {
#if defined(_WIN32)
    // The module asks for the window by the executable's real name.
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string error;
    const std::string window_class = options.window_class.empty() ? host_window_class(path) : options.window_class;
    if (!create_host_window(window_class, error)) throw ScriptError(error);
    const auto native_only = [](const char* name) {
        return [name](const ScriptRunner::Args&) {
            throw ScriptError(std::string(name) + ": only the native panelhost can watch and steer the platform");
        };
    };
    for (const char* name : {"sounds", "objects", "fail-call", "window"}) runner.add_command(name, native_only(name));
#else
    standin::set_host_executable(options.host_exe);
    standin::set_host_window(options.window_class.empty() ? host_window_class(options.host_exe) : options.window_class);
    standin::fail_call(options.fail_call);
    runner.set_sounds_source(sound_ops_json);
    runner.add_command("objects", [&runner](const ScriptRunner::Args& a) {
        expect(a, 0, 0, "objects");
        const standin::LiveObjects live = standin::live_objects();
        runner.print(Json{{"objects",
                           {{"devices", live.devices},
                            {"buffers", live.buffers},
                            {"memory_files", live.memory_files},
                            {"global_blocks", live.global_blocks}}}});
    });
    runner.add_command("fail-call", [](const ScriptRunner::Args& a) {
        expect(a, 1, 1, "fail-call N");
        const std::int64_t n = parse_integer(a[1], "call number");
        if (n < 0) throw ScriptError("call number must be 0 (none) or more");
        standin::fail_call(static_cast<long>(n));
    });
    runner.add_command("window", [](const ScriptRunner::Args& a) {
        expect(a, 1, 1, "window CLASS|none");
        standin::set_host_window(a[1] == "none" ? std::string() : a[1]);
    });
#endif
#if defined(_WIN32)
    if (options.real_time) {
        // Sleeps end within a millisecond of their deadline, not a scheduler tick (15.6 ms) late.
        timeBeginPeriod(1);
        auto pacer = std::make_shared<RealTimePacer>(options.update_seconds);
        runner.set_after_update([pacer] { pacer->end_of_cycle(); });
    }
#else
    runner.set_after_update([options] { standin::advance_time(options.update_seconds); });
#endif
}

} // namespace panelhost
