// The bench's one list of what it understands: its options, its script
// commands and its subcommands (`panelhost NAME ARGS...`), each with its
// arguments, whether only the native bench has it, and one line of help.
// `--help`, every usage error and the README's tables are made from it
// (`panelhost --help-markdown` prints the README's part; a test compares).
//
// Adding a command: a row here, then its handler where its kind is bound:
//  - a script command that both benches have: ScriptRunner (script.cpp);
//  - a native-only one: install_machine in machine_native.cpp;
//  - a subcommand: subcommand_main (host/cli/machine.cpp) or, native-only,
//    native_subcommand_main (machine_native.cpp).
// The Windows bench answers a native-only row with one message; the runner
// checks the argument count from the row before the handler runs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

enum class CommandKind { kScript, kSubcommand };

struct CommandSpec {
    CommandKind kind;
    const char* name;
    // Words after the name: each is one argument; those in `[ ]` are
    // optional; `X...` or `[X]...` takes any number more.
    const char* arguments;
    bool native_only;
    const char* help;         // one line
    const char* prints = "";  // what it writes on standard output (script commands)
};

struct OptionSpec {
    const char* name;      // "--fail-call"
    const char* argument;  // "N", or "" for a switch
    const char* help;      // one line
};

std::span<const CommandSpec> command_table();
std::span<const OptionSpec> option_table();

// The row of that kind and name, or null.
const CommandSpec* find_command(CommandKind kind, std::string_view name);
const OptionSpec* find_option(std::string_view name);

// How many arguments the row's argument text allows.
struct ArgumentCount {
    std::size_t min = 0;
    std::size_t max = 0;  // SIZE_MAX: no limit
};
ArgumentCount argument_count(const CommandSpec& command);

// "click ID X Y [FLAGS]"; a subcommand: "panelhost NAME ARGUMENTS".
std::string usage(const CommandSpec& command);
// "usage: panelhost NAME ARGUMENTS\n" of the subcommand's row, for its own errors.
std::string subcommand_usage(std::string_view name);

// The message a bench without this native-only command answers with.
std::string native_only_message(const CommandSpec& command);

// `panelhost --help`; `panelhost --help-markdown` (the README's tables).
std::string help_text();
std::string help_markdown();

// The entry point of a subcommand (argv[0] is its name).
using SubcommandMain = int (*)(int argc, char** argv);

} // namespace panelhost
