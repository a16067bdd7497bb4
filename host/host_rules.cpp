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
    if (!std::isfinite(degrees)) return std::isnan(degrees) ? degrees : std::nan("");
    double r = std::fmod(degrees, 360.0);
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

double needle_rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows,
                       double value) {
    if (table == nullptr || rows <= 0) return normalize_degrees(value);
    if (rows == 1) return direction_degrees(position, table[0].point);
    // The segment that holds the value; the end segments extend beyond the ends.
    int seg = 0;
    while (seg < rows - 2 && value > table[seg + 1].value) ++seg;
    const gauge::NonlinearityRow& a = table[seg];
    const gauge::NonlinearityRow& b = table[seg + 1];
    const double from = direction_degrees(position, a.point);
    const double sweep = normalize_degrees(direction_degrees(position, b.point) - from);  // clockwise
    const double span = b.value - a.value;
    const double t = span != 0 ? (value - a.value) / span : 0.0;
    return normalize_degrees(quantize(from + sweep * t));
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
