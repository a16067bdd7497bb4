// The script commands, each one row of the table in commands.cpp: its name,
// its arguments, whether only the native bench has it, one line of help, what
// it prints and its handler, defined beside the row. The subcommands and the
// options are the command line's (host/cli/commands.h); `--help`, every usage
// error and the README's tables are made from both tables (`panelhost
// --help-markdown` prints the README's part; a test compares).
//
// Adding a script command: a handler and a row in commands.cpp; a native-only
// one's handler within the native block there (the Windows bench has the row
// without a handler and answers it with one message). The runner checks the
// argument count from the row before the handler runs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

class ScriptRunner;

enum class CommandKind { kScript, kSubcommand };

// A script command's handler: the line's tokens, the command's name first.
using ScriptArgs = std::span<const std::string_view>;
using ScriptHandler = void (*)(ScriptRunner& runner, const ScriptArgs& args);
// A subcommand's entry point (argv[0] is its name); returns the exit code.
using SubcommandMain = int (*)(int argc, char** argv);

struct CommandSpec {
    CommandKind kind;
    const char* name;
    // Words after the name: each is one argument; those in `[ ]` are
    // optional; `X...` or `[X]...` takes any number more.
    const char* arguments;
    bool native_only;
    const char* help;         // one line
    const char* prints = "";  // what it writes on standard output (script commands)
    ScriptHandler run = nullptr;    // a script command's handler on this bench; null: not on this one
    SubcommandMain main = nullptr;  // a subcommand's entry point on this bench; null: not on this one
};

// The script commands, with their handlers.
std::span<const CommandSpec> script_commands();

// How many arguments the row's argument text allows.
struct ArgumentCount {
    std::size_t min = 0;
    std::size_t max = 0;  // SIZE_MAX: no limit
};
ArgumentCount argument_count(const CommandSpec& command);

// A script command by name, with its argument count (read from its row's
// text when the program is compiled: a script checks it on every line).
struct ScriptCommand {
    const CommandSpec* spec = nullptr;  // null: no script command has that name
    ArgumentCount count;
};
ScriptCommand find_script_command(std::string_view name);

// "click ID X Y [FLAGS]"; a subcommand: "panelhost NAME ARGUMENTS".
std::string usage(const CommandSpec& command);

// The message a bench without this native-only command answers with.
std::string native_only_message(const CommandSpec& command);

} // namespace panelhost
