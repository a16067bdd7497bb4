/*
 * Turns a parsed panel into findings and notes by running its gauges once. lint_panel joins the
 * gauges of the parsed windows into one window, runs that for a single tick so that the boxes get
 * their sizes, then gives lint_window the slice of placed gauges that belongs to each window. Both
 * append to one LintResult, which is sorted by line at the end. The joined window must outlive the
 * run and stay unchanged, since the placed gauges point into it.
 */
#include "host/panel/lint.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>

#include "host/core/catalogue.h"
#include "host/panel/run.h"
#include "host/panel/canvas.h"

namespace panelhost {
namespace {

// A module whose gauges the catalogue knows.
bool ours(const std::string& module) {
    for (const GaugeInfo& g : gauge_catalogue())
        if (g.module == module) return true;
    return false;
}

// "Radio Alt" and "radio_alt" both become "radio_alt". The cast is needed because tolower is
// undefined for negative char values.
std::string folded(std::string_view s) {
    std::string out;
    for (char c : s) out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string describe(const PlacedGauge& g) {
    return g.config->key + " (" + shown_text(g.config->gauge) + " at " + std::to_string(g.x) + ", " + std::to_string(g.y) +
           ", " + std::to_string(g.w) + " x " + std::to_string(g.h) + ")";
}

// Boxes that only touch do not overlap: with x 20 and width 100, a neighbour at x 120 fails 120 <
// 20 + 100.
bool overlap(const PlacedGauge& a, const PlacedGauge& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The checks of one window whose gauges `gauges` are, placed by the run.
void lint_window(const PanelWindow& window, const std::string& panel_path, std::span<PlacedGauge> gauges,
                 LintResult& out) {
    const auto finding = [&out](int line, std::string message) {
        out.findings.push_back({Diagnostic::Severity::warning, line, std::move(message)});
    };
    std::string error;
    std::optional<Bitmap> background;
    if (!window.file.empty()) {
        background = load_background(panel_path, window, error);
        if (!background) finding(window.file_line, error);
    }
    // A background that failed to load counts as none here. A side of 0 means unknown in the tests
    // below.
    const auto [width, height] = declared_window_size(window, background ? &*background : nullptr);
    const std::string section = "[Window" + std::string(window.number < 10 ? "0" : "") + std::to_string(window.number) + "]";
    if (width > 0 && height == 0)
        finding(window.size_line, section + " has no height: size_mm gives none and no background bitmap gives its "
                                            "aspect (the bench draws it as high as its gauges reach)");
    if (width > kMaxWindowSide || height > kMaxWindowSide)
        finding(window.size_w ? window.size_line : window.line,
                section + " is " + std::to_string(width) + " x " + std::to_string(height) +
                    " design units; the bench draws at most " + std::to_string(kMaxWindowSide) + " a side");
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const PlacedGauge& g = gauges[i];
        const PanelGauge& c = *g.config;
        if (g.module != nullptr && g.instance == nullptr) {
            std::vector<std::string> names;
            for (const gauge::GaugeHeader* h : g.module->host->gauges())
                if (h->name != nullptr) names.emplace_back(h->name);
            const std::string near = nearest_name(c.gauge, names);
            finding(c.line, "module " + shown_text(c.module) + " has no gauge \"" + shown_text(c.gauge) + "\"" +
                                (near.empty() ? std::string() : "; did you mean \"" + near + "\"?"));
            continue;
        }
        // The module itself is absent here; lint_panel has already noted it once, so nothing is
        // added per gauge.
        if (g.instance == nullptr) continue;
        // Asks the panel line, not the box: PanelRun::place gives a width or height of 0 a real
        // size, so g.w and g.h cannot tell that a gauge is not drawn.
        if (!c.invisible()) {
            if (width > 0 && height > 0 && (g.x < 0 || g.y < 0 || g.x + g.w > width || g.y + g.h > height))
                finding(c.line, describe(g) + " lies outside the window (" + std::to_string(width) + " x " +
                                    std::to_string(height) + ")");
            // Looks only at earlier gauges, so a pair is reported once, at the line of the gauge
            // drawn later.
            for (std::size_t k = 0; k < i; ++k)
                if (gauges[k].instance != nullptr && !gauges[k].config->invisible() && overlap(gauges[k], g))
                    finding(c.line, describe(g) + " overlaps " + describe(gauges[k]));
        }
        if (ours(c.module) && c.parameters && !gauge_reads_parameters(c.module, c.gauge))
            finding(c.line, c.key + " gives the parameter text \"" + shown_text(*c.parameters) + "\", which " +
                                c.gauge + " does not read");
        else if (ours(c.module) && c.parameters)
            for (const std::string& problem : parameter_problems(c.gauge, *c.parameters))
                finding(c.line, c.key + ": " + problem);
    }
}

} // namespace

std::vector<std::string> parameter_problems(std::string_view gauge, std::string_view text) {
    std::vector<std::string> out;
    // A key behind "/", "#" or "'" does not count: what the gauges search.
    const std::string_view keys = text.substr(0, std::min(text.find_first_of("/#'"), text.size()));
    // True when a number follows, after any blanks or equals signs and one optional sign: " = -5"
    // counts. An `at` beyond the end gives false.
    const auto digit_after = [&](std::size_t at) {
        while (at < keys.size() && (keys[at] == ' ' || keys[at] == '=')) ++at;
        if (at < keys.size() && (keys[at] == '+' || keys[at] == '-')) ++at;
        return at < keys.size() && std::isdigit(static_cast<unsigned char>(keys[at]));
    };
    if (gauge == "Registration") {
        if (keys.empty() || keys[0] != 't') {
            out.push_back("the placard's text starts with t (\"tN123AB\"); without it the placard shows N700MS");
            return out;
        }
        const std::size_t blank = keys.find(' ');
        // The text between the t and the first blank: in "tN123AB fArial" the blank is at 7, so 6
        // characters from index 1 give N123AB.
        const std::string_view registration = keys.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
        if (registration.size() > 7)
            out.push_back("the placard shows 7 characters: \"" + shown_text(registration) + "\" is cut to \"" +
                          shown_text(registration.substr(0, 7)) + "\"");
        if (blank == std::string_view::npos) return out;
        // The search starts at the blank, so an f inside the registration is not taken for the
        // font key.
        const std::size_t font = keys.find('f', blank);
        if (font == std::string_view::npos) return out;
        // Walks the blanks behind the f for a colour key with a number. "tN1 fArial r255" is
        // reported with the font name "Arial r255"; "tN1 fArial bold" passes, because no digit
        // follows the b.
        for (std::size_t at = keys.find(' ', font); at != std::string_view::npos; at = keys.find(' ', at + 1))
            if (at + 1 < keys.size() && std::string_view("rgb").find(keys[at + 1]) != std::string_view::npos &&
                digit_after(at + 2)) {
                out.push_back("\"" + shown_text(keys.substr(font + 1)) +
                              "\" is all the font name: the colour keys after f are not read (write r, g and b "
                              "first and f last)");
                break;
            }
    } else if (gauge == "Radio_Alt") {
        // Callouts speak only with a lower-case s directly followed by 1.
        bool on = false, near = false;
        // "s1" sets on; "S1", "s=1" and "s 1" set only near, as attempts that do not work. One
        // working s1 anywhere silences the finding.
        for (std::size_t at = 0; at < keys.size(); ++at) {
            if (keys[at] != 's' && keys[at] != 'S') continue;
            if (keys[at] == 's' && at + 1 < keys.size() && keys[at + 1] == '1') on = true;
            else if (digit_after(at + 1)) near = true;
        }
        if (near && !on)
            out.push_back("\"" + shown_text(text) + "\" leaves the callouts off: they speak only with s1 (a lower-case "
                          "s directly followed by 1)");
    }
    return out;
}

std::string nearest_name(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string key = folded(name);
    for (const std::string& c : candidates)
        if (folded(c) == key) return c;
    std::string best;
    // One more than the distance allowed, because the test below is strict: 8 characters give 8 /
    // 3 + 1 = 3, so at most 2 edits pass. On a tie the earlier candidate stays.
    std::size_t best_distance = key.size() / 3 + 1;
    for (const std::string& c : candidates) {
        const std::size_t d = edit_distance(key, folded(c));
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

bool gauge_reads_parameters(const std::string& module, const std::string& gauge) {
    // A gauge the catalogue lacks gives false, just like one without keys; lint_window asks ours()
    // first to tell them apart.
    const GaugeInfo* g = find_gauge_info(module + "!" + gauge);
    return g != nullptr && !g->parameter_keys.empty();
}

LintResult lint_panel(const PanelParse& parse, const std::string& panel_path, const std::vector<std::string>& folders) {
    LintResult out;
    for (const Diagnostic& d : parse.diagnostics)
        (d.severity == Diagnostic::Severity::note ? out.notes : out.findings).push_back(d);
    // Every window's gauges in one run, so that each module is loaded once.
    PanelWindow all;
    // Offsets with a closing end mark: windows of 2 and 3 gauges give 0, 2, 5, so the second takes
    // 5 - 2 = 3 gauges from index 2.
    std::vector<std::size_t> first;  // of each window's gauges in `all`
    for (const PanelWindow& w : parse.config.windows) {
        first.push_back(all.gauges.size());
        all.gauges.insert(all.gauges.end(), w.gauges.begin(), w.gauges.end());
    }
    first.push_back(all.gauges.size());
    // Built only once `all` is complete: the run keeps pointers to these gauges, and a later
    // insert could move them. With the default options a gauge fault leaves this function as a
    // PanelError.
    PanelRun run(all, folders);
    // Until the first update the boxes have width and height 0, and the bounds and overlap checks
    // would mean nothing.
    run.tick(0);
    for (const std::string& module : run.missing_modules()) {
        const auto user = std::find_if(all.gauges.begin(), all.gauges.end(),
                                       [&module](const PanelGauge& g) { return g.module == module; });
        out.notes.push_back({Diagnostic::Severity::note, user == all.gauges.end() ? 0 : user->line,
                             "module " + shown_text(module) + " not found; its gauges are not checked"});
    }
    // run.gauges() holds one entry per gauge line, labelled boxes included, in the order of `all`,
    // so the offsets fit it.
    for (std::size_t i = 0; i < parse.config.windows.size(); ++i)
        lint_window(parse.config.windows[i], panel_path,
                    std::span(run.gauges()).subspan(first[i], first[i + 1] - first[i]), out);
    std::stable_sort(out.notes.begin(), out.notes.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    // Stable, so findings on the same line keep the order in which they were made, the reader's
    // first.
    std::stable_sort(out.findings.begin(), out.findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return out;
}

} // namespace panelhost
