/*
 * Answers `panelhost vars` by turning the words of the command line into pointers to entries of
 * the catalogue and printing those entries as text, Markdown, JSON or a flight CSV.
 * run_vars_command reads the options first, adds the gauges of a panel window if one is given, and
 * only then looks the words up and hands the variables to a printer. Results go to `out` and
 * complaints to `err`, so piped output stays free of messages. The FlightGear tables take a path
 * of their own, chosen before other options are read. The build flags decide whether panels and
 * the FlightGear bridge can be used here; without them those options end in a message and exit
 * code 2.
 */
#include "host/cli/vars_command.h"

#include "host/cli/commands.h"

#include <algorithm>

#include <cstdio>
#include <optional>
#include <ostream>

#include "host/core/catalogue.h"
#include "host/core/state.h"
#include "host/script/script.h"
// The panelhost program leaves --panel and --flightgear to its rooms library
// (host/cli/commands.cpp), which has the panel and flight rooms.
#if PANELHOST_RENDER && !PANELHOST_ROOMS_LOADED
#define VARS_READS_PANELS 1
#include "host/panel/config.h"
#endif
#if PANELHOST_NATIVE && !PANELHOST_ROOMS_LOADED
#define VARS_KNOWS_FLIGHTGEAR 1
#include "host/flight/flightgear.h"
#endif

namespace panelhost {
namespace {

const char kVarsUsage[] =
    "usage: panelhost vars [--markdown | --json | --flight] [--panel PANEL.CFG [--window N]] [GAUGE | VARIABLE]...\n"
    "       panelhost vars --flightgear [--markdown | --protocol]";

// "%.6g" keeps six significant digits and drops trailing zeros: the factor 1 / 3.28084 prints as
// 0.3048 and 86400 as 86400. The longest result, with sign, point and exponent, fits well inside
// 32 characters.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string hex_event(std::uint32_t event) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(event));
    return text;
}

// The catalogue's name of a key event.
std::string_view event_name(std::uint32_t event) {
    // An id without an entry prints as "?", so a gauge's row still comes out whole.
    const KeyEventInfo* info = find_key_event(event);
    return info != nullptr ? info->name : std::string_view("?");
}

// The separator goes in front of a part once some text is there, so nothing trails after the last
// one. An empty list gives an empty string, which callers replace with "none" where they want a
// word.
std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : separator) + p;
    return text;
}

// "x 0.3048", with "+ OFFSET" where there is one: host = friendly value x scale + offset.
std::string formula(const VariableInfo& v) {
    std::string text = "x " + number(v.scale);
    // The sign is written apart from the size, so an offset of -5 reads "- 5" and not "+ -5".
    if (v.offset != 0) text += (v.offset < 0 ? " - " : " + ") + number(v.offset < 0 ? -v.offset : v.offset);
    return text;
}

// For vertical_speed this gives "vertical_speed_fpm in ft/min: host = value x 1.30048". It needs a
// variable with a suffix, since alias_name gives an empty string for the others.
std::string conversion(const VariableInfo& v) {
    return alias_name(v) + " in " + std::string(v.unit) + ": host = value " + formula(v);
}

// min and max are kept in the friendly unit, not the host's: radio_height prints 0 to 2500 ft
// although the host holds metres.
std::string range(const VariableInfo& v) { return number(v.min) + " to " + number(v.max) + " " + std::string(v.unit); }

std::vector<std::string> gauge_names(std::int32_t id) {
    std::vector<std::string> names;
    for (std::string_view g : gauges_reading(id)) names.emplace_back(g);
    return names;
}

void print_text(const std::vector<const VariableInfo*>& variables, std::ostream& out) {
    for (const VariableInfo* v : variables) {
        out << v->id << "  " << v->name << "  (" << v->host_unit << ", " << (v->integer ? "integer" : "double")
            << ")  " << v->description << "\n";
        // A variable without a suffix has no alias to convert from; its entries in the catalogue
        // have scale 1 and offset 0, so leaving the line out loses nothing.
        if (!v->suffix.empty()) out << "      alias " << conversion(*v) << "\n";
        out << "      typical " << range(*v) << "; read by " << join(gauge_names(v->id), ", ") << "\n";
    }
}

