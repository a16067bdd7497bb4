/*
 * Runs two commands on a panel file, one that draws a window of it to a PNG and one that checks
 * it, over a shared reading of the command line. Each entry point calls read_command_line, insists
 * on one positional argument, parses the file and hands the result to a PanelRun and PanelCanvas
 * or to lint_panel. Exit status 2 means bad arguments or a file that could not be read, and 1 a
 * problem in the panel or in working on it.
 */
#include "host/cli/commands.h"
#include "host/cli/panel_command.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "host/script/commands.h"
#include "host/panel/run.h"
#include "host/panel/lint.h"
#include "host/panel/canvas.h"
#include "host/script/script.h"

namespace panelhost {
namespace {

const std::string kPanelUsage = subcommand_usage("panel");
const std::string kLintUsage = subcommand_usage("lint");

void print_diagnostics(const std::string& path, const std::vector<Diagnostic>& list, std::ostream& out) {
    for (const Diagnostic& d : list) out << format_diagnostic(path, d) << '\n';
}

} // namespace

// Moves the caller's own index, so its loop does not meet the value again: with i at 1 on
// "--gauges", argv[2] is returned and i becomes 2. A value that starts with a dash is taken as it
// stands.
const char* option_value(int argc, char** argv, int& i) {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

int usage_error(const char* command, const std::string& message, const char* usage) {
    std::cerr << "panelhost " << command << ": " << message << "\n" << usage;
    return 2;
}

// The built-in options are tried first, then `extra`, and only then is a leading dash an unknown
// option. An empty result means that the command goes on.
std::optional<int> read_command_line(int argc, char** argv, const char* usage, bool window, PanelArgs& args,
                                     std::vector<std::string>& positional,
                                     const std::function<bool(const std::string&, int&)>& extra) {
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                std::cout << subcommand_help(argv[0]);
                return 0;
            }
            // With `window` false this falls through, so lint answers --window as an unknown
            // option.
            if (arg == "--window" && window) {
                const char* v = option_value(argc, argv, i);
                try {
                    const std::int64_t n = parse_integer(v, "window number");
                    if (n < 0 || n > 9999) throw ScriptError("window number must be 0 to 9999");
                    args.window = static_cast<int>(n);
                } catch (const ScriptError& e) {
                    // Rethrown as the type that the outer handler turns into a usage error, with
                    // the option's name in front.
                    throw std::invalid_argument(std::string("--window: ") + e.what());
                }
            } else if (arg == "--gauges") {
                args.gauge_dirs.emplace_back(option_value(argc, argv, i));
            } else if (extra(arg, i)) {
            } else if (arg.size() > 1 && arg[0] == '-') {
                // A lone "-" is too short to be an option and counts as positional.
                throw std::invalid_argument("unknown option " + arg);
            } else {
                positional.push_back(arg);
            }
        }
    } catch (const std::invalid_argument& e) {
        return usage_error(argv[0], e.what(), usage);
    }
    return std::nullopt;
}

int panel_main(int argc, char** argv) {
    PanelArgs args;
    std::string out = "panel.png";
    std::vector<std::string> positional;
    const auto extra = [&](const std::string& arg, int& i) {
        if (arg != "-o") return false;
        out = option_value(argc, argv, i);
        return true;
    };
    // The test is for a value being present, not for its being nonzero: the 0 after --help stops
    // the command too.
    if (auto stop = read_command_line(argc, argv, kPanelUsage.c_str(), true, args, positional, extra)) return *stop;
    if (positional.size() != 1) return usage_error(argv[0], "give one panel file", kPanelUsage.c_str());
    args.panel = positional[0];
    std::optional<PanelParse> parse = read_panel_file(args.panel, std::cerr);
    if (!parse) return 2;
    // A line the reader cannot use is named and left out; the rest of the
    // file is drawn, and the exit status says that something was wrong.
    const bool had_errors = parse->has_errors();
    if (had_errors) {
        std::vector<Diagnostic> errors;
        // Only errors are printed here; diagnostics of another severity are passed over.
        for (const Diagnostic& d : parse->diagnostics)
            if (d.severity == Diagnostic::Severity::error) errors.push_back(d);
        print_diagnostics(args.panel, errors, std::cerr);
    }
    const PanelWindow* window = chosen_window(parse->config, args.window, args.panel, std::cerr);
    if (window == nullptr) return 1;
    try {
        PanelRun run(*window, module_folders(args.panel, args.gauge_dirs));
        // The run ticks once before the canvas is built from it, so the picture shows the gauges
        // after that single tick.
        run.tick(0);
        PanelCanvas canvas(run, args.panel);
        canvas.draw();
        // Notes are collected after draw(), so that those from drawing are among them. They leave
        // the exit status alone.
        for (const std::string& n : run.notes()) std::cerr << "panelhost: " << n << "\n";
        for (const std::string& n : canvas.take_notes()) std::cerr << "panelhost: " << n << "\n";
        std::string error;
        if (!canvas.write_png(out, error)) {
            std::cerr << "panelhost: " << error << "\n";
            return 1;
        }
        std::cout << Json{{"panel", out}, {"width", canvas.width()}, {"height", canvas.height()},
                          {"gauges", run.gauges().size()}}.dump()
                  << "\n";
        // The picture and its summary are already out by now; only the status tells a caller that
        // lines were left out.
        if (had_errors) return 1;
    } catch (const PanelLineError& e) {
        // This exception knows its line, so the message gets the FILE:LINE form; the general
        // handler below can name only the file.
        std::cerr << format_diagnostic(args.panel, {Diagnostic::Severity::error, e.line, e.what()}) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "panelhost: " << args.panel << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Unlike panel_main, this does not stop to look at the reader's errors: the whole parse goes to
// lint_panel, and its findings alone decide between 0 and 1.
int lint_main(int argc, char** argv) {
    PanelArgs args;
    std::vector<std::string> positional;
    const auto none = [](const std::string&, int&) { return false; };
    if (auto stop = read_command_line(argc, argv, kLintUsage.c_str(), false, args, positional, none)) return *stop;
    if (positional.size() != 1) return usage_error(argv[0], "give one panel file", kLintUsage.c_str());
    args.panel = positional[0];
    std::optional<PanelParse> parse = read_panel_file(args.panel, std::cerr);
    if (!parse) return 2;
    try {
        const LintResult r = lint_panel(*parse, args.panel, module_folders(args.panel, args.gauge_dirs));
        print_diagnostics(args.panel, r.findings, std::cout);
        // Notes do not count as findings: a file with notes alone still gets the closing line and
        // status 0.
        for (const Diagnostic& d : r.notes) std::cout << args.panel << ":" << d.line << ": note: " << d.message << "\n";
        if (!r.findings.empty()) return 1;
        // A clean file says so, in one line.
        std::size_t gauges = 0;
        // Two windows with 5 and 1 gauges give "(2 windows, 6 gauges)".
        for (const PanelWindow& w : parse->config.windows) gauges += w.gauges.size();
        std::cout << args.panel << ": no findings (" << parse->config.windows.size() << " window"
                  << (parse->config.windows.size() == 1 ? "" : "s") << ", " << gauges << " gauge"
                  << (gauges == 1 ? "" : "s") << ")\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "panelhost: " << args.panel << ": " << e.what() << "\n";
        return 1;
    }
}

} // namespace panelhost
