// The bench's fonts: every text the bench draws (a string element's text, a
// panel's placeholder boxes) is resolved through a fontconfig configuration
// of the bench's own, never through the machine's: the fonts and rules in
// resources/fonts (DejaVu Sans and copies of the rendering rules the
// reference images were drawn with), a font cache of its own, and nothing of
// /etc/fonts, the user's ~/.config/fontconfig or FONTCONFIG_FILE. A machine
// with other fonts (Liberation's metric twin of Arial, say) draws the same
// pixels.
//
// Cairo's text API (cairo_select_font_face) resolves through fontconfig's
// current configuration: use_bench_fonts() makes the bench's the current one
// before the first text is drawn.
#pragma once

#include <string>

namespace panelhost {

struct FontSetup {
    std::string font_dir;   // the font files and fonts.conf, their rules
    std::string cache_dir;  // fontconfig's cache; empty: none kept (the folder is scanned each run)
};

// Where the bench's fonts are: the `fonts` folder beside the executable when
// there is one (an installed bench: dist/native/fonts), else the source
// tree's resources/fonts with a cache in the build folder.
FontSetup bench_font_setup();

// Makes the bench's font configuration fontconfig's current one, once per
// process; later calls return the first one's answer. Empty when done, else
// what went wrong (said once on stderr: the text is then drawn in the
// machine's fonts).
const std::string& use_bench_fonts();

// The font file that `family` resolves to at `pixel_size` under the bench's
// configuration, and the rendering settings fontconfig gives it, as cairo
// asks for them: empty file when none.
struct ResolvedFont {
    std::string file;
    bool antialias = false;
    bool hinting = false;
    int hint_style = -1;  // FC_HINT_NONE 0 ... FC_HINT_FULL 3, -1 unset
    int lcd_filter = -1;  // FC_LCD_NONE 0, FC_LCD_DEFAULT 1, ..., -1 unset
    std::string error;    // resolve_font: why the setup gave no configuration
};
ResolvedFont resolve_bench_font(const std::string& family, double pixel_size);

// The same under a configuration made afresh from `setup` (a Windows bench
// or an installed one may give another folder).
ResolvedFont resolve_font(const FontSetup& setup, const std::string& family, double pixel_size);

} // namespace panelhost