// Scale and offset go in as numbers and not through number(), so they are not cut to six digits
// here. A missing alias becomes null instead of an empty string, which lets a reader tell it from
// a name.
Json variable_json(const VariableInfo& v) {
    Json j{{"id", v.id},
           {"name", v.name},
           {"host_unit", v.host_unit},
           {"unit", v.unit},
           {"alias", v.suffix.empty() ? Json(nullptr) : Json(alias_name(v))},
           {"scale", v.scale},
           {"offset", v.offset},
           {"integer", v.integer},
           {"min", v.min},
           {"max", v.max},
           {"description", v.description},
           {"gauges", gauge_names(v.id)}};
    return j;
}

Json gauge_json(const GaugeInfo& g) {
    // Each list starts as an array, so a gauge with no variables, events or keys still shows an
    // empty array. Variables are given by id and match the "id" field of variable_json; events are
    // plain numbers, not the hex text of the other formats.
    Json variables = Json::array(), events = Json::array(), keys = Json::array();
    for (std::int32_t id : g.variables) variables.push_back(id);
    for (std::uint32_t e : g.key_events) events.push_back(e);
    for (std::string_view k : g.parameter_keys) keys.push_back(k);
    return Json{{"module", g.module}, {"gauge", g.name},   {"width", g.width},         {"height", g.height},
                {"variables", variables}, {"key_events", events}, {"parameter_keys", keys}};
}

// The text is quoted as it stands, with no escaping, so a name that goes through here must hold no
// backtick or column bar.
std::string code(std::string_view text) {
    std::string quoted(1, '`');
    quoted.append(text);
    quoted.push_back('`');
    return quoted;
}

void print_gauge_markdown(std::ostream& out) {
    out << "| Gauge | Module | Native size | Variables read | Key events sent | Parameter keys |\n"
        << "|---|---|---|---|---|---|\n";
    for (const GaugeInfo& g : gauge_catalogue()) {
        std::vector<std::string> variables, events, keys;
        // The gauge holds only ids, so each is looked up for its name: the Flaps row reads
        // `flaps_handle` (328), `flaps_position` (329). An id without an entry shows "?" and keeps
        // its number.
        for (std::int32_t id : g.variables) {
            const VariableInfo* v = find_variable_id(id);
            variables.push_back(code(v ? v->name : "?") + " (" + std::to_string(id) + ")");
        }
        for (std::uint32_t e : g.key_events) events.push_back(hex_event(e) + " " + code(event_name(e)));
        for (std::string_view k : g.parameter_keys) keys.push_back(code(k));
        out << "| " << code(g.name) << " | " << g.module << " | " << g.width << " x " << g.height << " | "
            << (variables.empty() ? "none" : join(variables, ", ")) << " | "
            << (events.empty() ? "none" : join(events, ", ")) << " | " << (keys.empty() ? "none" : join(keys, ", "))
            << " |\n";
    }
}

void print_variable_markdown(std::ostream& out) {
    out << "| Id | Name | Host unit | Friendly alias | Type | Typical range | Read by | Meaning |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const VariableInfo& v : variable_catalogue()) {
        std::string alias = "none";
        if (!v.suffix.empty()) {
            // The cell carries the conversion along with the alias, as in `radio_height_ft`: ft x
            // 0.3048. The typical range in the same row is in that friendly unit too.
            alias = code(alias_name(v)) + ": " + std::string(v.unit) + " " + formula(v);
        }
        out << "| " << v.id << " | " << code(v.name) << " | " << v.host_unit << " | " << alias << " | "
            << (v.integer ? "integer" : "double") << " | " << range(v) << " | " << join(gauge_names(v.id), ", ")
            << " | " << v.description << " |\n";
    }
}

