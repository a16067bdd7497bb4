// ORVANTA.Dialcomp2.Setter (4000-7000): the course setter of a remote compass.
//
// Card and crank both turn about the face's centre. The face is drawn twice,
// under and over the card; its upper half is a window of pure black, so that
// only that half of the card shows, under the index mark. The card's north is
// straight up from its pivot; the crank's arm runs from its pivot to the tip
// point (course_setter/course_setter_geometry.h has the points).
#include <cmath>
#include <string>

#include "course_setter/course_setter_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = course_setter_geometry;  // bitmaps and points, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);         // on the face
constexpr Point kCardCentre = pixel(geo::kCardPivot);  // on the card
constexpr double kCardRadius = 109.5;
constexpr double kWindow = 107;                // window radius: the card always fills it
constexpr Point kCrankPivot = pixel(geo::kCrankPivot);
constexpr Point kCrankTip = pixel(geo::kCrankTip);

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 269, 269, 14);
    round_bezel(cr, kCentre, kWindow + 4, 128);
    // The lower half of the dial, below the window.
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCentre.x, kCentre.y, kWindow + 4, 0, 3.14159265358979);
    cairo_close_path(cr);
    set(cr, ink::face);
    cairo_fill(cr);
    // The window's sill, a bar across the centre.
    cairo_rectangle(cr, kCentre.x - kWindow - 2, kCentre.y - 1, 2 * kWindow + 4, 7);
    fill_linear(cr, {0, kCentre.y - 1}, {0, kCentre.y + 6}, {{0, rgb(140, 140, 148)}, {1, rgb(46, 46, 51)}});
    label(cr, "COURSE", {kCentre.x, kCentre.y + 64}, Font::CondensedBold, 15, ink::white);
    label(cr, "CARD FIGURES \u00D7 10\u00B0", {kCentre.x, kCentre.y + 84}, Font::Condensed, 12, ink::grey);
    screw(cr, {18, 18}, 6, 40);
    screw(cr, {251, 18}, 6, 125);
    screw(cr, {18, 251}, 6, 80);
    screw(cr, {251, 251}, 6, 15);
    // The window itself: left empty (pure black), the card shows through it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCentre.x, kCentre.y, kWindow, 3.14159265358979, 2 * 3.14159265358979);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void card(cairo_t* cr) {
    disc(cr, kCardCentre, kCardRadius, rgb(30, 30, 33));
    ring(cr, kCardCentre, kCardRadius - 1.5, kCardRadius, rgb(90, 90, 96));
    for (int d = 0; d < 360; d += 5) {
        const double len = d % 30 == 0 ? 14 : d % 10 == 0 ? 10 : 6;
        tick(cr, kCardCentre, d, kCardRadius - 2 - len, kCardRadius - 2, d % 10 == 0 ? 2.2 : 1.4, ink::white);
    }
    for (int d = 0; d < 360; d += 30) {
        // Letters at the cardinal points (north in orange), figures between.
        static const char* const cardinal[] = {"N", "E", "S", "W"};
        const bool is_cardinal = d % 90 == 0;
        const std::string text = is_cardinal ? cardinal[d / 90] : std::to_string(d / 10);
        const Colour colour = d == 0 ? ink::orange : ink::white;
        const double size = is_cardinal ? 22 : 17;
        // Each figure stands upright when it is under the index mark.
        cairo_save(cr);
        const Point p = polar(kCardCentre, 77, d);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, d * 3.14159265358979 / 180.0);
        label(cr, text, {0, 0}, Font::CondensedBold, size, colour);
        cairo_restore(cr);
    }
    // The rose: eight points, the cardinal ones longer.
    for (int d = 0; d < 360; d += 45) {
        const double len = d % 90 == 0 ? 52 : 32, half = d % 90 == 0 ? 8 : 6;
        const Point tip = polar(kCardCentre, len, d);
        const Point l = polar(kCardCentre, half, d - 45), r = polar(kCardCentre, half, d + 45);
        // Each point in two halves, one lit and one in shade.
        const std::pair<Point, Colour> halves[] = {{l, rgb(170, 170, 174)}, {r, rgb(96, 96, 102)}};
        for (const auto& [side, shade] : halves) {
            cairo_move_to(cr, kCardCentre.x, kCardCentre.y);
            cairo_line_to(cr, side.x, side.y);
            cairo_line_to(cr, tip.x, tip.y);
            cairo_close_path(cr);
            set(cr, shade);
            cairo_fill(cr);
        }
    }
    disc(cr, kCardCentre, 5, rgb(60, 60, 64));
}

