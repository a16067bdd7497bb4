// The host's rules for needles, icons, moving images and sprites: one body per
// rule over a table of named cases.
#include <cmath>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "host/core/host_rules.h"

namespace {

using gauge::NonlinearityRow;
using gauge::PixelPoint;
using panelhost::needle_rotation;

// The tables' points all lie 50 pixels from here, straight right, down or up, so their directions
// are exactly 0, 90 and 270 degrees.
constexpr PixelPoint kCentre{100, 100};

// Rows straight up (270), right (0), down (90): the needle turns clockwise
// through 0, wrapping past 360.
const NonlinearityRow kWrapping[] = {
    {{100, 50}, 0, 0},
    {{150, 100}, 10, 0},
    {{100, 150}, 20, 0},
};
// The last two rows on one point: the needle stops there.
const NonlinearityRow kStopping[] = {
    {{100, 50}, 0, 0},
    {{150, 100}, 10, 0},
    {{150, 100}, 11, 0},
};
// A sweep of more than 180 degrees between two rows still turns clockwise.
const NonlinearityRow kLongSweep[] = {
    {{150, 100}, 0, 0},  // 0 degrees
    {{100, 50}, 30, 0},  // 270 degrees, three quarters of a turn clockwise
};

// A table with its row count, a value to look up, and the rotation expected in degrees clockwise
// from pointing right.
struct NeedleCase {
    const char* name;
    const NonlinearityRow* table;
    int rows;
    double value;
    double rotation;
};
// Makes a failure print the case's name instead of the raw bytes of the struct.
void PrintTo(const NeedleCase& c, std::ostream* os) { *os << c.name; }

// Between rows the angle is interpolated clockwise: 7.5 is three quarters of the way from 270 to
// 360, giving 337.5. Outside the table the end segment's slope goes on: -5 is half a segment
// before 270, so 225, and 30 is a whole segment past 90, so 180. On the long sweep, 10 of 30 is a
// third of 270 degrees, so 90.
const NeedleCase kNeedleCases[] = {
    {"no_table_value_is_angle", nullptr, 0, 45, 45},
    {"no_table_wraps_above_360", nullptr, 0, 370, 10},
    {"no_table_wraps_below_0", nullptr, 0, -90, 270},
    {"first_row", kWrapping, 3, 0, 270},
    {"between_rows_wraps_past_360", kWrapping, 3, 7.5, 337.5},
    {"exactly_on_row_two", kWrapping, 3, 10, 0},
    {"second_segment", kWrapping, 3, 15, 45},
    {"extrapolated_below_first_row", kWrapping, 3, -5, 225},
    {"extrapolated_beyond_last_row", kWrapping, 3, 30, 180},
    {"end_rows_on_one_point_hold", kStopping, 3, 500, 0},
    {"end_rows_on_one_point_at_row", kStopping, 3, 11, 0},
    {"long_clockwise_sweep", kLongSweep, 2, 10, 90},
    {"single_row_points_at_it", kWrapping, 1, 99, 270},
};

class NeedleRotation : public testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleRotation, FollowsTheTable) {
    const NeedleCase& c = GetParam();
    // The comparison knows nothing of full turns, so the result must already be wrapped: 360 where
    // 0 is expected would fail.
    EXPECT_NEAR(needle_rotation(kCentre, c.table, c.rows, c.value), c.rotation, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rules, NeedleRotation, testing::ValuesIn(kNeedleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Infinity has no angle either, and must come out as NaN rather than as some arbitrary direction.
TEST(NeedleRotation, UndefinedValueStaysUndefined) {
    EXPECT_TRUE(std::isnan(needle_rotation(kCentre, nullptr, 0, std::nan(""))));
    EXPECT_TRUE(std::isnan(needle_rotation(kCentre, nullptr, 0, std::numeric_limits<double>::infinity())));
}

struct IconCase {
    const char* name;
    double value;
    int images;
    int expected;  // -1: none
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

// The sign is judged before the fraction is dropped: -0.001 hides the icon, although cutting it to
// a whole number would give image 0. Above the range the last image stays, so 7 with three images
// shows index 2.
const IconCase kIconCases[] = {
    {"negative_hides", -1.0, 1, -1},
    {"tiny_negative_hides", -0.001, 3, -1},
    {"one_image_at_zero", 0.0, 1, 0},
    {"one_image_at_one", 1.0, 1, 0},
    {"whole_part_numbers", 1.9, 3, 1},
    {"past_the_end_is_last", 7.0, 3, 2},
    {"nan_hides", std::nan(""), 2, -1},
};

class IconImage : public testing::TestWithParam<IconCase> {};

TEST_P(IconImage, PicksTheImage) {
    const IconCase& c = GetParam();
    const std::optional<int> image = panelhost::icon_image(c.value, 1.0, c.images);
    // The optional is empty when nothing is to be drawn; -1 can stand for that because no image
    // has a negative index.
    EXPECT_EQ(image.value_or(-1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IconImage, testing::ValuesIn(kIconCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MovingCase {
    const char* name;
    double value, minimum, maximum, expected;
};
void PrintTo(const MovingCase& c, std::ostream* os) { *os << c.name; }

// The fraction is (value - minimum) / (maximum - minimum), held within 0 to 1. It works for a
// reversed range as well: 270 from 360 to 0 is -90 / -360 = 0.25. Equal ends would divide by zero
// and give 0 instead.
const MovingCase kMovingCases[] = {
    {"at_minimum", 0, 0, 90, 0},
    {"halfway", 45, 0, 90, 0.5},
    {"at_maximum", 90, 0, 90, 1},
    {"below_clamps", -10, 0, 90, 0},
    {"above_clamps", 200, 0, 90, 1},
    {"reversed_range_at_minimum", 360, 360, 0, 0},
    {"reversed_range_quarter", 270, 360, 0, 0.25},
    {"reversed_range_at_maximum", 0, 360, 0, 1},
    {"equal_ends_give_zero", 5, 3, 3, 0},
};

class MovingFraction : public testing::TestWithParam<MovingCase> {};

TEST_P(MovingFraction, PlacesTheWindow) {
    const MovingCase& c = GetParam();
    EXPECT_DOUBLE_EQ(panelhost::moving_fraction(c.value, c.minimum, c.maximum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, MovingFraction, testing::ValuesIn(kMovingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteRotation, TurnsAgainstANeedle) {
    // A needle turns clockwise by +30 for 30; a sprite with scale 1 turns counter-clockwise.
    EXPECT_DOUBLE_EQ(panelhost::sprite_rotation(30, 1.0), 330);
    EXPECT_DOUBLE_EQ(panelhost::sprite_rotation(30, -1.0), 30);
    // The value is scaled, negated and wrapped: 45 x 2 is 90, and -90 becomes 270.
    EXPECT_DOUBLE_EQ(panelhost::sprite_rotation(45, 2.0), 270);
    // Zero must stay 0 and not turn into 360 when the sign is reversed.
    EXPECT_DOUBLE_EQ(panelhost::sprite_rotation(0, 2.0), 0);
}

// The first point is the centre and the second the one looked at. Straight up comes out as 270,
// not -90, matching the angles the needle tables use.
TEST(Directions, ClockwiseFromPointingRight) {
    EXPECT_DOUBLE_EQ(panelhost::direction_degrees({0, 0}, {10, 0}), 0);
    EXPECT_DOUBLE_EQ(panelhost::direction_degrees({0, 0}, {0, 10}), 90);  // y grows downward
    EXPECT_DOUBLE_EQ(panelhost::direction_degrees({0, 0}, {-10, 0}), 180);
    EXPECT_DOUBLE_EQ(panelhost::direction_degrees({0, 0}, {0, -10}), 270);
}

} // namespace
