// panelhost.exe's side: the modules run on real Windows (or Wine). The bench
// creates the simulator's main window, a top-level window of the class that
// the module's sound layer looks for, so that DirectSound gets a real window
// for its cooperative level (never shown; it needs no message loop). Modules
// load with LoadLibrary, bitmaps come from their resources through
// FindResourceA, module files are checked as PE images. The module's
// DirectSound calls are watched through its imports (sound_log_windows.cpp in
// host/core); the native-only commands answer with a message, so scenarios
// that use them are native-only.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "host/cli/machine.h"
#include "host/cli/pacer.h"

namespace panelhost {

void prepare_standard_output() {
    // No CR before the newlines, on either stream: lint's findings and the
    // messages are the native bench's bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void install_machine(ScriptRunner& runner, const MachineOptions& options) {
    // The module asks for the window by the executable's real name.
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
try {
        create_host_window(options.window_class.empty() ? host_window_class(path) : options.window_class);
    } catch (const std::runtime_error& e) {
        throw ScriptError(e.what());
    }
    // The sound log's clock moves on by the update time, as the stand-in's
    // does natively: buffers report playing for their length in it.
    const double seconds = options.update_seconds;
    std::shared_ptr<RealTimePacer> pacer;
    if (options.real_time) {
        // Each cycle ends on its real-time deadline, start + n × the update
        // time on a monotonic clock; sleeps end within a millisecond of their
        // deadline, not a scheduler tick (15.6 ms) late.
        timeBeginPeriod(1);
        pacer = std::make_shared<RealTimePacer>(seconds);
    }
    runner.set_after_update([pacer, seconds] {
        advance_sound_clock(seconds);
        if (pacer) pacer->end_of_cycle();
    });
}

} // namespace panelhost
