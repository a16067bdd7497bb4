// The reader of a panel.cfg: the windows of a panel and the gauges in them,
// read the way the simulator reads the file. Every command that takes a
// panel (panel, lint, fly, serve) reads it here.
//
//   [Window Titles]
//   Window00=Main Panel
//   [Window00]
//   file=panel.bmp            background bitmap, from the panel's folder
//   size_mm=640, 480          the window's size in design units (height optional)
//   position=7                where the window sits on the screen (0 to 8)
//   visible=1
//   ident=MAIN_PANEL
//   background_color=0,0,40   the window's colour where no bitmap is
//   gauge00=Vandor_Gauges!Airspeed, 20, 20, 100, 100
//   gauge01=Vandor_Gauges!Radio_Alt, 140, 20, 90, s1
//   gauge02=ORVANTA.Dialcomp2.Setter, 10, 10, 59      the 98 form: the module's first gauge
//
// The rules, as the simulator has them:
//  - lines end in CR LF, LF or a lone CR; a UTF-8 mark is skipped, a UTF-16
//    file is read as such (with a note);
//  - `;` or `//` starts a comment, at the start of a line or after a value;
//  - a window title that is not UTF-8 is Windows-1252 (the code page of the
//    western editions), kept as UTF-8;
//  - sections and keys are matched without regard to case;
//  - a gauge line is NAME, x, y[, w[, h]][, PARAMETERS]; NAME is MODULE!GAUGE,
//    or a bare module name (its first gauge); an empty field for w or h is
//    missing (the gauge's own size or shape); the first field after y that
//    does not begin like a number starts the parameter text, which runs to
//    the end of the line; an empty one is none; w or h 0 is an invisible
//    gauge (sound, logic), run but not drawn.
//
// The reader keeps every usable line and reports the rest (and everything a
// careful author would want to know about the file's form) as diagnostics;
// what needs the modules (gauge names, sizes, overlaps) is panel_lint's job.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

// One finding about a file, at a line (1-based). A note tells and is no fault.
struct Diagnostic {
    enum class Severity { error, warning, note };
    Severity severity = Severity::warning;
    int line = 0;
    std::string message;
};

// "FILE:LINE: message", the form every tool and editor reads.
std::string format_diagnostic(const std::string& file, const Diagnostic& d);

// A piece of a user's file fit for a message: cut to its first `max` bytes
// (with its length), control bytes and bytes that are not UTF-8 as \xHH.
std::string shown_text(std::string_view text, std::size_t max = 64);
// A path for a message: escaped likewise, cut only when very long.
inline std::string shown_path(std::string_view path) { return shown_text(path, 1024); }

struct PanelGauge {
    int line = 0;
    std::string key;              // "gauge00", as written (lower case)
    std::string module;           // before the "!"
    std::string gauge;            // after it: the gauge's name literal
    bool first_gauge = false;     // a bare module name (the 98 form): its first gauge; `gauge` is the module's name
    int x = 0, y = 0;
    std::optional<int> width;     // missing: the header's default size word
    std::optional<int> height;    // missing: the gauge background's aspect
    std::optional<std::string> parameters;

    // Width or height 0: run, never drawn.
    bool invisible() const { return (width && *width == 0) || (height && *height == 0); }
};

struct PanelWindow {
    int line = 0;                 // of the [WindowNN] line
    int number = 0;               // NN
    std::string title;            // from [Window Titles], as UTF-8 (8-bit text read as Windows-1252)
    std::string file;             // background bitmap, relative to the panel folder
    int file_line = 0;
    std::optional<int> size_w, size_h;
    int size_line = 0;
    int position = -1;            // -1: not given
    bool visible = true;
    std::string ident;
    int ident_line = 0;
    std::optional<std::array<std::uint8_t, 3>> background_color;  // R, G, B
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

// The bytes of a regular file of at most `max_bytes`; none, with `error`
// set, for a folder, a pipe, a device, a larger file or one that cannot be read.
std::optional<std::string> read_regular_file(const std::string& path, std::uintmax_t max_bytes, std::string& error);

// The largest panel.cfg the bench reads.
constexpr std::uintmax_t kMaxPanelFileBytes = 16u << 20;

// Reads and parses a panel.cfg; none (with a message on `err`) when it cannot be read.
std::optional<PanelParse> read_panel_file(const std::string& path, std::ostream& err);

// The window that --window N names (-1: the file's first); null with a message.
const PanelWindow* chosen_window(const PanelConfig& config, int number, const std::string& path, std::ostream& err);

} // namespace panelhost
