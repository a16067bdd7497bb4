// The command line's table: the subcommands (`panelhost NAME ARGS...`), each
// with its entry point beside its row, and the options; together with the
// script commands (host/script/commands.h) they make `--help`, the usage
// errors and the README's tables.
//
// Adding a subcommand: its entry point in a file of its own and a row here
// that names it (a native-only one within NATIVE(): the Windows bench has the
// row and answers it with one message).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/commands.h"

namespace panelhost {

struct OptionSpec {
    const char* name;      // "--fail-call"
    const char* argument;  // "N", or "" for a switch
    const char* help;      // one line
};

// Every row: the subcommands, then the script commands.
std::span<const CommandSpec> command_table();
std::span<const OptionSpec> option_table();

// The row of that kind and name, or null.
const CommandSpec* find_command(CommandKind kind, std::string_view name);
const OptionSpec* find_option(std::string_view name);

// "usage: panelhost NAME ARGUMENTS\n" of the subcommand's row, for its own errors.
std::string subcommand_usage(std::string_view name);

// `panelhost NAME --help`: the subcommand's usage, what it does, its options
// and the exit statuses.
std::string subcommand_help(std::string_view name);

// The bench's version: the modules' own (their version resource).
inline constexpr const char* kBenchVersion = "1.0.0";

// `panelhost --help`; `panelhost --help-markdown` (the README's tables).
std::string help_text();
std::string help_markdown();

} // namespace panelhost
