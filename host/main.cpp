// panelhost: a stand-in for the simulator's panel host.
//
//   panelhost [options] MODULE [SCRIPT]
//
// Loads MODULE as the simulator does, serves the panel services, and runs the
// script (standard input without SCRIPT). See README.md for the commands.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "host/host.h"
#include "host/loader.h"
#include "host/script.h"
#include "host/sound_bench.h"
#if PANELHOST_RENDER
#include "host/fly_command.h"
#include "host/panel_command.h"
#endif
#include "host/vars_command.h"
#if defined(PANELHOST_SERVE)
#include "host/serve.h"
#endif

namespace {

// The text is put together by the preprocessor, so the panel, lint, fly and serve lines appear
// only in builds that have those commands. It goes to standard output with status 0 for --help,
// and to standard error with status 2 when the command line is wrong.
const char kUsage[] =
    "usage: panelhost [options] MODULE [SCRIPT]\n"
#if PANELHOST_RENDER
    "       panelhost panel PANEL.CFG [--window N] [--gauges DIR]... [-o FILE.png]\n"
    "       panelhost lint PANEL.CFG [--gauges DIR]...\n"
    "       panelhost fly FLIGHT.csv --panel PANEL.CFG [--window N] [--gauges DIR]...\n"
    "                     [-o VIDEO.mp4] [--frames DIR] [--fps N] [--wav SOUND.wav]\n"
#endif
    "       panelhost vars [--markdown | --json | --flight] [GAUGE | VARIABLE]\n"
#if defined(PANELHOST_SERVE)
    "       panelhost serve [--panel PANEL.CFG | GAUGE...] [options]   (the live panel; serve --help)\n"
#endif
    "\n"
    "Loads a gauge module (a native module, or a .gau when run as panelhost.exe),\n"
    "serves the panel services and runs SCRIPT (standard input without it).\n"
    "\n"
    "options:\n"
    "  --host-exe NAME   the executable name the host pretends to have (native)\n"
    "  --fail-call N     the Nth platform call of the run fails (native)\n"
    "  --update-time S   seconds of simulated time per update cycle (default 1/18)\n"
    "  --real-time       panelhost.exe: update cycle n ends n update times after the start\n"
    "  --window-class C  the host's main window has class C, not the one its name gives\n"
    "  --help            this text\n"
    "\n"
    "vars: the host variables the gauges read (all, GAUGE's, or one), with names, units and\n"
    "ranges; --markdown prints the README's gauge and variable tables, --json the data,\n"
    "--flight a flight CSV of those variables to start from\n"
    "\n"
    "script commands (one a line, # starts a comment, \"quoted tokens\" may hold blanks):\n"
    "  show NAME [PARAMETERS]   new instance of gauge NAME; prints {\"shown\": ID, ...}\n"
    "  hide ID                  service code 12; the instance is gone\n"
    "  set VAR VALUE            host variable VAR holds the double VALUE\n"
    "  seti VAR INT             VAR is delivered as a 32-bit integer\n"
    "                           (VAR: an id, a name such as radio_height in the host's\n"
    "                           unit, or its alias such as radio_height_ft; panelhost vars)\n"
    "  get VAR                  VAR's value, in the unit of the name; prints {\"get\": VAR, ...}\n"
    "  update [N]               N update cycles of every shown instance\n"
    "  click ID X Y [FLAGS]     a mouse action at pixel (X, Y)\n"
    "  help ID X Y              help id and cursor at (X, Y)\n"
    "  service ID CODE [EXTRA]  calls the gauge callback with CODE\n"
    "  state ID                 drawing state of every element\n"
    "  events                   key events since the last `events`\n"
    "  sounds                   sound operations since the last `sounds` (native)\n"
    "  objects                  sound objects and memory the modules hold (native)\n"
    "  fail-call N              the Nth platform call from now fails (native)\n"
    "  window CLASS|none        the host's main window from now on (native)\n"
    "  gauges                   the module's gauge table\n"
    "  render ID FILE.png [Z]   draws the last state, zoomed Z times (native panelhost)\n";

// `sound` is filled option by option and handed to install_sound_bench(); `module` and `script`
// come from the positional arguments. An empty `script` means standard input.
struct Options {
    panelhost::SoundBenchOptions sound;
    std::string module;
    std::string script;
};

// The value after option `name`, or null (with a message) when there is none.
const char* option_value(int argc, char** argv, int& i, const char* what) {
    // `i` is the caller's loop index, taken by reference and left on the value, so the loop's own
    // ++i steps past it: with `--host-exe sim.exe m.gau` it goes from 1 to 2 here and the loop
    // goes on at 3. The value is taken as it stands, even when it starts with a dash.
    if (i + 1 >= argc) {
        std::cerr << "panelhost: " << argv[i] << " needs " << what << "\n";
        return nullptr;
    }
    return argv[++i];
}

} // namespace

