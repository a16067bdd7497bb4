// panelhost serve [options] [GAUGE...]
//
// Loads the module, shows the gauges side by side (every gauge of the module
// when none is named) and serves the live panel at http://127.0.0.1:PORT/.
#include "host/serve.h"

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "host/script.h"
#include "host/serve_http.h"
#include "host/serve_session.h"

namespace panelhost {

const char kServeUsage[] =
    "usage: panelhost serve [options] [GAUGE...]\n"
    "\n"
    "Serves the panel live in a browser: the gauges drawn at the host's tick,\n"
    "sliders for the variables they read, clicks on their mouse rectangles,\n"
    "key events acting on the variables, callouts played as the module starts them.\n"
    "GAUGE is a gauge name, optionally followed by a comma and its parameter text\n"
    "(\"Radio_Alt, s1\"); without any, every gauge of the module is shown.\n"
    "\n"
    "options:\n"
    "  --module FILE     the gauge module (default: Vandor_Gauges.so beside panelhost)\n"
    "  --flight FILE     a flight CSV for the play/pause/scrub bar\n"
    "  --port N          the port (default 8018; 0: any free port)\n"
    "  --listen ADDR     the address to listen on (default 127.0.0.1: this machine only)\n"
    "  --no-effects      key events are shown but do not move the variables\n"
    "  --update-time S   seconds per host tick (default 1/18)\n";

namespace {

// Follows the link to the running binary, so the result does not depend on the current directory.
// If the link cannot be read, the bare file name comes back.
std::string beside_executable(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? file : (self.parent_path() / file).string();
}

// Splits at the first comma only: "Radio_Alt, s1" gives the name "Radio_Alt" and the parameters
// "s1", and later commas stay in the parameters. "Radio_Alt," still sets has_parameters, with an
// empty text.
GaugeSpec gauge_spec(const std::string& arg) {
    GaugeSpec spec;
    const std::size_t comma = arg.find(',');
    // Without a comma, find gives npos and substr takes the whole argument.
    spec.name = arg.substr(0, comma);
    if (comma != std::string::npos) {
        spec.has_parameters = true;
        spec.parameters = arg.substr(comma + 1);
        const std::size_t first = spec.parameters.find_first_not_of(' ');
        spec.parameters.erase(0, first == std::string::npos ? spec.parameters.size() : first);
    }
    while (!spec.name.empty() && spec.name.back() == ' ') spec.name.pop_back();
    return spec;
}

} // namespace

int serve_command(int argc, char** argv) {
    ServeOptions options;
    HttpOptions http;
    options.module = beside_executable("Vandor_Gauges.so");
    std::vector<std::string> gauges;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes the next argument and moves i past it, so the loop does not read it as an
            // option. A value may begin with a dash: "--port -1" gets as far as the range check.
            const auto value = [&](const char* what) -> std::string {
                if (i + 1 >= argc) throw ScriptError(arg + " needs " + what);
                return argv[++i];
            };
            if (arg == "--help" || arg == "-h") {
                std::cout << kServeUsage;
                return 0;
            } else if (arg == "--module") {
                options.module = value("a module file");
            } else if (arg == "--flight") {
                options.flight = value("a CSV file");
            } else if (arg == "--port") {
                const std::int64_t port = parse_integer(value("a port number"), "port");
                // Checked while still 64 bits wide, before the cast to int could change the
                // number.
                if (port < 0 || port > 65535) throw ScriptError("port must be 0 to 65535");
                http.port = static_cast<int>(port);
            } else if (arg == "--listen") {
                http.listen = value("an address");
            } else if (arg == "--no-effects") {
                options.effects = false;
            } else if (arg == "--update-time") {
                options.update_seconds = parse_double(value("a number of seconds"), "update time");
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused too.
                if (!(options.update_seconds >= 0.005 && options.update_seconds <= 10))
                    throw ScriptError("update time must be 0.005 to 10 seconds");
            } else if (arg.size() > 1 && arg[0] == '-') {
                throw ScriptError("unknown option " + arg);
            } else {
                gauges.push_back(arg);
            }
        }
    } catch (const ScriptError& e) {
        std::cerr << "panelhost serve: " << e.what() << "\n" << kServeUsage;
        // 2 stands for a bad command line; a module, session or port that cannot be opened returns
        // 3.
        return 2;
    }
    if (gauges.empty()) {
        // Every gauge of the module, in its table's order.
        LoadedModule probe;
        std::string error;
        if (!probe.open(options.module, error)) {
            std::cerr << "panelhost serve: " << error << "\n";
            return 3;
        }
        // A null pointer ends the table, and entries without a name are skipped. The names are
        // copied into strings, so the list does not depend on probe, which ends with this block.
        for (gauge::GaugeHeader* const* g = probe.linkage()->gauges; *g != nullptr; ++g)
            if ((*g)->name != nullptr) gauges.push_back((*g)->name);
    }
    for (const std::string& g : gauges) options.gauges.push_back(gauge_spec(g));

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
    // Has to come before the stopper and the server's workers are created, since a thread gets its
    // mask at creation. One that left SIGINT unblocked could take it with the default action and
    // end the process without the steps below.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    httplib::Server server;
    // An open event stream keeps a worker waiting in Broadcast::wait. With 4 streams the pool has
    // 12 workers, which leaves 8 for other requests.
    server.new_task_queue = [] { return new httplib::ThreadPool(Broadcast::kMaxClients + 8); };
    // Both ways of binding end in one result: the port really bound, or a negative number on
    // failure.
    const int port = http.port == 0 ? server.bind_to_any_port(http.listen)
                                    : (server.bind_to_port(http.listen, http.port) ? http.port : -1);
    if (port < 0) {
        std::cerr << "panelhost serve: cannot listen on " << http.listen << " port " << http.port << "\n";
        return 3;
    }
    // Needs the bound port: with --port 0, http.port is still 0 here.
    install_routes(server, session, own_hosts(http.listen, port));
    session.start();
    // An IPv6 address goes in brackets, or its colons would run into the one before the port.
    const std::string shown_host = http.listen.find(':') != std::string::npos ? "[" + http.listen + "]" : http.listen;
    std::cout << "panelhost: serving http://" << shown_host << ":" << port << "/ (Ctrl-C stops)" << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        // Closed before the server stops, so that pages waiting for events return at once and free
        // their workers.
        session.broadcast().close();
        server.stop();
    });
    server.listen_after_bind();
    session.stop();
    // If the server ended by itself, wake the stopper thread.
    if (stopper.joinable()) {
        // The signal is blocked in the stopper, so it stays pending until sigwait takes it and
        // does not end the process. The join comes before the locals the thread refers to are
        // destroyed.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return 0;
}

} // namespace panelhost
