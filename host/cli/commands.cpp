/*
 * Holds the command line's tables and turns them into lookups and help. The subcommand rows pair
 * each name and its texts with an entry point, which the build flags bind to a function linked in,
 * to a forwarder into a shared library, or to null. all_rows joins these rows with the script
 * commands, and the lookups and both help renderers work from that one list, so a row added there
 * reaches the terminal help and the Markdown tables together. Terminal text loses its backticks
 * and is wrapped by column and paragraph, while Markdown keeps them and escapes table bars through
 * cell. The option tables only describe options; no argument is parsed from them here.
 */
#include "host/cli/commands.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>

#include "host/cli/vars_command.h"

#if PANELHOST_ROOMS_LOADED
// The program's subcommands of the drawing, flying and serving rooms run in
// libpanelhost_rooms.so (host/core/loader.h): each row's entry point there;
// `panel` and `lint` in the lean libpanelhost_drawing.so.
#include "host/core/loader.h"
// The argument is dropped, so names such as fly_main need no declaration in this build. Every row
// that uses the macro gets the same forwarder, which leaves it to the library's entry point to
// tell the subcommands apart.
#define NATIVE(main) rooms_main
#define DRAWING(main) drawing_main
#else
#if PANELHOST_RENDER
#include "host/cli/panel_command.h"
#define DRAWING(main) main
#else
// The row stays in the table with a null entry point, so help still lists the subcommand in a
// build without drawing. The unused argument vanishes in preprocessing, which is why panel_main
// need not be declared.
#define DRAWING(main) nullptr
#endif
#if PANELHOST_NATIVE
#include "host/cli/fly_command.h"
#include "host/cli/record_command.h"
#include "host/cli/serve_command.h"
#include "host/serve/worker.h"
#define NATIVE(main) main
#else
#define NATIVE(main) nullptr
#endif
#endif

