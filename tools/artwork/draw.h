// Drawing helpers shared by every gauge's pictures: colours, fonts, polar
// geometry, dial scales, numbers round a centre, case plates, bezels with
// screws, knobs and pointers. All coordinates are cairo user units on the
// bitmap, y downward; the centre of pixel (x, y) is (x + 0.5, y + 0.5), which
// is where a point that the host's records name must be drawn.
#pragma once

#include "module/geometry.h"
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>

namespace art {

struct Colour {
    double r, g, b, a = 1.0;
};
constexpr Colour rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
void set(cairo_t* cr, Colour c);

// The panel's inks. Visible black is never pure black (the host's key colour).
namespace ink {
constexpr Colour face = rgb(24, 24, 27);      // dial faces
constexpr Colour black = rgb(14, 14, 16);     // the darkest thing that is seen
constexpr Colour white = rgb(240, 240, 234);  // markings
constexpr Colour grey = rgb(150, 150, 152);
constexpr Colour red = rgb(214, 38, 30);
constexpr Colour yellow = rgb(246, 204, 40);
constexpr Colour amber = rgb(250, 150, 30);
constexpr Colour green = rgb(40, 176, 70);
constexpr Colour orange = rgb(240, 110, 20);
constexpr Colour case_dark = rgb(36, 36, 40);  // the instrument case
constexpr Colour window_mask = rgb(0, 0, 0);   // drawn into masks: becomes RGB (1, 1, 1)
} // namespace ink

struct Point {
    double x, y;
};
// The centre of pixel (x, y).
constexpr Point pixel(int x, int y) { return {x + 0.5, y + 0.5}; }
// The centre of a pixel of a gauge's geometry header.
constexpr Point pixel(geometry::Point p) { return pixel(p.x, p.y); }
// `degrees` clockwise from straight up, as the host measures a needle's turn.
Point polar(Point centre, double radius, double degrees);
// Direction of `to` seen from `from`, clockwise from straight up, in [0, 360).
double bearing(Point from, Point to);
// Cairo's angle (radians from +x, clockwise on screen) for a bearing.
double cairo_angle(double degrees);

// A dial's value-to-angle rule, as a needle with a nonlinearity table turns:
// the rows' directions about the pivot, clockwise from row to row, linear in
// between and continued at the end rows' rate beyond them.
class TableScale {
public:
    TableScale(Point pivot, std::vector<std::pair<double, Point>> rows);
    double angle(double value) const;  // degrees clockwise from up, unwrapped
    Point pivot() const { return pivot_; }

private:
    Point pivot_;
    std::vector<std::pair<double, double>> rows_;  // value, unwrapped angle
};

// Fonts are files of the system's DejaVu family, loaded by path, with hinting
// off: the same glyph outlines on every run.
enum class Font { Sans, SansBold, Condensed, CondensedBold, Serif };
void use_font(cairo_t* cr, Font font, double size);
// Text centred on its ink (not its advance box) at `at`.
void label(cairo_t* cr, const std::string& text, Point at, Font font, double size, Colour colour);
// Text set along a circle, the middle of its ink on `radius`, centred on
// `degrees`; upright and left to right both above and below the centre.
void arc_label(cairo_t* cr, const std::string& text, Point centre, double radius, double degrees, Font font,
               double size, Colour colour);

// Scales.
void tick(cairo_t* cr, Point centre, double degrees, double r_in, double r_out, double width, Colour colour);
void arc_band(cairo_t* cr, Point centre, double r_in, double r_out, double from_deg, double to_deg, Colour colour);
void ring(cairo_t* cr, Point centre, double r_in, double r_out, Colour colour);
void disc(cairo_t* cr, Point centre, double radius, Colour colour);

// Gradient fills of the current path (the path is used up).
struct Stop {
    double at;
    Colour colour;
};
void fill_linear(cairo_t* cr, Point from, Point to, std::initializer_list<Stop> stops);
void fill_radial(cairo_t* cr, Point focus, double r_focus, Point centre, double radius,
                 std::initializer_list<Stop> stops);

// Case parts.
void case_plate(cairo_t* cr, double x, double y, double w, double h, double corner);
void round_bezel(cairo_t* cr, Point centre, double r_glass, double r_outer);
void screw(cairo_t* cr, Point at, double radius, double slot_degrees);
void knob(cairo_t* cr, Point at, double radius, int ridges);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
// The hole in a case through which a knob's shaft passes: a dark well with
// a lit lower rim; the knob, drawn over it, leaves a ring of it in view.
void knob_recess(cairo_t* cr, Point at, double radius);
// A closed polygon, filled.
void polygon(cairo_t* cr, std::initializer_list<Point> corners, Colour colour);

// The picture drawn over a round instrument: the case plate filling the
// bitmap, the glass left pure black (transparent), the bezel ring, screws in
// the corners and, where the instrument has one, its knob.
struct CaseStyle {
    double width, height, corner;
    Point centre;
    double glass, ring;
    std::vector<Point> screws;
    double screw_radius;
    Point knob{0, 0};
    double knob_radius = 0;
    int knob_ridges = 18;
};
void instrument_case(cairo_t* cr, const CaseStyle& style);

// A pointer drawn pointing right from its pivot: a tapered blade to `tip`
// (distance from the pivot), a tail of length `tail`, a round hub.
struct PointerStyle {
    double tip;
    double tail;
    double blade_width;   // at the hub
    double tip_width;     // at the tip (0 = sharp)
    double tail_width;
    double hub_radius;
    Colour blade = ink::white;
    Colour tail_colour = ink::white;
    Colour hub = rgb(40, 40, 44);
};
void pointer(cairo_t* cr, Point pivot, const PointerStyle& style);

// Counter drums and panel parts of the engine and airframe controls.

// A counter drum's strip, `cells` cells of `cell` pixels stacked from the
// top, the figure of cell i drawn by `figure` about the cell's centre. The
// host shows it as a moving image through a one-cell window.
void drum_strip(cairo_t* cr, double width, double cell, int cells, Colour ground,
                const std::function<void(cairo_t*, int cell, Point centre)>& figure);
// Digits 0 to 9 and a repeated 0, as a rolling counter shows them.
void digit_drum(cairo_t* cr, double width, double cell, Colour ground, Colour digits, double size);
// A slot in a panel, the box (x, y, w, h): a dark channel with rounded ends,
// its upper wall in shadow and its lower lip catching the light.
void slot(cairo_t* cr, double x, double y, double w, double h);
// A warning light: a knurled bezel of `radius` and its domed lens, lit or
// dark in the colours of its glass (bright core, deeper edge).
void warning_light(cairo_t* cr, Point centre, double radius, Colour core, Colour edge);
// A round push button of `radius`: its collar and a domed cap.
void push_button(cairo_t* cr, Point centre, double radius);
// A display window, the box (x, y, w, h), sunk into the face: a dark bevel
// round a glass of `glass`, on which the host writes the readouts.
void display_window(cairo_t* cr, double x, double y, double w, double h, Colour glass);

} // namespace art
