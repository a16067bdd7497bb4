// The command tables: every row has its handler in the native bench, one row a
// name, the argument counts come from the rows' argument texts, and the usage
// errors and the help are made from the rows.
#include <sstream>

#include "host/cli/commands.h"
#include "host/cli/machine.h"
#include "host/script/script.h"
#include "tests/unit/module_test_support.h"

namespace {

using panelhost::CommandKind;
using panelhost::CommandSpec;

// Supplies the `host()` that a script runner needs; the tests that only look at the tables do
// without it.
class CommandTable : public testsupport::LoadedVandorModule {};

TEST(CommandRows, EveryRowHasItsHandlerNatively) {
    for (const CommandSpec& c : panelhost::command_table()) {
        // The kind decides which of the two handler pointers is used: `run` for script commands,
        // `main` for the others.
        if (c.kind == CommandKind::kScript) EXPECT_NE(c.run, nullptr) << c.name;
        else EXPECT_NE(c.main, nullptr) << c.name;
    }
}

// The same name may appear once as a script command and once as another kind; only a repeat within
// one kind is refused. Making one side a std::string compares the text, not the pointers.
TEST(CommandRows, EachNameHasOneRowOfItsKind) {
    const auto rows = panelhost::command_table();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_FALSE(rows[i].kind == rows[j].kind && std::string(rows[i].name) == rows[j].name) << rows[i].name;
}

TEST_F(CommandTable, ACountOutsideTheRowIsAUsageErrorMadeFromIt) {
    for (const CommandSpec& c : panelhost::command_table()) {
        if (c.kind != CommandKind::kScript) continue;
        const panelhost::ArgumentCount n = panelhost::argument_count(c);
        std::string line = c.name;
        // Writes max + 1 arguments: a command taking at most two gets three. This needs a finite
        // maximum, so a script row whose argument text ends in "..." would never leave the loop.
        for (std::size_t i = 0; i <= n.max; ++i) line += " 1";  // one too many
        std::istringstream in(line + "\n");
        std::ostringstream out, err;
        panelhost::ScriptRunner runner(host(), out);
        panelhost::install_machine(runner, {});
        EXPECT_EQ(runner.run(in, "t", err), 1) << c.name;
        // "t" is the script name passed to run and 1 the line, so the message points at the
        // offending command.
        EXPECT_EQ(err.str(), "t:1: usage: " + panelhost::usage(c) + "\n") << c.name;
        EXPECT_EQ(out.str(), "") << c.name;
    }
}

struct CountCase {
    const char* name;
    const char* arguments;
    std::size_t min, max;
};

// Words in brackets count toward the maximum only, and each word of a group counts: "FILE
// [--window N]" needs 1 and allows 3. Alternatives joined by a bar are one argument, and "..."
// lifts the upper limit to SIZE_MAX.
TEST(ArgumentCount, FromTheArgumentText) {
    const CountCase cases[] = {
        {"none", "", 0, 0},
        {"one", "ID", 1, 1},
        {"optional_after", "NAME [PARAMETERS]", 1, 2},
        {"only_optional", "[N]", 0, 1},
        {"alternatives_are_one", "CLASS|none", 1, 1},
        {"optional_group", "FILE [--window N]", 1, 3},
        {"any_number_more", "PANEL.CFG [--gauges DIR]...", 1, SIZE_MAX},
    };
    for (const CountCase& c : cases) {
        const CommandSpec spec{CommandKind::kScript, c.name, c.arguments, false, ""};
        const panelhost::ArgumentCount n = panelhost::argument_count(spec);
        EXPECT_EQ(n.min, c.min) << c.name;
        EXPECT_EQ(n.max, c.max) << c.name;
    }
}

TEST(Help, NamesEveryRowWithItsArguments) {
    const std::string help = panelhost::help_text();
    const std::string markdown = panelhost::help_markdown();
    for (const CommandSpec& c : panelhost::command_table()) {
        EXPECT_NE(help.find("  " + panelhost::usage(c)), std::string::npos) << c.name;
        std::string cell = "`";
        // A bar would end a Markdown table cell, so the table has it escaped: CLASS|none is looked
        // for with a backslash before the bar. The closing backtick is left out of the search.
        for (char ch : panelhost::usage(c)) cell += ch == '|' ? std::string("\\|") : std::string(1, ch);
        EXPECT_NE(markdown.find(cell), std::string::npos) << c.name;
    }
    for (const panelhost::OptionSpec& o : panelhost::option_table()) {
        EXPECT_NE(help.find(std::string("  ") + o.name), std::string::npos) << o.name;
        EXPECT_NE(markdown.find(std::string("`") + o.name), std::string::npos) << o.name;
    }
}

// `panelhost NAME --help` explains every option its usage line names.
TEST(Help, EachSubcommandExplainsTheOptionsOfItsUsage) {
    for (const CommandSpec& c : panelhost::command_table()) {
        if (c.kind != CommandKind::kSubcommand || c.name == std::string_view("serve") ||
            c.name == std::string_view("serve-worker"))
            continue;
        const std::string help = panelhost::subcommand_help(c.name);
        // rfind with position 0 can match only at the start, so the usage line must come first.
        EXPECT_EQ(help.rfind("usage: " + panelhost::usage(c) + "\n", 0), 0u) << c.name;
        EXPECT_NE(help.find("exit status:"), std::string::npos) << c.name;
        std::istringstream usage{std::string(c.arguments)};
        for (std::string word; usage >> word;) {
            // Strips the brackets from a word of the usage: "[--window" gives "--window", and "N]"
            // gives "N", which the next check skips because it has no dash.
            const std::size_t start = word.find_first_not_of("[(");
            const std::size_t end = word.find_first_of("]|)", start);
            const std::string option = word.substr(start, end == std::string::npos ? end : end - start);
            if (option.size() < 2 || option[0] != '-') continue;
            // The line break, indent and trailing space make this match an option's own entry, not
            // a mention in running text or a longer option with the same beginning.
            EXPECT_NE(help.find("\n  " + option + " "), std::string::npos)
                << c.name << " --help does not explain " << option;
        }
    }
}

} // namespace
