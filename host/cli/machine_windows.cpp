// panelhost.exe's side: the modules run on real Windows (or Wine). The bench
// creates the simulator's main window, a top-level window of the class that
// the module's sound layer looks for, so that DirectSound gets a real window
// for its cooperative level (never shown; it needs no message loop). Modules
// load with LoadLibrary, bitmaps come from their resources through
// FindResourceA, module files are checked as PE images. The real
// DirectSound cannot be watched: the native-only commands answer with a
// message, so scenarios that use them are native-only.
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

void prepare_fonts() {
    if (getenv("FONTCONFIG_FILE") != nullptr) return;
    const std::string folder = own_folder();
    if (folder.empty()) return;
    // With / between folders: fontconfig finds a relative <dir> from the
    // folder of its file by the last /.
    std::string conf = folder + "/fonts/fonts.conf";
    std::replace(conf.begin(), conf.end(), '\\', '/');
    if (GetFileAttributesA(conf.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    _putenv_s("FONTCONFIG_FILE", conf.c_str());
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
    if (options.real_time) {
        // Each cycle ends on its real-time deadline, start + n × the update
        // time on a monotonic clock; sleeps end within a millisecond of their
        // deadline, not a scheduler tick (15.6 ms) late.
        timeBeginPeriod(1);
        auto pacer = std::make_shared<RealTimePacer>(options.update_seconds);
        runner.set_after_update([pacer] { pacer->end_of_cycle(); });
    }
}



} // namespace panelhost
