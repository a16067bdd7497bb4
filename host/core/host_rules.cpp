#include "host/core/host_rules.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace panelhost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The Windows C library's headers make std::fabs and std::copysign go through
// the x87 unit and memory in the 32-bit build (a stall in every needle of
// every cycle); the compiler's own are a few SSE instructions on both builds.
double magnitude(double x) { return __builtin_fabs(x); }
double with_sign(double x, double sign) { return __builtin_copysign(x, sign); }

// The whole part of 0 <= a < 2^52, exactly, in double arithmetic alone:
// adding and taking away 2^52 rounds a to a whole number (to nearest), one
// too many when it rounded up. A conversion through a 64-bit integer would do
// the same, but the 32-bit Windows build has no instruction for it and goes
// through the x87 unit with two control-word changes each time.
double whole_part(double a) {
    const double nearest = (a + 0x1p52) - 0x1p52;
    return nearest > a ? nearest - 1.0 : nearest;
}

// std::round without the call into the maths library where it can be done
// exactly inline: below 2^52, a minus its whole part is exact.
double round_half_away(double x) {
    const double a = magnitude(x);
    if (!(a < 0x1p52)) return std::round(x);  // also NaN and infinities
    double whole = whole_part(a);
    if (a - whole >= 0.5) whole += 1;
    return with_sign(whole, x);  // -0.4 rounds to -0, as std::round has it
}

// std::fmod(x, 360) for 360 <= |x| < 2^52, exactly, without the library call:
// q × 360 is an exact whole number there and within a factor of two of x, so
// x - q × 360 is exact (Sterbenz); a quotient rounded to one turn too many is
// put right the same way.
double fmod_turns(double x) {
    const double turns = x / 360.0;
    double q = with_sign(whole_part(magnitude(turns)), turns);  // toward zero
    double r = x - q * 360.0;
    if (x > 0 ? r < 0 : r > 0) {
        q += x > 0 ? -1.0 : 1.0;
        r = x - q * 360.0;
    }
    return with_sign(r, x);  // a whole number of turns leaves a zero of x's sign
}

// Angles that come out of the maths library are reported to a nanodegree: the
// native and the Windows builds use different libraries, which may differ in
// the last bit, and the two must print the same state.
double quantize(double degrees) { return round_half_away(degrees * 1e9) / 1e9; }

} // namespace

double reduce_degrees(double degrees) {
    if (!(degrees > -360.0 && degrees < 360.0)) {  // also NaN
        if (!std::isfinite(degrees)) return std::isnan(degrees) ? degrees : std::nan("");
        degrees = magnitude(degrees) < 0x1p52 ? fmod_turns(degrees) : std::fmod(degrees, 360.0);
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

// Apart from the rotation's path (which then keeps few registers): a row's
// direction is computed again only when its point moved.
[[gnu::noinline]] void NeedleDirections::compute(int row, gauge::PixelPoint point) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.point = point;
    r.direction = direction_degrees(position_, point);
    r.known = true;
    // The sweeps into and out of this row change with it.
    r.sweep_known = false;
    if (row > 0) rows_[static_cast<std::size_t>(row) - 1].sweep_known = false;
}

[[gnu::noinline]] void NeedleDirections::reset(gauge::PixelPoint position, int rows) {
    position_ = position;
    rows_.assign(static_cast<std::size_t>(rows), Row{});
    last_ = Between{};
}

double NeedleDirections::rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows,
                                  double value) {
    if (table == nullptr || rows <= 0) return normalize_degrees(value);
    if (rows_.size() != static_cast<std::size_t>(rows) || position.x != position_.x || position.y != position_.y)
        reset(position, rows);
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
    const Between now{seg, std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(table[seg].value),
                      std::bit_cast<std::uint64_t>(table[seg + 1].value), std::bit_cast<std::uint64_t>(a.direction),
                      std::bit_cast<std::uint64_t>(a.sweep)};
    if (now == last_) return last_rotation_;
    last_ = now;
    return last_rotation_ = between_rows(table, seg, a.direction, a.sweep, value);
}

} // namespace panelhost
