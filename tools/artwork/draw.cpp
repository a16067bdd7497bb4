/*
 * Paints the parts of gauge pictures with cairo: text, dial marks, case parts, pointers and
 * counter strips. Directions on a dial are degrees clockwise from up; polar and bearing convert
 * between them and points, and cairo_angle turns them into cairo's radians. The larger parts are
 * layered from the smaller ones, so the order of calls decides what covers what. The cairo context
 * is the shared state: a fill or stroke here uses up the path, but the source, line width and font
 * stay changed for the next caller. Font faces are kept in a cache for the whole run.
 */
#include "draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace art {

void set(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Sine drives x and minus cosine drives y because zero points up and y grows downward: 90 degrees
// gives (c.x + r, c.y).
Point polar(Point c, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

double bearing(Point from, Point to) {
    // The arguments are swapped from the usual atan2(y, x) so that zero is up and angles grow
    // clockwise. A point straight to the left gives -90, which the next line turns into 270.
    double d = std::atan2(to.x - from.x, from.y - to.y) * 180.0 / std::numbers::pi;
    return d < 0 ? d + 360.0 : d;
}

double cairo_angle(double degrees) { return (degrees - 90.0) * std::numbers::pi / 180.0; }

TableScale::TableScale(Point pivot, std::vector<std::pair<double, Point>> rows) : pivot_(pivot) {
    double previous = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double a = bearing(pivot, rows[i].second);
        // Adds full turns until the angles no longer fall, so interpolation does not run backwards
        // across the top: bearings 300, 350, 20 are stored as 300, 350, 380. Two neighbouring rows
        // must therefore lie less than a full turn apart.
        if (i > 0)
            while (a < previous) a += 360.0;
        rows_.emplace_back(rows[i].first, a);
        previous = a;
    }
}

// Picks the segment holding the value, or the first or last one for values outside the table, and
// extends its line. With rows (0, 300), (10, 350), (20, 380), value 5 gives 325 and value 25 gives
// 350 + 30 * 15 / 10 = 395. The table needs at least two rows, in ascending order with no equal
// neighbours, since the code reads rows_[1] and divides by the difference.
double TableScale::angle(double value) const {
    std::size_t i = 1;
    while (i + 1 < rows_.size() && value > rows_[i].first) ++i;
    const auto [v0, a0] = rows_[i - 1];
    const auto [v1, a1] = rows_[i];
    return a0 + (a1 - a0) * (value - v0) / (v1 - v0);
}

// --- Fonts ---------------------------------------------------------------------

namespace {

const char* font_file(Font f) {
    switch (f) {
    case Font::Sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Font::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::Condensed: return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    case Font::CondensedBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    case Font::Serif: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    }
    return nullptr;
}

// One FreeType library and one face per font for the whole run; never freed.
cairo_font_face_t* font_face(Font f) {
    // Started on first use. If the start throws, the static stays uninitialised and the next call
    // tries again.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType does not start");
        return l;
    }();
    static std::map<Font, cairo_font_face_t*> faces;
    auto it = faces.find(f);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font_file(f), 0, &face) != 0)
        throw std::runtime_error(std::string("font missing: ") + font_file(f));
    // The cairo face goes on using the FreeType face, which must therefore stay open as long as
    // the cached entry is used. The entry is stored only after a successful load, so a failure
    // leaves nothing in the cache.
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    return faces[f] = cf;
}

} // namespace

