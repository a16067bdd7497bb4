// panelhost: a stand-in for the simulator's panel host.
//
//   panelhost [options] MODULE [SCRIPT]
//   panelhost SUBCOMMAND ARGUMENTS...
//
// Loads MODULE as the simulator does, serves the panel services, and runs the
// script (standard input without SCRIPT). The options, script commands and
// subcommands are those of the command tables (host/cli/commands.cpp,
// host/script/commands.cpp).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/cli/commands.h"
#include "host/core/host.h"
#include "host/core/loader.h"
#include "host/cli/machine.h"
#include "host/script/script.h"

namespace {

struct Options {
    panelhost::MachineOptions machine;
    std::string module;
    std::string script;
};

// Takes the value of option `name` into `options`; throws ScriptError for a
// value the option cannot take.
void apply_option(Options& options, const std::string& name, const std::string& value) {
    panelhost::MachineOptions& m = options.machine;
    if (name == "--host-exe") {
        m.host_exe = value;
    } else if (name == "--window-class") {
        m.window_class = value;
    } else if (name == "--fail-call") {
        const std::int64_t n = panelhost::parse_integer(value, "call number");
        if (n < 0) throw panelhost::ScriptError("call number must be 0 (none) or more");
        m.fail_call = static_cast<long>(n);
    } else if (name == "--update-time") {
        m.update_seconds = panelhost::parse_double(value, "update time");
        if (!(m.update_seconds >= 0)) throw panelhost::ScriptError("update time must be 0 or more seconds");
    } else if (name == "--real-time") {
        m.real_time = true;
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace panelhost;
    prepare_standard_output();

    if (argc > 1) {
        if (const CommandSpec* sub = find_command(CommandKind::kSubcommand, argv[1])) {
            if (sub->main == nullptr) {
                // A command of both benches that this one lacks: a Windows
                // build without the drawing libraries.
                std::cerr << "panelhost: "
                          << (sub->native_only ? native_only_message(*sub)
                                               : std::string(sub->name) + ": this panelhost was built without "
                                                 "drawing (scripts/build-windows-deps)")
                          << "\n";
                return 2;
            }
            return sub->main(argc - 1, argv + 1);
        }
    }
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = std::string(argv[i]) == "-h" ? "--help" : argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        const OptionSpec* option = find_option(arg);
        if (option == nullptr) {
            std::cerr << "panelhost: unknown option " << token_text(arg) << "\n" << help_text();
            return 2;
        }
        if (arg == "--help") {
            std::cout << help_text();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "panelhost " << kBenchVersion << "\n";
            return 0;
        }
        if (arg == "--help-markdown") {
            std::cout << help_markdown();
            return 0;
        }
        std::string value;
        if (*option->argument) {
            if (i + 1 >= argc) {
                std::cerr << "panelhost: usage: " << option->name << " " << option->argument << "\n";
                return 2;
            }
            value = argv[++i];
        }
        try {
            apply_option(options, arg, value);
        } catch (const ScriptError& e) {
            std::cerr << "panelhost: " << arg << ": " << e.what() << "\n";
            return 2;
        }
    }
    if (positional.empty() || positional.size() > 2) {
        std::cerr << help_text();
        return 2;
    }
    options.module = positional[0];
    if (positional.size() > 1) options.script = positional[1];

    LoadedModule module;
    std::string error;
    if (!module.open(options.module, error)) {
        std::cerr << "panelhost: " << error << "\n";
        return 3;
    }
    Host host(module);
    ScriptRunner runner(host, std::cout);
    try {
        install_machine(runner, options.machine);
    } catch (const ScriptError& e) {
        std::cerr << "panelhost: " << e.what() << "\n";
        return 3;
    }

    if (options.script.empty() || options.script == "-") return runner.run(std::cin, "<stdin>", std::cerr);
    // A folder opens as a stream on some systems and reads as nothing: refused
    // the same way everywhere.
    std::error_code ec;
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
