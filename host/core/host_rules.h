// The host's rules for turning element values into drawing state: pure
// functions of the records' numbers, shared by the state computation, the
// renderer and the unit tests.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "module/gauge_records.h"

namespace panelhost {

// Degrees reduced to [0, 360). NaN stays NaN. Inline for the common case, a
// value already inside the turn, zero included (the update path reduces a
// few a cycle, and many a needle at rest reads 0).
double reduce_degrees(double degrees);
inline double normalize_degrees(double degrees) {
    if (degrees >= 0 && degrees < 360.0) return degrees + 0.0;  // + 0: a negative zero is 0, as reduced
    return reduce_degrees(degrees);
}

// Direction from `from` toward `to`, in degrees clockwise from pointing right
// (screen y grows downward), in [0, 360).
double direction_degrees(gauge::PixelPoint from, gauge::PixelPoint to);

// Rotation of a needle: clockwise degrees by which its bitmap is turned.
// Without a table the value is the angle itself. With a table the needle moves
// between the rows' directions in proportion to the value, turning clockwise as
// the value rises, and beyond the end rows goes on at the end segments' rate.
double needle_rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows,
                       double value);

// needle_rotation for one needle, cycle after cycle, with the directions of
// its table's rows computed once instead of every cycle (the maths library's
// atan2 and fmod). A table's points and the needle's position are constant in
// practice, but records are writable: each call checks the position and the
// points of the rows it uses against those it computed from, and computes
// again what changed. Gives exactly what needle_rotation gives.
class NeedleDirections {
public:
    double rotation(gauge::PixelPoint position, const gauge::NonlinearityRow* table, int rows, double value);

private:
    struct Row {
        gauge::PixelPoint point{0, 0};  // the row's point the direction is from
        double direction = 0;
        double sweep = 0;               // clockwise to the next row's direction
        bool known = false;
        bool sweep_known = false;
    };
    // The row's direction, computed again when its point changed.
    void refresh(int row, const gauge::NonlinearityRow* table) {
        const Row& r = rows_[static_cast<std::size_t>(row)];
        const gauge::PixelPoint p = table[row].point;
        if (!r.known || r.point.x != p.x || r.point.y != p.y) compute(row, p);
    }
    void compute(int row, gauge::PixelPoint point);
    void reset(gauge::PixelPoint position, int rows);

    // What the last rotation between two rows was computed from, as bits
    // (a NaN or a zero's sign counts as itself): a needle whose value and
    // rows are as they were turns as it did, without the arithmetic again.
    struct Between {
        int segment = -1;
        std::uint64_t value = 0, from_value = 0, to_value = 0, direction = 0, sweep = 0;
        bool operator==(const Between&) const = default;
    };

    gauge::PixelPoint position_{0, 0};
    std::vector<Row> rows_;
    Between last_;
    double last_rotation_ = 0;
};

// 0-based image of an icon, or none for a negative or undefined value: the
// whole part of value x scale, the last image where that is past the end.
inline std::optional<int> icon_image(double value, double scale, int image_count) {
    const double v = value * scale;
    if (!(v >= 0) || image_count <= 0) return std::nullopt;  // negative or NaN
    if (v >= image_count) return image_count - 1;
    return static_cast<int>(v);
}

// Place of a moving image's value between minimum (0) and maximum (1),
// clamped to [0, 1]; 0 when the two are equal. A minimum above the maximum
// reverses the direction.
inline double moving_fraction(double value, double minimum, double maximum) {
    if (minimum == maximum) return 0.0;
    const double f = (value - minimum) / (maximum - minimum);
    if (!(f > 0)) return 0.0;  // also NaN
    return f > 1 ? 1.0 : f;
}

// Rotation of a sprite on screen, clockwise degrees in [0, 360): a sprite turns
// in the opposite sense to a needle for the same number.
inline double sprite_rotation(double value, double scale) { return normalize_degrees(-(value * scale)); }

} // namespace panelhost