void use_font(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, font_face(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting, advances and extents keep their fractions, which the centring in
    // label and arc_label relies on.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

void label(cairo_t* cr, const std::string& text, Point at, Font font, double size, Colour colour) {
    use_font(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The extents are measured from the text's origin, with y_bearing negative for ink above the
    // baseline. An x_bearing of 1 and a width of 10 move the origin 6 left of the target; a
    // y_bearing of -8 and a height of 8 move it 4 below.
    cairo_move_to(cr, at.x - (e.x_bearing + e.width / 2), at.y - (e.y_bearing + e.height / 2));
    cairo_text_path(cr, text.c_str());
    set(cr, colour);
    cairo_fill(cr);
}

void arc_label(cairo_t* cr, const std::string& text, Point centre, double radius, double degrees, Font font,
               double size, Colour colour) {
    use_font(cr, font, size);
    cairo_text_extents_t whole;
    cairo_text_extents(cr, text.c_str(), &whole);
    // In the lower half the glyphs stand with their feet outward, so that the
    // text still reads left to right, upright.
    const bool lower = std::cos(degrees * std::numbers::pi / 180.0) < 0;
    // Degrees turned per unit of text advance at this radius, about 1 when the radius is 57.3. The
    // sign flips in the lower half, where left to right runs anticlockwise.
    const double per_unit = (lower ? -1 : 1) * 180.0 / (std::numbers::pi * radius);
    // Taken from the whole string and not from single glyphs, so that all letters share one
    // baseline.
    const double middle = -(whole.y_bearing + whole.height / 2);  // baseline to the ink's middle
    double at = degrees - whole.x_advance / 2 * per_unit;
    set(cr, colour);
    // Goes byte by byte, so the text must be ASCII; a multi-byte UTF-8 character would be split.
    for (char ch : text) {
        const char s[2] = {ch, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        const double mid = at + e.x_advance / 2 * per_unit;
        const Point p = polar(centre, radius, mid);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        // The extra half turn keeps lower text upright: at 180 degrees the glyph is turned by 360,
        // which is no turn at all.
        cairo_rotate(cr, (mid + (lower ? 180 : 0)) * std::numbers::pi / 180.0);
        cairo_move_to(cr, -e.x_advance / 2, middle);
        cairo_text_path(cr, s);
        cairo_fill(cr);
        cairo_restore(cr);
        at += e.x_advance * per_unit;
    }
}

// --- Scales ----------------------------------------------------------------

void tick(cairo_t* cr, Point c, double degrees, double r_in, double r_out, double width, Colour colour) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double ux = std::sin(a), uy = -std::cos(a);  // outward
    // Half the width, at right angles to the tick. At 0 degrees the outward direction is (0, -1),
    // so this is (width / 2, 0) and the four corners lie to either side of a vertical line.
    const double nx = -uy * width / 2, ny = ux * width / 2;
    cairo_move_to(cr, c.x + ux * r_in + nx, c.y + uy * r_in + ny);
    cairo_line_to(cr, c.x + ux * r_out + nx, c.y + uy * r_out + ny);
    cairo_line_to(cr, c.x + ux * r_out - nx, c.y + uy * r_out - ny);
    cairo_line_to(cr, c.x + ux * r_in - nx, c.y + uy * r_in - ny);
    cairo_close_path(cr);
    set(cr, colour);
    cairo_fill(cr);
}

// Runs the outer arc clockwise and the inner arc back; cairo joins them with the straight ends.
// Cairo adds or subtracts full turns as needed, so a band from 350 to 10 crosses the top and
// covers 20 degrees.
void arc_band(cairo_t* cr, Point c, double r_in, double r_out, double from, double to, Colour colour) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r_out, cairo_angle(from), cairo_angle(to));
    cairo_arc_negative(cr, c.x, c.y, r_in, cairo_angle(to), cairo_angle(from));
    cairo_close_path(cr);
    set(cr, colour);
    cairo_fill(cr);
}

void ring(cairo_t* cr, Point c, double r_in, double r_out, Colour colour) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r_out, 0, 2 * std::numbers::pi);
    cairo_new_sub_path(cr);
    // Drawn against the outer circle's direction, so the two cancel under cairo's default winding
    // rule and the middle stays unpainted. The new subpath above prevents a line joining the
    // circles.
    cairo_arc_negative(cr, c.x, c.y, r_in, 2 * std::numbers::pi, 0);
    set(cr, colour);
    cairo_fill(cr);
}

void disc(cairo_t* cr, Point c, double r, Colour colour) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
    set(cr, colour);
    cairo_fill(cr);
}

// --- Case parts ------------------------------------------------------------

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    const double pi = std::numbers::pi;
    // Only the corner arcs are given, clockwise from the upper right; cairo draws the straight
    // sides between them. The radius must not exceed half the shorter side. The path is left for
    // the caller to fill, stroke or copy.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void fill_linear(cairo_t* cr, Point from, Point to, std::initializer_list<Stop> stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(g, s.at, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_new_path(cr);
    // The context holds its own reference to the gradient, so this gives up only the local one.
    // The gradient remains the current source until another is set.
    cairo_pattern_destroy(g);
}

