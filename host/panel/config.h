// The reader of a panel.cfg: the windows of a panel and the gauges in them.
//
//   [Window Titles]
//   Window00=Main Panel
//   [Window00]
//   file=panel.bmp            background bitmap, beside the panel.cfg
//   size_mm=640, 480          the window's size in design units (height optional)
//   position=7                where the window sits on the screen (0 to 8)
//   visible=1
//   ident=MAIN_PANEL
//   gauge00=Vandor_Gauges!Airspeed, 20, 20, 100, 100
//   gauge01=Vandor_Gauges!Radio_Alt, 140, 20, 90, s1
//
// A gauge line is MODULE!GAUGE, x, y[, w[, h]][, PARAMETERS]: place and size
// in the window's design units; the first field after y that does not begin
// like a number starts the parameter text, which runs to the end of the line.
// Sections and keys are matched without regard to case, as the simulator reads
// them; lines starting with `;` or `//` are comments.
//
// The reader keeps every usable line and reports the rest (and everything a
// careful author would want to know about the file's form) as diagnostics;
// what needs the modules (gauge names, sizes, overlaps) is panel_lint's job.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

// One finding about a file, at a line (1-based).
struct Diagnostic {
    enum class Severity { error, warning };
    Severity severity = Severity::warning;
    int line = 0;
    std::string message;
};

// "FILE:LINE: message", the form every tool and editor reads.
std::string format_diagnostic(const std::string& file, const Diagnostic& d);

struct PanelGauge {
    int line = 0;
    std::string key;              // "gauge00", as written (lower case)
    std::string module;           // before the "!"
    std::string gauge;            // after it: the gauge's name literal
    int x = 0, y = 0;
    std::optional<int> width;     // missing: the header's default size word
    std::optional<int> height;    // missing: the gauge background's aspect
    std::optional<std::string> parameters;
};

struct PanelWindow {
    int line = 0;                 // of the [WindowNN] line
    int number = 0;               // NN
    std::string title;            // from [Window Titles]
    std::string file;             // background bitmap, relative to the panel folder
    int file_line = 0;
    std::optional<int> size_w, size_h;
    int position = -1;            // -1: not given
    bool visible = true;
    std::string ident;
    std::vector<PanelGauge> gauges;  // in file order (the drawing order)
};

struct PanelConfig {
    std::vector<PanelWindow> windows;  // in file order

    const PanelWindow* window(int number) const;
};

struct PanelParse {
    PanelConfig config;
    std::vector<Diagnostic> diagnostics;  // in line order

    bool has_errors() const;
};

PanelParse parse_panel_config(std::istream& in);
PanelParse parse_panel_config(std::string_view text);

// Reads and parses a panel.cfg; none (with a message on `err`) when it cannot be read.
std::optional<PanelParse> read_panel_file(const std::string& path, std::ostream& err);

// The window that --window N names (-1: the file's first); null with a message.
const PanelWindow* chosen_window(const PanelConfig& config, int number, const std::string& path, std::ostream& err);

} // namespace panelhost