// Subcommands are looked for before the options and only as the first argument, so a module file
// called vars has to be given as ./vars. Status 2 means a bad command line or a script that cannot
// be read, 3 a module that does not open or a bench that cannot be installed; otherwise the status
// is the one the subcommand or the script run returns.
int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes on every platform: no CR before the newlines.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#if PANELHOST_RENDER
    // Subcommands of the native bench, each in its own file.
    if (argc > 1 && std::string(argv[1]) == "panel") return panelhost::panel_main(argc - 1, argv + 1);
    // Shifted by one, so that the subcommand finds its own name in argv[0] and its arguments from
    // index 1 on, as main does.
    if (argc > 1 && std::string(argv[1]) == "lint") return panelhost::lint_main(argc - 1, argv + 1);
    if (argc > 1 && std::string(argv[1]) == "fly") return panelhost::fly_main(argc - 1, argv + 1);
#endif
    // The arguments after the name go over as a range; argc > 1 keeps its start from lying past
    // its end, and a plain `panelhost vars` gives an empty one.
    if (argc > 1 && std::string(argv[1]) == "vars")
        return panelhost::run_vars_command({argv + 2, argv + argc}, std::cout, std::cerr);
#if defined(PANELHOST_SERVE)
    if (argc > 1 && std::string(argv[1]) == "serve") return panelhost::serve_command(argc - 1, argv + 1);
#endif
    Options options;
    std::vector<std::string> positional;
    // Options and positional arguments may be mixed in any order. An option given twice keeps its
    // last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--host-exe") {
            const char* v = option_value(argc, argv, i, "a name");
            if (v == nullptr) return 2;
            options.sound.host_exe = v;
        } else if (arg == "--window-class") {
            const char* v = option_value(argc, argv, i, "a class name");
            if (v == nullptr) return 2;
            options.sound.window_class = v;
        } else if (arg == "--fail-call" || arg == "--update-time") {
            const char* v = option_value(argc, argv, i, "a number");
            if (v == nullptr) return 2;
            try {
                if (arg == "--fail-call") {
                    const std::int64_t n = panelhost::parse_integer(v, "call number");
                    if (n < 0) throw panelhost::ScriptError("call number must be 0 (none) or more");
                    options.sound.fail_call = static_cast<long>(n);
                } else {
                    options.sound.update_seconds = panelhost::parse_double(v, "update time");
                    // Written as a negated >= so that a NaN is refused too: every comparison with
                    // NaN is false, and `update_seconds < 0` would let it through.
                    if (!(options.sound.update_seconds >= 0))
                        throw panelhost::ScriptError("update time must be 0 or more seconds");
                }
            } catch (const panelhost::ScriptError& e) {
                // Parse errors and the range errors thrown above both end here. `arg` is a copy of
                // the option's name, so the message still names the option although `i` has moved
                // on to its value.
                std::cerr << "panelhost: " << arg << ": " << e.what() << "\n";
                return 2;
            }
        } else if (arg == "--real-time") {
            options.sound.real_time = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A lone "-" does not come here, since it is only one character long; it is kept as a
            // positional argument and, as SCRIPT, stands for standard input. There is no
            // end-of-options mark: "--" is reported as unknown.
            std::cerr << "panelhost: unknown option " << panelhost::token_text(arg) << "\n" << kUsage;
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        std::cerr << kUsage;
        return 2;
    }
    options.module = positional[0];
    if (positional.size() > 1) options.script = positional[1];

    // The order of these locals matters. They are destroyed in reverse, so the runner goes before
    // the host it was given, and the host before the module it was built on.
    panelhost::LoadedModule module;
    std::string error;
    if (!module.open(options.module, error)) {
        std::cerr << "panelhost: " << error << "\n";
        return 3;
    }
    panelhost::Host host(module);
    panelhost::ScriptRunner runner(host, std::cout);
    try {
        // Has to come between making the runner and running the script. Options that it refuses
        // with a ScriptError end the program before any command is read.
        panelhost::install_sound_bench(runner, host, options.sound);
    } catch (const panelhost::ScriptError& e) {
        std::cerr << "panelhost: " << e.what() << "\n";
        return 3;
    }

    if (options.script.empty() || options.script == "-") return runner.run(std::cin, "<stdin>", std::cerr);
    // A folder opens as a stream on some systems and reads as nothing: refused
    // the same way everywhere.
    std::error_code ec;
    // With `ec` the test does not throw. A path that does not exist gives false here and is
    // reported by the failed open below.
    if (std::filesystem::is_directory(options.script, ec)) {
        std::cerr << "panelhost: cannot read script " << options.script << ": it is a folder\n";
        return 2;
    }
    std::ifstream in(options.script);
    if (!in) {
        std::cerr << "panelhost: cannot read script " << options.script << "\n";
        return 2;
    }
    return runner.run(in, options.script, std::cerr);
}