void fill_radial(cairo_t* cr, Point focus, double r_focus, Point centre, double radius,
                 std::initializer_list<Stop> stops) {
    // Colours run from the small focus circle at stop 0 to the outer circle at stop 1. Callers
    // place the focus up and to the left of the centre, which makes a flat disc look domed.
    cairo_pattern_t* g = cairo_pattern_create_radial(focus.x, focus.y, r_focus, centre.x, centre.y, radius);
    for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(g, s.at, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_new_path(cr);
    cairo_pattern_destroy(g);
}

void case_plate(cairo_t* cr, double x, double y, double w, double h, double corner) {
    rounded_rect(cr, x, y, w, h, corner);
    // The gradient fill empties the path, so the outline is copied first and appended again for
    // the edge stroke.
    cairo_path_t* outline = cairo_copy_path(cr);
    fill_linear(cr, {x, y}, {x + w * 0.4, y + h}, {{0, rgb(62, 62, 68)}, {1, rgb(30, 30, 34)}});
    // A fine light edge where the plate catches the light.
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    cairo_set_line_width(cr, 1.0);
    set(cr, rgb(90, 90, 96));
    cairo_stroke(cr);
}

namespace {
void annulus_path(cairo_t* cr, Point c, double r_in, double r_out) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r_out, 0, 2 * std::numbers::pi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, c.x, c.y, r_in, 2 * std::numbers::pi, 0);
}
} // namespace

void round_bezel(cairo_t* cr, Point c, double r_glass, double r_outer) {
    // The metal ring, lit from the upper left.
    annulus_path(cr, c, r_glass, r_outer);
    fill_linear(cr, {c.x - r_outer, c.y - r_outer}, {c.x + r_outer, c.y + r_outer},
                {{0, rgb(150, 150, 156)}, {0.5, rgb(70, 70, 76)}, {1, rgb(28, 28, 32)}});
    // The inner lip in shadow, lit at the lower right.
    const double lip = std::min(3.0, (r_outer - r_glass) / 3);
    annulus_path(cr, c, r_glass, r_glass + lip);
    fill_linear(cr, {c.x - r_glass, c.y - r_glass}, {c.x + r_glass, c.y + r_glass},
                {{0, rgb(20, 20, 22)}, {1, rgb(110, 110, 116)}});
    cairo_set_line_width(cr, 1.0);
    set(cr, rgb(18, 18, 20));
    cairo_new_sub_path(cr);
    // Half a unit inside, so that the one-unit line ends exactly at r_outer.
    cairo_arc(cr, c.x, c.y, r_outer - 0.5, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
}

void instrument_case(cairo_t* cr, const CaseStyle& s) {
    case_plate(cr, 0, 0, s.width, s.height, s.corner);
    // Cuts the glass out of the plate by setting its alpha to 0, which keyed flattening turns into
    // the transparent colour; the ink passed to disc has no effect. This has to follow the plate,
    // which would cover the hole, and the operator must be set back or later parts would erase
    // too.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    disc(cr, s.centre, s.glass, ink::face);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    round_bezel(cr, s.centre, s.glass, s.ring);
    double slot = 35;
    // The slot angle grows before each use, so the screws get 82, 129, 176 degrees and so on, and
    // do not look lined up.
    for (Point p : s.screws) screw(cr, p, s.screw_radius, slot += 47);
    if (s.knob_radius > 0) knob(cr, s.knob, s.knob_radius, s.knob_ridges);
}

void screw(cairo_t* cr, Point at, double r, double slot_degrees) {
    const double two_pi = 2 * std::numbers::pi;
    disc(cr, at, r + 0.8, rgb(16, 16, 18));  // the countersink's shadow
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, r, 0, two_pi);
    fill_radial(cr, {at.x - r * 0.4, at.y - r * 0.4}, r * 0.1, at, r, {{0, rgb(200, 200, 204)}, {1, rgb(84, 84, 90)}});
    const Point a = polar(at, r * 0.85, slot_degrees), b = polar(at, r * 0.85, slot_degrees + 180);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    // The slot is never thinner than one unit: a radius of 2 would give 0.64 and gets 1, a radius
    // of 5 gives 1.6.
    cairo_set_line_width(cr, std::max(1.0, r * 0.32));
    set(cr, rgb(30, 30, 34));
    cairo_stroke(cr);
}

