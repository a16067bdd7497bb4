// The bench's script reader: any text run as a script against Vandor_Gauges
// (every command but those that write files or run for long, which are
// replaced by checks of their arguments), and each line's tokens and
// integers against the documented rules. A bad line must give one message of
// bounded length, never a crash; nothing is left shown between inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host/script/script.h"
#include "host/cli/machine.h"
#include "platform/standin_control.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// An integer token as documented: an optional sign, then decimal digits or
// 0x and hexadecimal digits; the magnitude fits in 63 bits.
std::optional<std::int64_t> documented_integer(const std::string& t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) base = 16, i += 2;
    if (i >= t.size()) return std::nullopt;
    __int128 v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * base + d;
        if (v > INT64_MAX) return std::nullopt;
    }
    return static_cast<std::int64_t>(negative ? -v : v);
}

void check_line(const std::string& line) {
    std::vector<std::string> tokens;
    try {
        tokens = panelhost::tokenize(line);
    } catch (const panelhost::ScriptError& e) {
        if (line.find('"') == std::string::npos) fail("tokenize refused a line without quotes: " + std::string(e.what()));
        return;
    }
    for (const std::string& t : tokens) {
        // An unquoted token holds no blank; no token holds a quote's closing half.
        std::optional<std::int64_t> got;
        std::string message;
        try {
            got = panelhost::parse_integer(t, "n");
        } catch (const panelhost::ScriptError& e) {
            message = e.what();
        }
        const std::optional<std::int64_t> want = documented_integer(t);
        if (got != want) fail("parse_integer(\"" + t + "\") differs from the documented rule");
        if (message.size() > 200) fail("a message of " + std::to_string(message.size()) + " bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& vandor = fuzzsupport::LoadedVandor::get();
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) check_line(line);

    // A host of its own for each input: instance ids count from 1.
    vandor.host.reset();
    panelhost::Host host(vandor.module);
    std::ostringstream out, err;
    {
        panelhost::ScriptRunner runner(host, out);
        panelhost::install_machine(runner, panelhost::MachineOptions{});
        // Bounded: at most a few cycles per `update`, no files written.
        runner.set_command_filter([&](const panelhost::CommandSpec& c, const panelhost::ScriptRunner::Args& a) {
            const std::string name = c.name;
            if (name == "update") {
                const std::int64_t n = a.size() > 1 ? panelhost::parse_integer(a[1], "update count") : 1;
                if (n < 0 || n > 10'000'000) throw panelhost::ScriptError("update count must be 0 to 10000000");
                for (std::int64_t i = 0; i < std::min<std::int64_t>(n, 3); ++i) host.update_all();
                return false;
            }
            if (name == "render") {
                runner.instance_arg(a[1]);
                return false;
            }
            return true;
        });
        std::istringstream in(script);
        runner.run(in, "fuzz", err);
    }
    // One message at most, of bounded length (a long token is cut).
    const std::string message = err.str();
    std::size_t errors = 0;
    std::istringstream err_lines(message);
    for (std::string l; std::getline(err_lines, l);) {
        if (l.rfind("panelhost: warning:", 0) == 0) continue;
        ++errors;
        if (l.size() > 400) fail("an error line of " + std::to_string(l.size()) + " bytes");
    }
    if (errors > 1) fail("more than one error line:\n" + message);
    // Nothing stays shown for the next input.
    const std::string printed = out.str();
    std::size_t shown = 0;
    for (std::size_t at = printed.find("{\"shown\":"); at != std::string::npos; at = printed.find("{\"shown\":", at + 1))
        ++shown;
    for (std::size_t id = 1; id <= shown; ++id)
        if (panelhost::Instance* inst = host.instance(static_cast<int>(id))) host.hide(inst->id);
    standin::take_sound_ops();
    host.take_events();
    host.take_faults();
    host.take_warnings();
    return 0;
}
