/*
 * Holds the bench's script commands as one table, with a row for each command's name, argument
 * pattern, help texts and handler. find_script_command pairs a row with the argument counts worked
 * out from its pattern at compile time. Handlers read a[1], a[2] and so on without checking that
 * they exist, so the caller must compare a line with those counts first; a[0] is the command word.
 * A handler acts through the runner, then prints one JSON object or nothing, and reports unusable
 * input as a ScriptError. Rows stay in the table even where a build lacks the handler, so a row's
 * handler can be null and must be tested before the call.
 */
#include "host/script/commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "host/core/json_text.h"
#include "host/core/platform.h"
#include "host/core/state.h"
#include "host/script/script.h"

#if PANELHOST_RENDER
#if PANELHOST_NATIVE
#include "host/core/loader.h"
#endif
#include "host/draw/render.h"
#define DRAWING(handler) handler
#else
// The argument is dropped during preprocessing, so the row compiles although the handler it names
// is not declared in this build.
#define DRAWING(handler) nullptr
#endif
#if PANELHOST_NATIVE
#include "platform/standin_control.h"
#define NATIVE(handler) handler
#else
// The Windows bench has the row, not the handler: it answers with one message.
#define NATIVE(handler) nullptr
#endif

namespace panelhost {
namespace {

using enum CommandKind;
using Args = ScriptArgs;

// --- Handlers of both benches -------------------------------------------------

void run_show(ScriptRunner& r, const Args& a) {
    gauge::GaugeHeader* header = r.host().find_gauge(std::string(a[1]));
    if (header == nullptr) throw ScriptError("the module has no gauge named \"" + token_text(a[1]) + "\"");
    const std::string parameters = a.size() > 2 ? std::string(a[2]) : std::string();
    // Missing parameter text is passed as null and not as an empty string, which keeps the two
    // cases apart for the host.
    Instance& inst = r.host().show(header, a.size() > 2 ? &parameters : nullptr);
    r.print(Json{{"shown", inst.id}, {"gauge", json_text(inst.name)}});
}

void run_hide(ScriptRunner& r, const Args& a) { r.host().hide(r.instance_arg(a[1]).id); }

void run_set(ScriptRunner& r, const Args& a) {
    set_variable(r.host().variables(), parse_variable(a[1]), parse_double(a[2], "value"));
}

void run_seti(ScriptRunner& r, const Args& a) {
    const VariableName name = parse_variable(a[1]);
    const std::int32_t value = int32_arg(a[2], "value");
    // A name that is not an alias is already in the host's unit, so the integer goes in unchanged.
    if (!name.friendly) {
        r.host().variables().set_integer(name.id, value);
        return;
    }
    // An alias converts: the integer is in the friendly unit.
    const double host = std::nearbyint(host_value(name, value));
    // Written as a negated range so that NaN, which fails every comparison, is refused too. It
    // must come before the cast below, since converting an out-of-range double to an integer is
    // undefined.
    if (!(host >= INT32_MIN && host <= INT32_MAX))
        throw ScriptError("value " + std::string(a[2]) + " is " + Json(host).dump() + " in the host's unit: beyond 32 bits");
    r.host().variables().set_integer(name.id, static_cast<std::int32_t>(host));
}

void run_get(ScriptRunner& r, const Args& a) {
    const VariableName name = parse_variable(a[1]);
    bool integer = false;
    const double host = r.host().variables().value(name.id, &integer);
    Json value;
    // Integers come first: an integer variable is printed as it is held, without unit conversion,
    // even when asked for by an alias.
    if (integer) value = static_cast<std::int32_t>(host);
    else if (name.friendly) value = std::round(from_host(*name.info, host) * 1e9) / 1e9;  // undo the conversion's last bit
    else value = host;
    r.print(Json{{"get", token_text(a[1])}, {"id", name.id}, {"value", value}});
}

void run_update(ScriptRunner& r, const Args& a) {
    const std::int64_t n = a.size() > 1 ? parse_integer(a[1], "update count") : 1;
    // Checked before the first cycle, so a refused count runs none. A count of 0 is accepted and
    // does nothing.
    if (n < 0 || n > 10'000'000) throw ScriptError("update count must be 0 to 10000000");
    for (std::int64_t i = 0; i < n; ++i) r.update_cycle();
}

void run_click(ScriptRunner& r, const Args& a) {
    Instance& inst = r.instance_arg(a[1]);
    const gauge::PixelPoint p{int32_arg(a[2], "x"), int32_arg(a[3], "y")};
    const std::uint32_t flags = a.size() > 4 ? word_arg(a[4], "flags") : gauge::kMouseLeftSingle;
    const MouseHit hit = r.host().click(inst, p, flags);
    // The child is looked into only after `acted`, so a hit that acted must carry one. A child
    // with a function is reported as "function", whether or not it also has an event. The row
    // depends on the child alone: a click whose flags do not match can print "none" together with
    // a row number.
    const char* kind = !hit.acted ? "none" : hit.child->function != nullptr ? "function" : "event";
    r.print(Json{{"click", inst.id}, {"hit", kind}, {"row", hit.child ? Json(hit.row) : Json(nullptr)}});
}

void run_help(ScriptRunner& r, const Args& a) {
    Instance& inst = r.instance_arg(a[1]);
    const MouseHit hit = r.host().help(inst, {int32_arg(a[2], "x"), int32_arg(a[3], "y")});
    r.print(Json{{"help", hit.help_id}, {"cursor", hit.cursor}});
}

void run_service(ScriptRunner& r, const Args& a) {
    Instance& inst = r.instance_arg(a[1]);
    const std::int32_t code = int32_arg(a[2], "service code");
    // The extra word is 0 when left out. The code is passed on without a range check, and nothing
    // is printed.
    const gauge::HostWord extra = a.size() > 3 ? word_arg(a[3], "extra word") : 0;
    r.host().call_gauge(inst, code, extra);
}

void run_state(ScriptRunner& r, const Args& a) {
    Instance& inst = r.updated_instance_arg(a[1]);
    Json elements = Json::array();
    // Elements are numbered from 1: state[0] is passed on as element 1.
    for (std::size_t i = 0; i < inst.state.size(); ++i)
        elements.push_back(element_json(inst.state[i], static_cast<int>(i + 1)));
    r.print(Json{{"state", inst.id}, {"gauge", json_text(inst.name)}, {"elements", elements}});
}

void run_events(ScriptRunner& r, const Args&) {
    // Starts as an array, so a script that reads events when there are none gets an empty list.
    Json list = Json::array();
    for (const KeyEvent& e : r.host().take_events()) list.push_back(Json{{"event", e.event}, {"value", e.value}});
    r.print(Json{{"events", list}});
}

void run_gauges(ScriptRunner& r, const Args&) {
    Json list = Json::array();
    // A null name is printed as empty text. For the callback only its presence is shown, not its
    // address, which could differ from run to run.
    for (const gauge::GaugeHeader* g : r.host().gauges())
        list.push_back(Json{{"name", json_text(g->name ? g->name : "")},
                            {"version", g->version},
                            {"size", g->size},
                            {"callback", g->callback != nullptr}});
    r.print(Json{{"gauges", list}});
}

// The sound log and the objects held: natively the stand-in's, as
// panelhost.exe the module's real DirectSound calls (host/core/platform.h).
void run_sounds(ScriptRunner& r, const Args&) {
    Json list = Json::array();
    for (const SoundOp& op : take_sound_ops()) {
        Json j;
        j["op"] = op.op;
        for (const SoundField& f : op.fields) {
            // A field carries either a text or a number, and a text that is not empty wins. A
            // field with empty text is therefore printed as its number.
            if (f.text.empty()) j[f.key] = f.number;
            else j[f.key] = f.text;
        }
        list.push_back(j);
    }
    r.print(Json{{"sounds", list}});
}

void run_objects(ScriptRunner& r, const Args&) {
    const HeldObjects held = held_objects();
    r.print(Json{{"objects",
                  {{"devices", held.devices},
                   {"buffers", held.buffers},
                   {"memory_files", held.memory_files},
                   {"global_blocks", held.global_blocks}}}});
}

// --- Handlers of the native bench: the platform stand-in -------------------------
#if PANELHOST_NATIVE

void run_fail_call(ScriptRunner&, const Args& a) {
    const std::int64_t n = parse_integer(a[1], "call number");
    // 0 is let through on purpose as "none"; only negative numbers are refused.
    if (n < 0) throw ScriptError("call number must be 0 (none) or more");
    standin::fail_call(static_cast<long>(n));
}

// The word "none" becomes an empty string, so a window class of that very name cannot be chosen.
void run_window(ScriptRunner&, const Args& a) { standin::set_host_window(a[1] == "none" ? std::string() : std::string(a[1])); }

#endif

// --- Drawing: both benches, when built with the drawing libraries -----------------
#if PANELHOST_RENDER

void run_render(ScriptRunner& r, const Args& a) {
    Instance& inst = r.updated_instance_arg(a[1]);
    const std::int64_t zoom = a.size() > 3 ? parse_integer(a[3], "zoom") : 1;
    // Tested on the 64-bit value, before it is narrowed to int for the call below.
    if (zoom < 1 || zoom > 8) throw ScriptError("zoom must be 1 to 8");
#if PANELHOST_ROOMS_LOADED
    using RenderEntry = void (*)(const Instance&, BitmapCache&, const std::string&, int, RenderResult&);
    // Hides the function of the same name from the header, so the call below reads the same in
    // both builds.
    static const auto render_png = [](const Instance& i, BitmapCache& b, const std::string& file, int z) {
        RenderResult out;
        // The cast is unchecked: RenderEntry must match the exported function's real signature
        // exactly. The result comes back through the last parameter instead of a return value.
        reinterpret_cast<RenderEntry>(bench_rooms_symbol("panelhost_rooms_render"))(i, b, file, z, out);
        return out;
    };
#endif
    const RenderResult result = render_png(inst, r.bitmaps(), std::string(a[2]), static_cast<int>(zoom));
    if (!result.ok) throw ScriptError("cannot render instance " + std::to_string(inst.id) + ": " + result.error);
    // Missing bitmaps are warnings only: the file has been written, and the command still prints
    // its result.
    for (int id : result.missing_bitmaps) r.host().warn("drawn without bitmap " + std::to_string(id));
    r.print(Json{{"rendered", inst.id}, {"width", result.width}, {"height", result.height}});
}

#endif

// --- The table -------------------------------------------------------------------

constexpr CommandSpec kScriptCommands[] = {
    {kScript, "show", "NAME [PARAMETERS]", false,
     "a new instance of gauge NAME with that parameter text: gauge callback codes 2 (extra word: the "
     "module's handle), then 14",
     "`{\"shown\": ID, \"gauge\": NAME}`",
     run_show},
    {kScript, "hide", "ID", false, "code 12; the instance is gone", "",
     run_hide},
    {kScript, "set", "VAR VALUE", false,
     "host variable VAR holds the double VALUE (a catalogue name of an integer variable: delivered as that "
     "integer, VALUE must be whole)", "",
     run_set},
    {kScript, "seti", "VAR INT", false,
     "VAR is delivered as a signed 32-bit integer in the value's first four bytes", "",
     run_seti},
    {kScript, "get", "VAR", false,
     "VAR's value as last set, in the unit of the name (an alias converts back, to 9 decimals); an integer "
     "variable as its integer",
     "`{\"get\": VAR, \"id\": ID, \"value\": V}`",
     run_get},
    {kScript, "update", "[N]", false,
     "N update cycles of every shown instance, in the order shown: code 6, then the elements in draw order", "",
     run_update},
    {kScript, "click", "ID X Y [FLAGS]", false,
     "a mouse action at pixel (X, Y) of the background with FLAGS (default 0x20000000, the left button "
     "down; 0x00200000 held, 0x00800000 dragged, 0x00080000 released): the child under the point performs "
     "its key event or mouse function only when FLAGS share a bit with its mouse flags",
     "`{\"click\": ID, \"hit\": \"event\"/\"function\"/\"none\", \"row\": N}` (N: the child "
     "under the point, null where none)",
     run_click},
    {kScript, "help", "ID X Y", false, "the help id and cursor at that point", "`{\"help\": H, \"cursor\": C}`",
     run_help},
    {kScript, "service", "ID CODE [EXTRA]", false, "calls the gauge callback with any code", "",
     run_service},
    {kScript, "state", "ID", false, "the drawing state of every element at the last update",
     "`{\"state\": ID, \"gauge\": NAME, \"elements\": [...]}`",
     run_state},
    {kScript, "events", "", false, "key events since the last `events`, oldest first",
     "`{\"events\": [{\"event\": E, \"value\": V}, ...]}`",
     run_events},
    {kScript, "sounds", "", false,
     "sound operations since the last `sounds` (the newest 1,024; a `dropped` entry first counts any older "
     "ones): `create`, `load`, `volume`, `play`, `release`, ... with the resource number where one applies",
     "`{\"sounds\": [{\"op\": ..., \"sound\": N, ...}, ...]}`",
     run_sounds},
    {kScript, "objects", "", false, "sound objects, memory files and global memory the modules hold now",
     "one object",
     run_objects},
    {kScript, "fail-call", "N", true, "the Nth platform call from now fails", "",
     NATIVE(run_fail_call)},
    {kScript, "window", "CLASS|none", true, "the host's main window from now on", "",
     NATIVE(run_window)},
    {kScript, "gauges", "", false, "the module's gauge table",
     "`{\"gauges\": [{\"name\": ..., \"version\": ..., \"size\": ..., \"callback\": ...}, ...]}`",
     run_gauges},
    {kScript, "render", "ID FILE.png [ZOOM]", false,
     "draws the instance's last state from the module's bitmaps, enlarged ZOOM (1 to 8) times",
     "`{\"rendered\": ID, \"width\": W, \"height\": H}`",
     DRAWING(run_render)},
};

// Calls `take` with each blank-separated word of `text`.
template <typename Take>
constexpr void for_each_word(std::string_view text, Take take) {
    // The same blanks end a word and are skipped before one, so runs of blanks never produce an
    // empty word.
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    while (!text.empty()) {
        const std::size_t from = text.find_first_not_of(kBlanks);
        if (from == std::string_view::npos) return;
        text.remove_prefix(from);
        // The last word has no blank after it; find_first_of then returns npos, which min cuts to
        // the text's length.
        const std::size_t end = std::min(text.find_first_of(kBlanks), text.size());
        take(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// Works from the pattern shown in the help, so changing a row's pattern also changes what a script
// line may hold. "ID X Y [FLAGS]" gives 3 to 4, "CLASS|none" is one word and gives 1 to 1, and an
// empty pattern gives 0 to 0.
constexpr ArgumentCount count_arguments(std::string_view arguments) {
    ArgumentCount n;
    int depth = 0;  // inside how many [ ]
    for_each_word(arguments, [&](std::string_view w) {
        // Opening brackets count before the test and closing ones after it, so "[N]" is already
        // inside its own brackets and does not raise the minimum. In "[A B]" both words are
        // optional.
        depth += static_cast<int>(std::count(w.begin(), w.end(), '['));
        if (depth == 0) ++n.min;
        // SIZE_MAX stands for no upper limit; one more increment would wrap it to 0.
        if (n.max != SIZE_MAX) ++n.max;
        depth -= static_cast<int>(std::count(w.begin(), w.end(), ']'));
        // The dots must follow something: "DIR..." or "DIR]..." lifts the limit, while "..." alone
        // counts as one word.
        if (w.size() > 3 && w.ends_with("...")) n.max = SIZE_MAX;
    });
    return n;
}

// Each script command's argument count, read from its row when the program
// is compiled: a script checks it on every line.
constexpr auto kScriptArgumentCounts = [] {
    // Runs parallel to the table: counts[i] belongs to row i, and the lookup below relies on that.
    std::array<ArgumentCount, std::size(kScriptCommands)> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = count_arguments(kScriptCommands[i].arguments);
    return counts;
}();

} // namespace

// The span refers to a static table, so it stays valid for the whole run.
std::span<const CommandSpec> script_commands() { return kScriptCommands; }

// Counts at each call, and so works for any CommandSpec, including one outside this table.
ArgumentCount argument_count(const CommandSpec& command) { return count_arguments(command.arguments); }

// Compares the whole name, case included, row by row. An unknown name gives an empty
// ScriptCommand, which the caller has to test for.
ScriptCommand find_script_command(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kScriptCommands); ++i)
        if (name == kScriptCommands[i].name) return {&kScriptCommands[i], kScriptArgumentCounts[i]};
    return {};
}

std::string usage(const CommandSpec& command) {
    // Tests for an empty pattern so that a command without arguments, such as "events", gets no
    // trailing blank. Subcommands are shown with the program's name in front, script commands
    // without it.
    const std::string line = *command.arguments ? std::string(command.name) + " " + command.arguments
                                                : std::string(command.name);
    return command.kind == kSubcommand ? "panelhost " + line : line;
}

std::string native_only_message(const CommandSpec& command) {
    return std::string(command.name) + ": only the native panelhost has this command";
}

} // namespace panelhost
