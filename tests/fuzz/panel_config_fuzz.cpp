// The panel.cfg reader with any text: it must keep what it can, report the
// rest as diagnostics on lines that exist, in messages without raw control
// bytes or whole long tokens, and never crash.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/panel/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const panelhost::PanelParse parse = panelhost::parse_panel_config(text);
    // Lines end in CR LF, LF or a lone CR; a UTF-16 text has at most one line a code unit.
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    const bool utf16 = std::any_of(parse.diagnostics.begin(), parse.diagnostics.end(), [](const auto& d) {
        return d.message.rfind("the file is UTF-16", 0) == 0;
    });
    if (utf16) lines = static_cast<int>(text.size() / 2) + 1;
    const auto on_a_line = [&](int line) { return line >= 1 && line <= lines; };
    for (const panelhost::Diagnostic& d : parse.diagnostics) {
        // Every message is printable: no control byte of the file reaches it.
        const bool raw = std::any_of(d.message.begin(), d.message.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (!on_a_line(d.line) || d.message.empty() || raw || d.message.size() > 4096) {
            std::fprintf(stderr, "diagnostic on line %d of %d: \"%s\"\n", d.line, lines, d.message.c_str());
            std::abort();
        }
    }
    for (const panelhost::PanelWindow& w : parse.config.windows) {
        for (const panelhost::PanelGauge& g : w.gauges) {
            if (!on_a_line(g.line) || g.gauge.empty() || g.module.empty() || (g.width && *g.width < 0) ||
                (g.height && *g.height < 0) || (g.parameters && g.parameters->empty())) {
                std::fprintf(stderr, "gauge on line %d of %d named \"%s\"\n", g.line, lines, g.gauge.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