void knob(cairo_t* cr, Point at, double r, int ridges) {
    const double pi = std::numbers::pi;
    disc(cr, {at.x + 1, at.y + 1.5}, r + 0.5, rgb(10, 10, 12, 0.9));  // shadow on the case
    // Knurled rim: alternating dark and light teeth.
    for (int i = 0; i < ridges; ++i) {
        // Each ridge is a dark and a light wedge of half a step: 18 ridges make steps of 20
        // degrees and wedges of 10. The wedges reach the centre, but the face drawn later covers
        // the inner 0.8 of the radius, so only their outer ends show as teeth.
        const double a0 = 2 * pi * i / ridges, a1 = 2 * pi * (i + 0.5) / ridges;
        cairo_move_to(cr, at.x, at.y);
        cairo_arc(cr, at.x, at.y, r, a0, a1);
        cairo_close_path(cr);
        set(cr, rgb(70, 70, 76));
        cairo_fill(cr);
        cairo_move_to(cr, at.x, at.y);
        cairo_arc(cr, at.x, at.y, r, a1, a0 + 2 * pi / ridges);
        cairo_close_path(cr);
        set(cr, rgb(34, 34, 38));
        cairo_fill(cr);
    }
    // The knob's face, domed.
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, r * 0.8, 0, 2 * pi);
    fill_radial(cr, {at.x - r * 0.3, at.y - r * 0.35}, r * 0.05, at, r * 0.8,
                {{0, rgb(120, 120, 126)}, {1, rgb(38, 38, 42)}});
}

void knob_recess(cairo_t* cr, Point at, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, r, 0, 2 * std::numbers::pi);
    fill_linear(cr, {at.x - r, at.y - r}, {at.x + r, at.y + r}, {{0, rgb(8, 8, 10)}, {1, rgb(96, 96, 102)}});
    // Leaves 1.2 units of the gradient in view as the rim, so the radius must be larger than that.
    disc(cr, at, r - 1.2, rgb(12, 12, 14));
}

void polygon(cairo_t* cr, std::initializer_list<Point> corners, Colour colour) {
    cairo_new_sub_path(cr);
    // After a new subpath there is no current point, so the first line_to only sets the starting
    // corner.
    for (Point p : corners) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
    set(cr, colour);
    cairo_fill(cr);
}

void pointer(cairo_t* cr, Point p, const PointerStyle& s) {
    // Blade, from the hub to the tip.
    cairo_move_to(cr, p.x, p.y - s.blade_width / 2);
    cairo_line_to(cr, p.x + s.tip, p.y - s.tip_width / 2);
    // With a sharp tip both tip corners are the same point, so the second is skipped.
    if (s.tip_width > 0) cairo_line_to(cr, p.x + s.tip, p.y + s.tip_width / 2);
    cairo_line_to(cr, p.x, p.y + s.blade_width / 2);
    cairo_close_path(cr);
    set(cr, s.blade);
    cairo_fill(cr);
    if (s.tail > 0) {
        rounded_rect(cr, p.x - s.tail, p.y - s.tail_width / 2, s.tail, s.tail_width,
                     std::min(s.tail_width / 2, 1.5));
        set(cr, s.tail_colour);
        cairo_fill(cr);
    }
    // The hub comes last because it hides the place where blade and tail meet.
    disc(cr, p, s.hub_radius, s.hub);
    disc(cr, p, s.hub_radius * 0.45, rgb(90, 90, 96));
}

// --- Counter drums and panel parts -----------------------------------------------