// A flight CSV to start from (`panelhost fly`): each variable by the name of
// its friendly unit, at the low end of its typical range at 0 s and at the
// high end at 60 s.
void print_flight_template(const std::vector<const VariableInfo*>& variables, std::ostream& out) {
    out << "# A flight to start from (panelhost vars --flight): each column moves from the low end of\n"
        << "# its typical range at 0 s to the high end at 60 s. Edit it, then: panelhost fly FILE ...\n"
        << "t";
    // The column's name fixes the unit of its values, so it has to agree with min and max below:
    // the alias where there is a suffix, the plain name where both units are the same.
    for (const VariableInfo* v : variables) out << "," << (v->suffix.empty() ? std::string(v->name) : alias_name(*v));
    // Each row starts with its own line break, which also ends the header. For radio_height alone
    // the lines are "t,radio_height_ft", "0,0" and "60,2500".
    for (auto [t, high] : {std::pair{0, false}, std::pair{60, true}}) {
        out << "\n" << t;
        for (const VariableInfo* v : variables) out << "," << number(high ? v->max : v->min);
    }
    out << "\n";
}

// The gauges of one window of a panel.cfg, as MODULE!GAUGE, each once, in the
// window's order; a gauge of a module the catalogue does not know is named on
// `err` and left out. None when the file or window cannot be read.
std::optional<std::vector<std::string>> panel_gauges(const std::string& path, int window, std::ostream& err) {
#if VARS_READS_PANELS
    const std::optional<PanelParse> parse = read_panel_file(path, err);
    if (!parse) return std::nullopt;
    // `window` is still -1 here when no --window was given; chosen_window settles what that
    // selects.
    const PanelWindow* w = chosen_window(parse->config, window, path, err);
    if (w == nullptr) return std::nullopt;
    std::vector<std::string> words;
    for (const PanelGauge& g : w->gauges) {
        const std::string word = g.module + "!" + g.gauge;
        // Checking here matters because run_vars_command stops with code 2 at an unknown word in a
        // flight; a foreign gauge in the panel is reported with its line and the rest still go
        // through.
        if (find_gauge_info(word) == nullptr) {
            err << "panelhost vars: " << shown_path(path) << ":" << g.line << ": " << shown_text(word)
                << " is not one of our gauges; its variables are not known\n";
            continue;
        }
        // A panel may hold the same gauge twice, and the second one would add no new variable. An
        // empty list is still a valid answer: the caller gives exit code 1 for it and 2 for no
        // list at all.
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    }
    return words;
#else
    (void)path;
    (void)window;
    err << "panelhost vars: --panel needs a panelhost built with drawing\n";
    return std::nullopt;
#endif
}

} // namespace

// `vars --flightgear`: the FlightGear bridge's two tables (host/flight/flightgear.h),
// as text or Markdown, or the protocol file they make.
static int run_flightgear_tables(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Holds the option's own text, or "text" when none is given; with both options on the line the
    // last one wins.
    std::string format = "text";
    for (const std::string& a : args) {
        // The option was found anywhere among the words, so it is passed over wherever it stands,
        // also when repeated.
        if (a == "--flightgear") continue;
        if (a == "--markdown" || a == "--protocol") format = a;
        else {
            err << "panelhost vars --flightgear: takes only --markdown or --protocol, not " << a << "\n" << kVarsUsage << "\n";
            return 2;
        }
    }
#if VARS_KNOWS_FLIGHTGEAR
    // The words have been checked by now, so a wrong option gets the same message in a build with
    // the bridge and in one without it.
    out << (format == "--markdown" ? flightgear_tables_markdown()
            : format == "--protocol" ? flightgear_protocol_xml()
                                     : flightgear_tables_text());
    return 0;
#else
    (void)out;
    err << "panelhost vars --flightgear: the FlightGear bridge is the native bench's (panelhost, not panelhost.exe)\n";
    return 2;
#endif
}

