// The panel.cfg reader with any text: it must keep what it can, report the
// rest as diagnostics on lines that exist, and never crash.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/panel/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const panelhost::PanelParse parse = panelhost::parse_panel_config(text);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto on_a_line = [&](int line) { return line >= 1 && line <= lines; };
    for (const panelhost::Diagnostic& d : parse.diagnostics) {
        if (!on_a_line(d.line) || d.message.empty()) {
            std::fprintf(stderr, "diagnostic on line %d of %d: \"%s\"\n", d.line, lines, d.message.c_str());
            std::abort();
        }
    }
    for (const panelhost::PanelWindow& w : parse.config.windows) {
        for (const panelhost::PanelGauge& g : w.gauges) {
            if (!on_a_line(g.line) || g.gauge.empty()) {
                std::fprintf(stderr, "gauge on line %d of %d named \"%s\"\n", g.line, lines, g.gauge.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