void drum_strip(cairo_t* cr, double width, double cell, int cells, Colour ground,
                const std::function<void(cairo_t*, int, Point)>& figure) {
    // The ground is painted in one piece, so cells of fractional height show no seams between
    // them.
    cairo_rectangle(cr, 0, 0, width, cell * cells);
    set(cr, ground);
    cairo_fill(cr);
    for (int i = 0; i < cells; ++i) {
        // The clip keeps a figure out of its neighbours' cells. A cairo clip can only shrink, so
        // it must be undone by the restore before the next cell, which also drops other state the
        // figure changed.
        cairo_save(cr);
        cairo_rectangle(cr, 0, i * cell, width, cell);
        cairo_clip(cr);
        figure(cr, i, {width / 2, (i + 0.5) * cell});
        cairo_restore(cr);
    }
}

void digit_drum(cairo_t* cr, double width, double cell, Colour ground, Colour digits, double size) {
    // Eleven cells, the last showing 10 % 10 = 0, so the strip can roll on from 9 to 0 before it
    // jumps back to the top.
    drum_strip(cr, width, cell, 11, ground, [&](cairo_t* c, int i, Point at) {
        label(c, std::to_string(i % 10), at, Font::CondensedBold, size, digits);
    });
}

void warning_light(cairo_t* cr, Point c, double radius, Colour core, Colour edge) {
    knob(cr, c, radius, 24);
    const double lens = radius * 0.72;
    // A dark gap round the lens. At radius 10 the lens is 7.2 and the gap reaches 8, exactly
    // covering the knob's face; a larger light leaves a strip of that face in view.
    disc(cr, c, lens + 0.8, rgb(12, 12, 14));
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, lens, 0, 2 * std::numbers::pi);
    fill_radial(cr, {c.x - lens * 0.25, c.y - lens * 0.3}, lens * 0.1, c, lens, {{0, core}, {1, edge}});
    disc(cr, {c.x - lens * 0.4, c.y - lens * 0.4}, lens * 0.22, rgb(255, 255, 250, 0.5));  // a glint
}

void push_button(cairo_t* cr, Point c, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    // The collar is dark above and light below, which reads as sunk in; the cap is lit from the
    // upper left, so it seems to rise out of it.
    fill_linear(cr, {c.x, c.y - radius}, {c.x, c.y + radius}, {{0, rgb(16, 16, 18)}, {1, rgb(120, 120, 126)}});
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, radius * 0.72, 0, 2 * std::numbers::pi);
    fill_radial(cr, {c.x - radius * 0.25, c.y - radius * 0.3}, radius * 0.05, c, radius * 0.72,
                {{0, rgb(200, 200, 204)}, {1, rgb(86, 86, 92)}});
}

void display_window(cairo_t* cr, double x, double y, double w, double h, Colour glass) {
    // The bevel reaches 1.5 units beyond the box on each side, so the glass keeps the full size
    // asked for.
    rounded_rect(cr, x - 1.5, y - 1.5, w + 3, h + 3, 3);
    fill_linear(cr, {x, y - 1.5}, {x, y + h + 1.5}, {{0, rgb(12, 12, 14)}, {0.6, rgb(30, 30, 33)}, {1, rgb(110, 110, 116)}});
    rounded_rect(cr, x, y, w, h, 2);
    set(cr, glass);
    cairo_fill(cr);
    // The glass's sheen along its upper edge.
    cairo_rectangle(cr, x + 1, y + 1, w - 2, 1);
    set(cr, rgb(255, 255, 255, 0.08));
    cairo_fill(cr);
}

void slot(cairo_t* cr, double x, double y, double w, double h) {
    // Half the shorter side makes the ends full semicircles: a slot 40 by 10 gets radius 5. The
    // rim, one unit larger all round, takes 6 and so stays an even width round the ends.
    const double r = std::min(w, h) / 2;
    rounded_rect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    fill_linear(cr, {x, y - 1}, {x, y + h + 1}, {{0, rgb(14, 14, 16)}, {0.5, rgb(40, 40, 44)}, {1, rgb(120, 120, 126)}});
    rounded_rect(cr, x, y, w, h, r);
    fill_linear(cr, {x, y}, {x + w * 0.3, y + h}, {{0, rgb(8, 8, 10)}, {1, rgb(22, 22, 25)}});
}

} // namespace art