// Returns 0 when the listing was printed, 1 when the panel's window holds none of the catalogue's
// gauges, and 2 for a mistake in the words or a panel that cannot be used. It calls itself once
// per word when several are to be printed as text or JSON.
int run_vars_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // This comes before the option loop, which does not know --flightgear and would reject it. As
    // a result --help beside --flightgear is answered by that function's own check.
    if (std::find(args.begin(), args.end(), "--flightgear") != args.end()) return run_flightgear_tables(args, out, err);
    enum class Format { text, markdown, json, flight } format = Format::text;
    std::vector<std::string> gauges;
    std::optional<std::string> panel;
    // -1 stands for "no --window given"; the accepted numbers start at 0.
    int window = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--markdown") format = Format::markdown;
        else if (a == "--json") format = Format::json;
        else if (a == "--flight") format = Format::flight;
        else if (a == "--help" || a == "-h") {
            // Help ends the command as soon as the loop reaches it: words after it are not looked
            // at, while a mistake before it has already returned 2.
            out << subcommand_help("vars");
            return 0;
        } else if (a == "--panel" || a == "--window") {
            if (i + 1 == args.size()) {
                err << "panelhost vars: " << a << " needs a value\n" << kVarsUsage << "\n";
                return 2;
            }
            // The next word is taken as the value whatever it looks like, even with a leading
            // dash, and the increment keeps the loop from reading it again.
            const std::string& value = args[++i];
            if (a == "--panel") {
                panel = value;
                continue;
            }
            try {
                const std::int64_t n = parse_integer(value, "window number");
                // The range is tested on the 64-bit number before it is narrowed to int. Throwing
                // ScriptError sends a number out of range to the same report as a word that is no
                // number.
                if (n < 0 || n > 9999) throw ScriptError("window number must be 0 to 9999");
                window = static_cast<int>(n);
            } catch (const ScriptError& e) {
                err << "panelhost vars: --window: " << e.what() << "\n" << kVarsUsage << "\n";
                return 2;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here but counts as a word to look up. A word such as -5
            // does, so a negative id cannot be asked for.
            err << "panelhost vars: unknown option " << a << "\n" << kVarsUsage << "\n";
            return 2;
        } else gauges.push_back(a);
    }
    // Tested after the loop, so --window may stand before or after --panel.
    if (window >= 0 && !panel) {
        err << "panelhost vars: --window needs --panel\n" << kVarsUsage << "\n";
        return 2;
    }
    if (panel) {
        // Refused before the panel file is opened, so no message about the file gets in the way.
        if (format == Format::markdown) {
            err << "panelhost vars: --markdown prints the whole catalogue; it takes no panel\n";
            return 2;
        }
        const std::optional<std::vector<std::string>> words = panel_gauges(*panel, window, err);
        if (!words) return 2;
        if (words->empty()) {
            err << "panelhost vars: " << *panel << ": the window has none of our gauges\n";
            return 1;
        }
        // The panel's gauges follow the words typed by the user. Only the same spelling counts as
        // a repeat: "HSI" and "Vandor_Gauges!HSI" both stay in the list.
        for (const std::string& w : *words)
            if (std::find(gauges.begin(), gauges.end(), w) == gauges.end()) gauges.push_back(w);
    }
    if (gauges.size() > 1) {
        if (format == Format::markdown) {
            err << "panelhost vars: --markdown prints the whole catalogue; it takes no gauge or variable\n";
            return 2;
        }
        if (format != Format::flight) {
            // Each word as it would be alone, one after the other.
            int status = 0;
            // Each inner call gets one word and no panel, so it cannot come back to this loop. An
            // unknown word does not stop the ones after it, and the highest exit code is returned.
            // With JSON this prints one object per line, not one list.
            for (const std::string& word : gauges) {
                std::vector<std::string> one{word};
                // The inner call starts from the text format again, so the choice has to be passed
                // along.
                if (format == Format::json) one.insert(one.begin(), "--json");
                status = std::max(status, run_vars_command(one, out, err));
            }
            return status;
        }
        // One flight of every variable the words name, each once, in their order.
        std::vector<const VariableInfo*> variables;
        // Nothing is written to `out` until every word is resolved; an unknown one returns 2 and
        // leaves no half-made CSV behind.
        for (const std::string& word : gauges) {
            std::vector<const VariableInfo*> of_word;
            if (const GaugeInfo* g = find_gauge_info(word))
                of_word = variables_of_gauge(std::string(g->module) + "!" + std::string(g->name));
            else if (const VariableInfo* v = find_variable(word))
                of_word.push_back(v);
            else {
                err << "panelhost vars: no gauge or variable named \"" << word << "\" (nearest gauge: \""
                    << nearest_gauge_name(word) << "\"; nearest variable: " << nearest_variable_name(word) << ")\n";
                return 2;
            }
            // Comparing pointers is enough because lookups give the address of the one entry in
            // the catalogue. Radio_Alt and Vertical_Speed both read variable 65, which becomes a
            // single column.
            for (const VariableInfo* v : of_word)
                if (std::find(variables.begin(), variables.end(), v) == variables.end()) variables.push_back(v);
        }
        print_flight_template(variables, out);
        return 0;
    }
    // The word names a gauge, or else one variable (by name, alias or id).
    const GaugeInfo* gauge = nullptr;
    // With no word given, this and `gauge` both stay null, which below means the whole catalogue.
    const VariableInfo* variable = nullptr;
    if (!gauges.empty()) {
        // Gauges are tried first, so a word that fitted both would mean the gauge.
        gauge = find_gauge_info(gauges[0]);
        if (gauge == nullptr) variable = find_variable(gauges[0]);
        if (gauge == nullptr && variable == nullptr) {
            err << "panelhost vars: no gauge or variable named \"" << gauges[0] << "\" (nearest gauge: \""
                << nearest_gauge_name(gauges[0]) << "\"; nearest variable: " << nearest_variable_name(gauges[0])
                << ")\n";
            return 2;
        }
    }
    std::vector<const VariableInfo*> variables;
    // variables_of_gauge searches by text, so the module goes with the name to pin down this very
    // gauge.
    if (gauge != nullptr) variables = variables_of_gauge(std::string(gauge->module) + "!" + std::string(gauge->name));
    else if (variable != nullptr) variables.push_back(variable);
    else
        for (const VariableInfo& v : variable_catalogue()) variables.push_back(&v);

    switch (format) {
    case Format::markdown:
        // Two or more words were refused further up; this catches the single one.
        if (!gauges.empty()) {
            err << "panelhost vars: --markdown prints the whole catalogue; it takes no gauge or variable\n";
            return 2;
        }
        print_gauge_markdown(out);
        // The blank line ends the first table; without it Markdown would read the second as more
        // rows of it.
        out << "\n";
        print_variable_markdown(out);
        return 0;
    case Format::json: {
        Json list = Json::array();
        for (const VariableInfo* v : variables) list.push_back(variable_json(*v));
        Json result{{"variables", list}};
        // The keys tell what was asked: "gauge" for one gauge, "gauges" for the whole catalogue,
        // and neither for a single variable.
        if (gauge != nullptr) result["gauge"] = gauge_json(*gauge);
        else if (variable == nullptr) {
            Json all = Json::array();
            for (const GaugeInfo& g : gauge_catalogue()) all.push_back(gauge_json(g));
            result["gauges"] = all;
        }
        out << result.dump() << "\n";
        return 0;
    }
    case Format::flight:
        print_flight_template(variables, out);
        return 0;
    case Format::text:
        break;
    }
    if (gauge != nullptr) {
        std::vector<std::string> events, keys;
        for (std::uint32_t e : gauge->key_events) events.push_back(hex_event(e) + " " + std::string(event_name(e)));
        for (std::string_view k : gauge->parameter_keys) keys.emplace_back(k);
        out << gauge->module << "!" << gauge->name << ": " << gauge->width << " x " << gauge->height
            << " pixels; key events " << (events.empty() ? "none" : join(events, ", ")) << "; parameter keys "
            << (keys.empty() ? "none" : join(keys, ", ")) << "\n";
        // Registration, for example, has an empty list; print_text then adds nothing, and this
        // line says why.
        if (variables.empty()) out << "reads no host variable\n";
    }
    print_text(variables, out);
    return 0;
}

} // namespace panelhost
