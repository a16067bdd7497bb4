// panelhost serve [options] [GAUGE...]
//
// Loads the module, shows the gauges side by side (every gauge of the module
// when none is named) and serves the live panel at http://127.0.0.1:PORT/.
#include "host/cli/commands.h"
#include "host/cli/serve_command.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "host/script/script.h"
#include "host/serve/http.h"
#include "host/serve/session.h"

namespace panelhost {

// The header's extern declaration gives this const array external linkage; without it the name
// would be local to this file. The ranges in the text are typed by hand, so a change to a check in
// serve_command needs the same change here.
const char kServeUsage[] =
    "usage: panelhost serve [--panel PANEL.CFG | GAUGE...] [options]\n"
    "\n"
    "Serves the panel live in a browser: the gauges drawn at the host's tick,\n"
    "sliders for the variables they read, clicks on their mouse rectangles,\n"
    "key events acting on the variables, callouts played as the modules start them,\n"
    "the modules loaded again when their files change.\n"
    "A window of PANEL.CFG, or the GAUGEs side by side: [MODULE!]NAME, optionally\n"
    "followed by a comma and its parameter text (\"Radio_Alt, s1\"); with neither,\n"
    "every gauge of the module.\n"
    "\n"
    "options:\n"
    "  --window N        the panel's window N (default: its first)\n"
    "  --gauges DIR      look for modules in DIR too (more than once)\n"
    "  --module M        the module of GAUGEs named without one: a name or a .so file\n"
    "                    (default Vandor_Gauges, beside panelhost)\n"
    "  --flight FILE     a flight CSV for the play/pause/scrub bar\n"
    "  --port N          the port (default 8018; 0: any free port)\n"
    "  --listen ADDR     the address to listen on (default 127.0.0.1: this machine only)\n"
    "  --no-effects      key events are shown but do not move the variables\n"
    "  --update-time S   seconds per host tick (default 1/18)\n"
    "  --flightgear [ADDR:]PORT  fly with FlightGear: its feed on UDP PORT drives the gauges,\n"
    "                    key events go back to it on PORT + 1 (scripts/flightgear start)\n"
    "  --max-viewers N   pages that hold the live stream at once, 1 to 64 (default 4;\n"
    "                    one more takes the place of the oldest)\n";

// Works in a fixed order: read the options, open the session, block the stop signals, bind the
// port, install the routes, start the session, then listen on this thread until the server stops.
// Bad options return 2; a session that does not open or a port that cannot be bound returns 3.
// Both of those returns come before the stopper thread exists, because leaving with an unjoined
// std::thread would end the process abruptly.
int serve_command(int argc, char** argv) {
    ServeOptions options;
    HttpOptions http;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Advances the loop's own index past the value. It takes the next argument whatever it
            // looks like, so "--port --panel" fails as a bad number, not as a missing one.
            const auto value = [&](const char* what) -> std::string {
                if (i + 1 >= argc) throw ScriptError(arg + " needs " + what);
                return argv[++i];
            };
            const auto whole = [&](const char* what, long min, long max) {
                // The range is checked on the 64-bit number, before it is narrowed to int: 65536
                // for a port is refused, not cut down.
                const std::int64_t n = parse_integer(value(what), what);
                if (n < min || n > max)
                    throw ScriptError(std::string(what) + " must be " + std::to_string(min) + " to " + std::to_string(max));
                return static_cast<int>(n);
            };
            if (arg == "--help" || arg == "-h") {
                std::cout << kServeUsage;
                return 0;
            } else if (arg == "--module") {
                options.module = value("a module");
            } else if (arg == "--panel") {
                options.panel = value("a panel.cfg");
            } else if (arg == "--window") {
                options.window = whole("window number", 0, 99);
            } else if (arg == "--gauges") {
                options.gauge_dirs.push_back(value("a folder"));
            } else if (arg == "--flight") {
                options.flight = value("a CSV file");
            } else if (arg == "--port") {
                http.port = whole("port", 0, 65535);
            } else if (arg == "--listen") {
                http.listen = value("an address");
            } else if (arg == "--flightgear") {
                options.flightgear = value("[ADDR:]PORT");
            } else if (arg == "--max-viewers") {
                options.max_viewers = static_cast<std::size_t>(
                    whole("number of viewers", 1, static_cast<long>(Broadcast::kMostClients)));
            } else if (arg == "--no-effects") {
                options.effects = false;
            } else if (arg == "--update-time") {
                options.update_seconds = parse_double(value("a number of seconds"), "update time");
                // Written as a negated range so that NaN, which fails both comparisons, is refused
                // too.
                if (!(options.update_seconds >= 0.005 && options.update_seconds <= 10))
                    throw ScriptError("update time must be 0.005 to 10 seconds");
            } else if (arg.size() > 1 && arg[0] == '-') {
                throw ScriptError("unknown option " + arg);
            } else {
                options.gauges.push_back(arg);
            }
        }
        // Checked after the loop because the panel and the gauges may come in either order.
        if (!options.panel.empty() && !options.gauges.empty())
            throw ScriptError("name gauges or a panel, not both");
    } catch (const ScriptError& e) {
        std::cerr << "panelhost serve: " << e.what() << "\n" << kServeUsage;
        return 2;
    }
    Session session(options);
    std::string error;
    if (!session.open(error)) {
        std::cerr << "panelhost serve: " << error << "\n";
        return 3;
    }

    // Ctrl-C and SIGTERM end the server cleanly: they are taken by one thread
    // (blocked in every other, which inherit the mask).
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Must come before the threads below are created, as a thread takes its mask from its creator.
    // In a thread that left them unblocked, either signal would end the process by default instead
    // of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // Declared after the session and so destroyed before it: the routes are installed with that
    // session.
    HttpServer server(options.max_viewers);
    // The returned port is the one to use from here on, since --port 0 leaves the choice to the
    // system.
    const int port = server.bind(http.listen, http.port);
    if (port < 0) {
        std::cerr << "panelhost serve: cannot listen on " << http.listen << " port " << http.port << "\n";
        return 3;
    }
    // The routes need the bound port, and they are in place before listen() takes requests.
    install_routes(server, session, own_hosts(http.listen, port));
    session.start();
    // An IPv6 address needs brackets in a URL, to keep its colons apart from the port's: "::1" is
    // shown as "[::1]".
    const std::string shown_host = http.listen.find(':') != std::string::npos ? "[" + http.listen + "]" : http.listen;
    std::cout << "panelhost: serving http://" << shown_host << ":" << port << "/ (Ctrl-C stops)" << std::endl;

    // The stop ends every connection at once, whatever its client does, and
    // holds whether or not listen() has begun.
    std::thread stopper([&] {
        int signal = 0;
        // Takes the signal in ordinary thread context, not in a handler, so the calls after it may
        // lock and allocate. SIGINT and SIGTERM are treated alike.
        sigwait(&stop_signals, &signal);
        session.broadcast().close();
        server.stop();
    });
    // Holds the main thread until the stopper calls stop() or the server ends by itself; the
    // session is stopped only afterwards.
    server.listen();
    session.stop();
    // If the server ended by itself, wake the stopper thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread's handle stays valid for the signal above because it is not joined until here.
    // After a Ctrl-C the stopper has already left sigwait, and the extra SIGTERM, blocked in that
    // thread, has no effect.
    stopper.join();
    return 0;
}

} // namespace panelhost
