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

std::string folded(std::string_view s) {
    std::string out;
    for (char c : s) out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string describe(const PlacedGauge& g) {
    return g.config->key + " (" + shown_text(g.config->gauge) + " at " + std::to_string(g.x) + ", " + std::to_string(g.y) +
           ", " + std::to_string(g.w) + " x " + std::to_string(g.h) + ")";
}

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
        if (g.instance == nullptr) continue;
        if (!c.invisible()) {
            if (width > 0 && height > 0 && (g.x < 0 || g.y < 0 || g.x + g.w > width || g.y + g.h > height))
                finding(c.line, describe(g) + " lies outside the window (" + std::to_string(width) + " x " +
                                    std::to_string(height) + ")");
            for (std::size_t k = 0; k < i; ++k)
                if (gauges[k].instance != nullptr && !gauges[k].config->invisible() && overlap(gauges[k], g))
                    finding(c.line, describe(g) + " overlaps " + describe(gauges[k]));
        }
        if (ours(c.module) && c.parameters && !gauge_reads_parameters(c.module, c.gauge))
            finding(c.line, c.key + " gives the parameter text \"" + shown_text(*c.parameters) + "\", which " +
                                c.gauge + " does not read");
    }
}

} // namespace

bool name_first_gauges(PanelWindow& window, PanelRun& run) {
    bool named = false;
    for (std::size_t i = 0; i < run.gauges().size() && i < window.gauges.size(); ++i) {
        const PlacedGauge& g = run.gauges()[i];
        if (!window.gauges[i].first_gauge || g.module == nullptr || g.instance != nullptr) continue;
        for (const gauge::GaugeHeader* h : g.module->host->gauges()) {
            if (h->name == nullptr) continue;
            if (window.gauges[i].gauge != h->name) {
                window.gauges[i].gauge = h->name;
                named = true;
            }
            break;
        }
    }
    return named;
}

std::string nearest_name(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string key = folded(name);
    for (const std::string& c : candidates)
        if (folded(c) == key) return c;
    std::string best;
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
    const GaugeInfo* g = find_gauge_info(module + "!" + gauge);
    return g != nullptr && !g->parameter_keys.empty();
}

LintResult lint_panel(const PanelParse& parse, const std::string& panel_path, const std::vector<std::string>& folders) {
    LintResult out;
    for (const Diagnostic& d : parse.diagnostics)
        (d.severity == Diagnostic::Severity::note ? out.notes : out.findings).push_back(d);
    // Every window's gauges in one run, so that each module is loaded once.
    PanelWindow all;
    std::vector<std::size_t> first;  // of each window's gauges in `all`
    for (const PanelWindow& w : parse.config.windows) {
        first.push_back(all.gauges.size());
        all.gauges.insert(all.gauges.end(), w.gauges.begin(), w.gauges.end());
    }
    first.push_back(all.gauges.size());
    auto first_run = std::make_unique<PanelRun>(all, folders);
    if (name_first_gauges(all, *first_run)) {
        first_run.reset();
        first_run = std::make_unique<PanelRun>(all, folders);
    }
    PanelRun& run = *first_run;
    run.tick(0);
    for (const std::string& module : run.missing_modules()) {
        const auto user = std::find_if(all.gauges.begin(), all.gauges.end(),
                                       [&module](const PanelGauge& g) { return g.module == module; });
        out.notes.push_back({Diagnostic::Severity::note, user == all.gauges.end() ? 0 : user->line,
                             "module " + shown_text(module) + " not found; its gauges are not checked"});
    }
    for (std::size_t i = 0; i < parse.config.windows.size(); ++i)
        lint_window(parse.config.windows[i], panel_path,
                    std::span(run.gauges()).subspan(first[i], first[i + 1] - first[i]), out);
    std::stable_sort(out.notes.begin(), out.notes.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    std::stable_sort(out.findings.begin(), out.findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return out;
}

} // namespace panelhost
