#include "host/host_rules.h"

#include <cmath>
#include <cstdint>

namespace panelhost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// std::round without the call into the maths library where it can be done
// exactly inline: below 2^52 a double's whole part fits an int64, and x minus
// that whole part is exact.
double round_half_away(double x) {
    if (!(std::fabs(x) < 0x1p52)) return std::round(x);  // also NaN and infinities
    double whole = static_cast<double>(static_cast<std::int64_t>(x));
    const double part = x - whole;
    if (part >= 0.5) whole += 1;
    else if (part <= -0.5) whole -= 1;
    return std::copysign(whole, x);  // -0.4 rounds to -0, as std::round has it
}

// std::fmod(x, 360) for 360 <= |x| < 2^52, exactly, without the library call:
// q × 360 is an exact whole number there and within a factor of two of x, so
// x - q × 360 is exact (Sterbenz); a quotient rounded to one turn too many is
// put right the same way.
double fmod_turns(double x) {
    double q = static_cast<double>(static_cast<std::int64_t>(x / 360.0));  // toward zero
    double r = x - q * 360.0;
    if (x > 0 ? r < 0 : r > 0) {
        q += x > 0 ? -1.0 : 1.0;
        r = x - q * 360.0;
    }
    return std::copysign(r, x);  // a whole number of turns leaves a zero of x's sign
}

// Angles that come out of the maths library are reported to a nanodegree: the
// native and the Windows builds use different libraries, which may differ in
// the last bit, and the two must print the same state.
double quantize(double degrees) { return round_half_away(degrees * 1e9) / 1e9; }

} // namespace

double reduce_degrees(double degrees) {
    if (!(degrees > -360.0 && degrees < 360.0)) {  // also NaN
        if (!std::isfinite(degrees)) return std::isnan(degrees) ? degrees : std::nan("");
        degrees = std::fabs(degrees) < 0x1p52 ? fmod_turns(degrees) : std::fmod(degrees, 360.0);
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

void NeedleDirections::compute(int row, gauge::PixelPoint point) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.point = point;
    r.direction = direction_degrees(position_, point);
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

} // namespace panelhost
