// The bench's script language: one command a line, `#` starts a comment, a
// token with blanks is written in double quotes. Each command that prints
// writes one JSON object on a line of standard output. The first bad line
// stops the run with one message on standard error naming the line.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/draw/bitmaps.h"
#include "host/core/catalogue.h"
#include "host/script/commands.h"
#include "host/core/host.h"

namespace panelhost {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A token as an error message shows it: a long one is cut, with its length.
std::string token_text(std::string_view token);

// Splits a line into tokens; throws ScriptError for an unclosed quote.
std::vector<std::string> tokenize(const std::string& line);
// The same as views into `line`, into `tokens`, which is reused (a script's
// lines, one after the other, allocate nothing once they have had that many
// tokens).
void tokenize_into(const std::string& line, std::vector<std::string_view>& tokens);

// Strict number parsing; throw ScriptError naming `what` on bad text.
std::int64_t parse_integer(std::string_view text, std::string_view what);  // decimal or 0x hex
double parse_double(std::string_view text, std::string_view what);
// An integer that fits 32 signed bits; a 32-bit word (signed or unsigned text).
std::int32_t int32_arg(std::string_view text, std::string_view what);
std::uint32_t word_arg(std::string_view text, std::string_view what);

// A variable argument: a decimal or 0x id, a catalogue name or its friendly
// alias (host/core/catalogue.h); throws ScriptError naming the nearest name.
VariableName parse_variable(std::string_view text);
// Stores `value`, given in the unit of `name`, the way the host delivers the
// variable: a catalogue name of an integer variable as a 32-bit integer (the
// value must then be whole), everything else as a double. Throws ScriptError
// for a value that an integer variable cannot hold.
void set_variable(VariableStore& store, const VariableName& name, double value);

class ScriptRunner {
public:
    // A line's tokens, the command's name first: views into the line.
    using Args = ScriptArgs;

    // Runs the commands of the script command table (host/script/commands.h).
    ScriptRunner(Host& host, std::ostream& out);

    // Called before each command's handler, after its argument count was
    // checked; false: the handler is not run (tests that bound what a command
    // may do: a fuzzer's updates, no files written).
    using CommandFilter = std::function<bool(const CommandSpec& command, const Args& args)>;
    void set_command_filter(CommandFilter filter) { filter_ = std::move(filter); }
    // Called after every update cycle (the native bench moves its clock on).
    void set_after_update(std::function<void()> hook) { after_update_ = std::move(hook); }

    // Runs the whole script; returns the process exit code.
    int run(std::istream& in, const std::string& script_name, std::ostream& err);
    // Runs line `number` of the script; false (the message written to `err`)
    // when it stops the run.
    bool run_line(const std::string& line, const std::string& script_name, int number, std::ostream& err);

    void print(const Json& line);
    // One update cycle of every shown instance; a gauge fault ends the run.
    void update_cycle();
    Instance& instance_arg(std::string_view text);
    // The same, for a command that reads the last update's state.
    Instance& updated_instance_arg(std::string_view text);
    Host& host() { return host_; }
    BitmapCache& bitmaps() { return bitmaps_; }

private:
    // run_line's work on a line followed by a NUL or its newline.
    bool run_text(std::string_view line, const std::string& script_name, int number, std::ostream& err);
    // A plain `set NAME VALUE` line run at once; false for any other line.
    bool run_plain_set(std::string_view line);
    // Any line: its tokens, its command found, checked and run; false for a
    // line without a command (blank, or a comment).
    bool run_command(std::string_view line);
    void check_faults();
    void flush_output();

    Host& host_;
    std::ostream& out_;
    BitmapCache bitmaps_;
    std::function<void()> after_update_;
    CommandFilter filter_;
    std::vector<std::string_view> tokens_;  // the tokens of the line being run, and room for more
    bool printed_ = false;  // the line printed something not yet flushed
};

} // namespace panelhost