void crank(cairo_t* cr) {
    const double dx = kCrankTip.x - kCrankPivot.x, dy = kCrankTip.y - kCrankPivot.y;
    const double length = std::hypot(dx, dy);
    const double ball_r = 12.5;
    const Point ball{kCrankPivot.x + dx * (length - ball_r) / length, kCrankPivot.y + dy * (length - ball_r) / length};
    // The arm, tapering from the hub to the grip.
    const double nx = -dy / length, ny = dx / length;
    cairo_move_to(cr, kCrankPivot.x + nx * 7, kCrankPivot.y + ny * 7);
    cairo_line_to(cr, ball.x + nx * 4.5, ball.y + ny * 4.5);
    cairo_line_to(cr, ball.x - nx * 4.5, ball.y - ny * 4.5);
    cairo_line_to(cr, kCrankPivot.x - nx * 7, kCrankPivot.y - ny * 7);
    cairo_close_path(cr);
    cairo_path_t* arm = cairo_copy_path(cr);
    fill_linear(cr, {kCrankPivot.x + nx * 7, kCrankPivot.y + ny * 7}, {kCrankPivot.x - nx * 7, kCrankPivot.y - ny * 7},
                {{0, rgb(90, 90, 97)}, {0.45, rgb(217, 217, 224)}, {1, rgb(77, 77, 84)}});
    cairo_append_path(cr, arm);
    cairo_path_destroy(arm);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(30, 30, 34));
    cairo_stroke(cr);
    // The hub.
    knob(cr, kCrankPivot, 17, 20);
    disc(cr, kCrankPivot, 5, rgb(170, 170, 176));
    // The grip: a black ball with a highlight.
    cairo_new_sub_path(cr);
    cairo_arc(cr, ball.x, ball.y, ball_r, 0, 2 * 3.14159265358979);
    fill_radial(cr, {ball.x - 4, ball.y - 4}, 1, ball, ball_r, {{0, rgb(115, 115, 122)}, {1, rgb(15, 15, 18)}});
}

void index_mark(cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 20, 1);
    cairo_line_to(cr, 10.5, 17);
    cairo_close_path(cr);
    set(cr, ink::white);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(60, 60, 64));
    cairo_stroke(cr);
}

constexpr Rgb kFace{24, 24, 27};
constexpr Rgb kCard{30, 30, 33};

} // namespace

void add_course_setter(Catalogue& c) {
    c.add(geo::kFace, "setter_face", Keying::Keyed, kCard, face);
    c.add(geo::kCard, "setter_card", Keying::Keyed, kFace, card);
    c.add(geo::kCrank, "setter_crank", Keying::Keyed, kFace, crank);
    c.add(geo::kIndex, "setter_index", Keying::Keyed, kFace, index_mark);
    c.checks(geo::kChecks);

    const double value = 33;  // the card turns by -value, the crank by -36 x value
    c.preview({"Course setter at 33\u00B0",
               269,
               269,
               {{.id = geo::kFace.id, .at = {0, 0}},
                {.id = geo::kCard.id, .at = kCentre, .pivot = kCardCentre, .degrees = -value},
                {.id = geo::kFace.id, .at = {0, 0}},
                {.id = geo::kIndex.id, .at = {geo::kIndexAt.x, geo::kIndexAt.y}},
                {.id = geo::kCrank.id, .at = kCentre, .pivot = kCrankPivot, .degrees = std::fmod(-36 * value, 360.0)}}});
}

} // namespace art
