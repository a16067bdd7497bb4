#include "host/panel/lint.h"

#include <algorithm>
#include <cctype>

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
    return g.config->key + " (" + g.config->gauge + " at " + std::to_string(g.x) + ", " + std::to_string(g.y) +
           ", " + std::to_string(g.w) + " x " + std::to_string(g.h) + ")";
}

bool overlap(const PlacedGauge& a, const PlacedGauge& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void lint_window(const PanelWindow& window, const std::string& panel_path, const std::vector<std::string>& folders,
                 LintResult& out) {
    const auto finding = [&out](int line, std::string message) {
        out.findings.push_back({Diagnostic::Severity::warning, line, std::move(message)});
    };
    PanelRun run(window, folders);
    run.tick(0);
    for (const std::string& module : run.missing_modules())
        out.notes.push_back({Diagnostic::Severity::warning, window.line,
                             "module " + module + " not found; its gauges are not checked"});

    std::string error;
    std::optional<Bitmap> background;
    if (!window.file.empty()) {
        background = load_background(panel_path, window, error);
        if (!background) finding(window.file_line, error);
    }
    const auto [width, height] = declared_window_size(window, background ? &*background : nullptr);
    auto& gauges = run.gauges();
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const PlacedGauge& g = gauges[i];
        const PanelGauge& c = *g.config;
        if (g.module != nullptr && g.instance == nullptr) {
            std::vector<std::string> names;
            for (const gauge::GaugeHeader* h : g.module->host->gauges())
                if (h->name != nullptr) names.emplace_back(h->name);
            const std::string near = nearest_name(c.gauge, names);
            finding(c.line, "module " + c.module + " has no gauge \"" + c.gauge + "\"" +
                                (near.empty() ? std::string() : "; did you mean \"" + near + "\"?"));
            continue;
        }
        if (g.instance == nullptr) continue;
        if (width > 0 && height > 0 && (g.x < 0 || g.y < 0 || g.x + g.w > width || g.y + g.h > height))
            finding(c.line, describe(g) + " lies outside the window (" + std::to_string(width) + " x " +
                                std::to_string(height) + ")");
        for (std::size_t k = 0; k < i; ++k)
            if (gauges[k].instance != nullptr && overlap(gauges[k], g))
                finding(c.line, describe(g) + " overlaps " + describe(gauges[k]));
        if (ours(c.module) && c.parameters && !gauge_reads_parameters(c.module, c.gauge))
            finding(c.line, c.key + " gives the parameter text \"" + *c.parameters + "\", which " + c.gauge +
                                " does not read");
    }
}

} // namespace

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
    out.findings = parse.diagnostics;
    for (const PanelWindow& w : parse.config.windows) lint_window(w, panel_path, folders, out);
    std::stable_sort(out.findings.begin(), out.findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return out;
}

} // namespace panelhost
