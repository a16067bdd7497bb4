#include "host/host_rules.h"

#include <cmath>

namespace panelhost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Angles that come out of the maths library are reported to a nanodegree: the
// native and the Windows builds use different libraries, which may differ in
// the last bit, and the two must print the same state.
double quantize(double degrees) { return std::round(degrees * 1e9) / 1e9; }

} // namespace

double normalize_degrees(double degrees) {
    if (!(degrees > -360.0 && degrees < 360.0)) {  // also NaN
        if (!std::isfinite(degrees)) return std::isnan(degrees) ? degrees : std::nan("");
        degrees = std::fmod(degrees, 360.0);
    }
    // fmod leaves a value within one turn as it is: the common case skips it.
    double r = degrees;
    if (r < 0) r += 360.0;
    if (r >= 360.0) r -= 360.0;  // -1e-20 + 360 rounds to 360
    return r == 0.0 ? 0.0 : r;    // no negative zero
}

double direction_degrees(gauge::PixelPoint from, gauge::PixelPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (dx == 0 && dy == 0) return 0.0;
    return normalize_degrees(quantize(std::atan2(dy, dx) * 180.0 / kPi));
}

namespace {

// The segment of a table (rows >= 2) that holds the value; the end segments
// extend beyond the ends.
int table_segment(const gauge::NonlinearityRow* table, int rows, double value) {
    int seg = 0;
    while (seg < rows - 2 && value > table[seg + 1].value) ++seg;
    return seg;
}

// The needle's place between rows seg and seg + 1: from the direction of
// the first, `sweep` degrees clockwise to the direction of the second.
double between_rows(const gauge::NonlinearityRow* table, int seg, double from, double sweep, double value) {
    const gauge::NonlinearityRow& a = table[seg];
    const gauge::NonlinearityRow& b = table[seg + 1];
    const double span = b.value - a.value;
    const double t = span != 0 ? (value - a.value) / span : 0.0;
    return normalize_degrees(quantize(from + sweep * t));
}

} // namespace

double needle_rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows,
                       double value) {
    if (table == nullptr || rows <= 0) return normalize_degrees(value);
    if (rows == 1) return direction_degrees(position, table[0].point);
    const int seg = table_segment(table, rows, value);
    const double from = direction_degrees(position, table[seg].point);
    const double to = direction_degrees(position, table[seg + 1].point);
    return between_rows(table, seg, from, normalize_degrees(to - from), value);
}

void NeedleDirections::refresh(int row, const gauge::NonlinearityRow* table) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    const gauge::PixelPoint p = table[row].point;
    if (r.known && r.point.x == p.x && r.point.y == p.y) return;
    r.point = p;
    r.direction = direction_degrees(position_, p);
    r.known = true;
    // The sweeps into and out of this row change with it.
    r.sweep_known = false;
    if (row > 0) rows_[static_cast<std::size_t>(row) - 1].sweep_known = false;
}

double NeedleDirections::rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows,
                                  double value) {
    if (table == nullptr || rows <= 0) return normalize_degrees(value);
    if (rows_.size() != static_cast<std::size_t>(rows) || position.x != position_.x || position.y != position_.y) {
        position_ = position;
        rows_.assign(static_cast<std::size_t>(rows), Row{});
    }
    if (rows == 1) {
        refresh(0, table);
        return rows_[0].direction;
    }
    const int seg = table_segment(table, rows, value);
    refresh(seg, table);
    refresh(seg + 1, table);
    Row& a = rows_[static_cast<std::size_t>(seg)];
    if (!a.sweep_known) {
        a.sweep = normalize_degrees(rows_[static_cast<std::size_t>(seg) + 1].direction - a.direction);  // clockwise
        a.sweep_known = true;
    }
    return between_rows(table, seg, a.direction, a.sweep, value);
}

std::optional<int> icon_image(double value, double scale, int image_count) {
    const double v = value * scale;
    if (!(v >= 0) || image_count <= 0) return std::nullopt;  // negative or NaN
    if (v >= image_count) return image_count - 1;
    return static_cast<int>(v);
}

double moving_fraction(double value, double minimum, double maximum) {
    if (minimum == maximum) return 0.0;
    const double f = (value - minimum) / (maximum - minimum);
    if (!(f > 0)) return 0.0;  // also NaN
    return f > 1 ? 1.0 : f;
}

double sprite_rotation(double value, double scale) { return normalize_degrees(-(value * scale)); }

} // namespace panelhost