namespace panelhost {
namespace {

using enum CommandKind;

#if PANELHOST_ROOMS_LOADED
// Both libraries are asked for the same entry name; only the lookup function passed in decides
// which one answers. argc and argv go on unchanged, and the entry's result becomes the result
// here.
int library_main(void* (*symbol)(const char*), int argc, char** argv) {
    using Entry = int (*)(int, char**);
    // The try covers the lookup and the whole run of the subcommand, so a std::exception from
    // either ends as one message and status 2.
    try {
        return reinterpret_cast<Entry>(symbol("panelhost_rooms_subcommand"))(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "panelhost: " << e.what() << "\n";
        return 2;
    }
}

int rooms_main(int argc, char** argv) { return library_main(bench_rooms_symbol, argc, argv); }

int drawing_main(int argc, char** argv) { return library_main(bench_drawing_symbol, argc, argv); }
#endif

// The scan comes before any parsing and looks for the exact word anywhere after argv[0]. `vars
// --json --panel X` therefore goes to the rooms library whole, while `vars --json` is answered
// here.
int vars_main(int argc, char** argv) {
#if PANELHOST_ROOMS_LOADED
    // A panel's gauges and the FlightGear tables come from the rooms library.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--panel" || std::string_view(argv[i]) == "--flightgear")
            return rooms_main(argc, argv);
#endif
    // Passes the arguments without argv[0], so argc must be at least 1.
    return run_vars_command({argv + 1, argv + argc}, std::cout, std::cerr);
}

// Rows appear in help in this order. Help texts start in lower case and have no final full stop,
// because subcommand_help capitalises the first letter and adds the stop. Backticks are Markdown
// and are stripped for the terminal. The native-only flag just sets the label in help; whether an
// entry point exists is decided separately by the macros.
constexpr CommandSpec kSubcommands[] = {
    {kSubcommand, "panel", "PANEL.CFG [--window N] [--gauges DIR]... [-o FILE.png]", false,
     "draws window N of a `panel.cfg` (default: its first) with every gauge at rest into a PNG", "", nullptr, DRAWING(panel_main)},
    {kSubcommand, "lint", "PANEL.CFG [--gauges DIR]...", false,
     "reports everything wrong with a `panel.cfg`, one `FILE:LINE: message` a line; exit 1 when there is "
     "anything", "", nullptr, DRAWING(lint_main)},
    {kSubcommand, "fly",
     "FLIGHT.csv --panel PANEL.CFG [--window N] [--gauges DIR]... [-o VIDEO.mp4] [--frames DIR] [--fps N] "
     "[--wav SOUND.wav] [--callouts FILE.csv] [--plot FILE.png [--plot-vars NAME,...]]",
     true, "flies one window of a panel through a timeline: an MP4 with the callouts, PNG frames, a WAV, the "
     "callouts heard by name and time (printed; `--callouts` as CSV) or a plot of its variables; "
     "`--flightgear [ADDR:]PORT [--seconds N]` instead of FLIGHT.csv records N seconds (default 60) of "
     "FlightGear's flight first", "", nullptr, NATIVE(fly_main)},
    {kSubcommand, "serve", "[--panel PANEL.CFG | GAUGE...] [options]", true,
     "the live panel in a browser: gauges drawn at the host's tick, sliders for their variables, clicks, "
     "key events, callouts (`panelhost serve --help`)", "", nullptr, NATIVE(serve_command)},
    {kSubcommand, "serve-worker", "", true,
     "runs the live panel's modules for `serve`, which starts it and talks to it on descriptors 3 to 5 "
     "(not for direct use)", "", nullptr, NATIVE(serve_worker_main)},
    {kSubcommand, "record", "--flightgear [ADDR:]PORT -o FLIGHT.csv [--seconds N] [--wait S]", true,
     "records a flight in FlightGear (its feed on UDP PORT, `scripts/flightgear start`) as a flight CSV of "
     "catalogue names, for `fly`", "", nullptr, NATIVE(record_main)},
    {kSubcommand, "vars", "[--markdown | --json | --flight] [--panel PANEL.CFG [--window N]] [GAUGE | VARIABLE]...",
     false,
     "the host variables the gauges read (all, each GAUGE's, each VARIABLE, or those of a panel's gauges), with "
     "names, units, signs and ranges; `--markdown` prints the README's gauge and variable tables, `--json` the "
     "data, `--flight` one flight CSV of all those variables to start from; `--flightgear` the FlightGear "
     "bridge's feed and control tables (native; `--markdown` for the README, `--protocol` its protocol file)",
     "", nullptr, vars_main},
};

// Each subcommand's options, for `panelhost NAME --help` (serve explains its
// own, with their defaults).
struct SubcommandOption {
    // Must equal a name in kSubcommands. Nothing checks this at compile time: options under a
    // misspelt name would simply not be printed in that subcommand's help.
    const char* command;
    OptionSpec option;
};

// Shared by the panel, lint and fly rows, so their wording cannot drift apart.
constexpr OptionSpec kGaugesOption = {"--gauges", "DIR",
                                      "a folder to find the modules in, before the panel's own folder (may be repeated)"};

// subcommand_help picks the rows whose command matches and keeps their order. Defaults and ranges
// appear here as plain text, so a change in the code that reads an option has to be repeated here
// by hand.
constexpr SubcommandOption kSubcommandOptions[] = {
    {"panel", {"--window", "N", "the window [WindowNN] to draw (default: the file's first)"}},
    {"panel", kGaugesOption},
    {"panel", {"-o", "FILE.png", "the picture to write (default panel.png)"}},
    {"lint", kGaugesOption},
    {"fly", {"--panel", "PANEL.CFG", "the panel to fly (required)"}},
    {"fly", {"--window", "N", "the window [WindowNN] to fly (default: the file's first)"}},
    {"fly", kGaugesOption},
    {"fly", {"-o", "VIDEO.mp4", "the H.264 MP4 with the callouts as its sound (needs ffmpeg); give at least one of "
                                "-o, --frames and --wav"}},
    {"fly", {"--frames", "DIR", "every frame as DIR/frame_NNNNN.png; an earlier run's frames there go first"}},
    {"fly", {"--fps", "N", "frames a second, 1 to 120 (default 18, the host's tick)"}},
    {"fly", {"--wav", "SOUND.wav", "the sound track alone, as a WAVE file"}},
    {"fly", {"--callouts", "FILE.csv", "the timeline of what was heard as CSV: time_s, callout, sound, heard_s, "
                                       "radio_height_ft (the timeline is printed in any case)"}},
    {"fly", {"--plot", "FILE.png", "a plot of the flight's variables over time, the callouts and key events marked"}},
    {"fly", {"--plot-vars", "NAME,...", "with --plot: the columns to plot, in that order (default: those that "
                                        "change, at most six)"}},
    {"fly", {"--flightgear", "[ADDR:]PORT", "instead of FLIGHT.csv: record FlightGear's flight first (its feed on "
                                            "UDP PORT, `scripts/flightgear start`), then fly it"}},
    {"fly", {"--seconds", "N", "with --flightgear: seconds of FlightGear's flight to record (default 60)"}},
    {"record", {"--flightgear", "[ADDR:]PORT", "where FlightGear sends its feed (UDP; `scripts/flightgear start`)"}},
    {"record", {"-o", "FLIGHT.csv", "the flight CSV to write, catalogue names for columns (- for standard output)"}},
    {"record", {"--seconds", "N", "seconds of FlightGear's simulated time to record, 0 to 14400 (0, the default: until Ctrl-C or 5 s without data)"}},
    {"record", {"--wait", "S", "seconds to wait for the first datagram (default 30)"}},
    {"vars", {"--markdown", "", "the README's gauge and variable tables"}},
    {"vars", {"--json", "", "the same data as JSON"}},
    {"vars", {"--flight", "", "one flight CSV of all the variables named, to start a flight from"}},
    {"vars", {"--panel", "PANEL.CFG", "the variables of the gauges of a panel's window"}},
    {"vars", {"--window", "N", "with --panel: that window (default: the file's first)"}},
    {"vars", {"--flightgear", "", "the FlightGear bridge's feed and control tables (native; with --markdown for the "
                                  "README, --protocol its protocol file)"}},
};

// An option without an argument has an empty string, not null, because with_arguments reads its
// first character. Names include their dashes, and find_option compares them whole.
constexpr OptionSpec kOptions[] = {
    {"--host-exe", "NAME",
     "the executable name the host pretends to have (native; `panelhost.exe` has its own name: copy it to "
     "test another)"},
    {"--fail-call", "N", "the Nth platform call of the run fails (native stand-in), to reach every failure path"},
    {"--update-time", "S",
     "seconds of simulated time per update cycle (default 1/18); sound buffers play for their length in "
     "that time"},
    {"--window-class", "C",
     "the host's main window has class C instead of the one its executable name gives (to test a mismatch)"},
    {"--real-time", "",
     "`panelhost.exe`: update cycle n ends no earlier than n update times after the start (absolute "
     "deadlines on a monotonic clock, so the work of the cycles does not add up), and real DirectSound keeps "
     "pace"},
    {"--help", "", "the commands and options"},
    {"--help-markdown", "", "the tables of commands and options of README.md, in Markdown"},
    {"--version", "", "the bench's version, which is the modules' (their version resource)"},
};

// Written out directly instead of through paragraph, so its line breaks are the ones typed here.
const char kExitStatus[] =
    "exit status: 0 done; 1 a bad script line, a gauge fault, or findings (lint) or lines left out (panel);\n"
    "2 bad use (an unknown option, a missing argument); 3 the module cannot be loaded or the machine set up\n";

// The subcommands, then the script commands.
const std::vector<CommandSpec>& all_rows() {
    // Built on the first call, so script_commands() is not needed during static initialisation.
    // The vector is const and never grows afterwards, which keeps the spans and row pointers
    // handed out by command_table and find_command valid.
    static const std::vector<CommandSpec> rows = [] {
        std::vector<CommandSpec> out(std::begin(kSubcommands), std::end(kSubcommands));
        for (const CommandSpec& c : script_commands()) out.push_back(c);
        return out;
    }();
    return rows;
}

// Splits at any whitespace and drops it, so line breaks and double blanks in a text do not survive
// wrapping. An empty text gives no words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string with_arguments(const char* name, const char* arguments) {
    return *arguments ? std::string(name) + " " + arguments : std::string(name);
}

// Markdown text as plain text: without the backticks.
std::string plain(std::string_view text) {
    std::string out(text);
    out.erase(std::remove(out.begin(), out.end(), '`'), out.end());
    return out;
}

// A table cell: a `|` inside code must be escaped.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash goes in before the bar: `--markdown | --json` becomes `--markdown \|
        // --json`.
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// "  LEFT   RIGHT", RIGHT wrapped at word ends to lines of kLine characters,
// its further lines under its first.
constexpr std::size_t kLine = 100;
// `at` counts the characters already on the current line, and RIGHT starts at position width + 2.
// An empty RIGHT leaves just LEFT and the line end.
void column(std::ostringstream& out, const std::string& left, std::size_t width, const std::string& right) {
    out << "  " << left;
    std::size_t at = 2 + left.size();
    bool first = true;
    for (const std::string& w : words(right)) {
        if (first) {
            // With width 26, `--fail-call N` (13 characters) gives at = 15 and pad = 13, so the
            // text starts at 28. A LEFT that reaches or passes that position gets a single blank
            // instead; the unsigned subtraction would otherwise wrap round.
            const std::size_t pad = at < width + 2 ? width + 2 - at : 1;
            out << std::string(pad, ' ') << w;
            at += pad + w.size();
            first = false;
        } else if (at + 1 + w.size() > kLine) {
            // The new line is indented to width + 2 even when a long LEFT pushed the first line
            // further right. A word too long for a line is not split.
            out << '\n' << std::string(width + 2, ' ') << w;
            at = width + 2 + w.size();
        } else {
            out << ' ' << w;
            at += 1 + w.size();
        }
    }
    out << '\n';
}

// TEXT wrapped at word ends to lines of kLine characters.
void paragraph(std::ostringstream& out, const std::string& text) {
    std::size_t at = 0;
    for (const std::string& w : words(text)) {
        // The test at > 0 keeps an overlong first word from producing an empty line. A line may be
        // exactly kLine long: at 95, a four-letter word fits (95 + 1 + 4 = 100) and a five-letter
        // one moves down.
        if (at > 0 && at + 1 + w.size() > kLine) {
            out << '\n';
            // Zero also marks the start of a line, so the next test writes no blank before the
            // word.
            at = 0;
        }
        if (at > 0) {
            out << ' ';
            ++at;
        }
        out << w;
        at += w.size();
    }
    out << '\n';
}

} // namespace

std::span<const CommandSpec> command_table() { return all_rows(); }
std::span<const OptionSpec> option_table() { return kOptions; }

// The kind is part of the key, so a subcommand and a script command may share a name. Null means
// there is no such row.
const CommandSpec* find_command(CommandKind kind, std::string_view name) {
    for (const CommandSpec& c : all_rows())
        if (c.kind == kind && name == c.name) return &c;
    return nullptr;
}

const OptionSpec* find_option(std::string_view name) {
    for (const OptionSpec& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// NAME must be a subcommand's name, because the row found is dereferenced directly;
// subcommand_help accepts any name.
std::string subcommand_usage(std::string_view name) {
    return "usage: " + usage(*find_command(kSubcommand, name)) + "\n";
}

std::string help_text() {
    constexpr std::size_t kWidth = 26;
    std::ostringstream out;
    out << "usage: panelhost [options] MODULE [SCRIPT]\n";
    // The seven blanks match the length of "usage: ", which lines these up under the first usage.
    for (const CommandSpec& c : all_rows())
        if (c.kind == kSubcommand) out << "       " << usage(c) << '\n';
    out << "\n"
           "Loads a gauge module (a native module, or a .gau when run as panelhost.exe),\n"
           "serves the panel services and runs SCRIPT (standard input without it).\n"
           "\noptions:\n";
    for (const OptionSpec& o : kOptions) column(out, with_arguments(o.name, o.argument), kWidth, plain(o.help));
    bool any = false;
    for (const CommandSpec& c : all_rows()) {
        if (c.kind != kSubcommand) continue;
        if (!any) out << "\nsubcommands:\n";
        any = true;
        // Just the name stands on the left, since the full usage is already printed at the top.
        column(out, c.name, kWidth, plain(c.help) + (c.native_only ? " (native only)" : ""));
    }
    out << "\nscript commands (one a line, # starts a comment, \"quoted tokens\" may hold blanks):\n";
    for (const CommandSpec& c : all_rows()) {
        if (c.kind != kScript) continue;
        std::string text = plain(c.help);
        // An empty `prints` adds no clause; it must not be null, as its first character is read.
        if (*c.prints) text += "; prints " + plain(c.prints);
        column(out, usage(c), kWidth, text + (c.native_only ? " (native only)" : ""));
    }
    out << "\n" << kExitStatus;
    return out.str();
}

std::string subcommand_help(std::string_view name) {
    const CommandSpec* c = find_command(kSubcommand, name);
    // An unknown name gets the general help instead of an error.
    if (c == nullptr) return help_text();
    constexpr std::size_t kWidth = 22;
    std::ostringstream out;
    out << "usage: " << usage(*c) << "\n\n";
    std::string text = plain(c->help);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char;
    // the test protects text[0] when the help is empty.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    paragraph(out, text + ".");
    bool any = false;
    for (const SubcommandOption& o : kSubcommandOptions) {
        if (name != o.command) continue;
        // The heading waits for the first match, so a subcommand without rows in the table, such
        // as serve-worker, shows none.
        if (!any) out << "\noptions:\n";
        any = true;
        // `--flightgear [ADDR:]PORT` is 24 characters, wider than the 22 here, so its text follows
        // after one blank and its further lines start at 24.
        column(out, with_arguments(o.option.name, o.option.argument), kWidth, plain(o.option.help));
    }
    out << "\n" << kExitStatus;
    return out.str();
}

// The first column goes through cell because usages contain bars. Help texts are written as they
// are to keep their Markdown, so a bare `|` in one would end its cell early.
std::string help_markdown() {
    std::ostringstream out;
    out << "| Option | Effect |\n|---|---|\n";
    for (const OptionSpec& o : kOptions)
        out << "| `" << cell(with_arguments(o.name, o.argument)) << "` | " << o.help << " |\n";
    bool any = false;
    for (const CommandSpec& c : all_rows()) {
        if (c.kind != kSubcommand) continue;
        if (!any) out << "\n| Subcommand | Effect | Native only |\n|---|---|---|\n";
        any = true;
        out << "| `" << cell(usage(c)) << "` | " << c.help << " | " << (c.native_only ? "yes" : "") << " |\n";
    }
    out << "\n| Command | Effect | Prints | Native only |\n|---|---|---|---|\n";
    for (const CommandSpec& c : all_rows())
        if (c.kind == kScript)
            out << "| `" << cell(usage(c)) << "` | " << c.help << " | " << c.prints << " | "
                << (c.native_only ? "yes" : "") << " |\n";
    return out.str();
}

} // namespace panelhost
