// "Rudder_Trim" and "Vertical_Trim" through the host: the wheels' pictures
// from the trim angle, and the elevator wheel's clicks, which send a new
// absolute trim position in key-event units (+-16383 = +-20 degrees).
#include <cmath>
#include <limits>
#include <numbers>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

constexpr int kWheel = 1;          // draw-order index of both wheels
constexpr std::uint32_t kFine = gauge::kMouseLeftSingle;
constexpr std::uint32_t kCoarse = gauge::kMouseLeftSingle | gauge::kMouseRepeat;
// 16383 units over 20 degrees, that is 16383 / 0.349066 radians.
constexpr double kUnitsPerRadian = 46933.83778814138;

double degrees(double d) { return d * std::numbers::pi / 180; }
// An angle whose key-event position truncates to `units`.
double at_units(double units) { return (units + (units < 0 ? -0.5 : 0.5)) / kUnitsPerRadian; }

struct Wheel {
    const char* name;
    const char* gauge;
    int variable;
    double angle;   // radians
    double value;   // wheel value after the callback
};

// The rudder wheel gains 1.8 per degree and the elevator wheel loses 1.2, both wrapped into a
// cycle of 6. Two degrees of rudder give 2.9051 + 3.6 = 6.5051, shown as 0.5051; five degrees of
// elevator take off exactly 6 and twenty below zero add 24, four cycles, so both show the value at
// zero.
const Wheel kWheels[] = {
    {"rudder_zero", "Rudder_Trim", 787, 0, 2.9051},
    {"rudder_one_degree", "Rudder_Trim", 787, degrees(1), 4.7051},
    {"rudder_two_degrees_wrapped", "Rudder_Trim", 787, degrees(2), 0.5051},
    {"rudder_minus_one_degree", "Rudder_Trim", 787, degrees(-1), 1.1051},
    {"elevator_zero", "Vertical_Trim", 783, 0, 4.9684},
    {"elevator_one_degree", "Vertical_Trim", 783, degrees(1), 3.7684},
    {"elevator_five_degrees_a_cycle", "Vertical_Trim", 783, degrees(5), 4.9684},
    {"elevator_minus_twenty_degrees", "Vertical_Trim", 783, degrees(-20), 4.9684},
};

class TrimWheel : public LoadedVandorModule, public testing::WithParamInterface<Wheel> {};

TEST_P(TrimWheel, PictureFromTheAngle) {
    const Wheel& w = GetParam();
    panelhost::Instance& i = host().show(&header(w.gauge), nullptr);
    host().variables().set_number(w.variable, w.angle);
    host().update_all();
    const double v = i.state.at(kWheel).value;
    EXPECT_NEAR(v, w.value, 5e-5);
    // The wrapped value stays in the half-open range from 0 to 6, for negative angles too; 6
    // itself would be the next cycle's 0.
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimWheel, testing::ValuesIn(kWheels),
                         [](const testing::TestParamInfo<Wheel>& info) { return info.param.name; });

enum Half { kUpper, kLower };

struct Step {
    const char* name;
    double angle;          // variable 783, radians
    Half half;
    std::uint32_t flags;
    std::int32_t sent;     // value of key event 0x100AA
};

// The position is truncated toward zero, a fine step of 32 or a coarse one of 320 is added in the
// lower half and subtracted in the upper, and the sum is clamped last. From 16370, 32 more would
// be 16402, so 16383 is sent. Clamping before the step would send 16063 for 1e300, not the 16383
// expected here. Ten degrees are 8191.5 units, cut to 8191 before the step.
const Step kSteps[] = {
    {"lower_fine_from_zero", 0, kLower, kFine, 32},
    {"lower_coarse_from_zero", 0, kLower, kCoarse, 320},
    {"upper_fine_from_zero", 0, kUpper, kFine, -32},
    {"upper_coarse_from_zero", 0, kUpper, kCoarse, -320},
    {"clamped_at_the_top", at_units(16370), kLower, kFine, 16383},
    {"clamped_at_the_bottom", at_units(-16370), kUpper, kFine, -16383},
    {"coarse_step_clamped", at_units(16360), kLower, kCoarse, 16383},
    {"ten_degrees_truncated", degrees(10), kLower, kFine, 8191 + 32},
    {"minus_ten_degrees_truncated_toward_zero", degrees(-10), kLower, kFine, -8191 + 32},
    {"twenty_degrees_is_the_end", degrees(20), kUpper, kFine, 16383 - 32},
    {"beyond_the_scale_no_overflow", 1e300, kUpper, kCoarse, 16383},
    {"far_below_no_overflow", -1e300, kLower, kCoarse, -16383},
    {"infinite_no_overflow", std::numeric_limits<double>::infinity(), kUpper, kFine, 16383},
    {"not_a_number_counts_as_zero", std::numeric_limits<double>::quiet_NaN(), kLower, kFine, 32},
};

class ElevatorTrimStep : public LoadedVandorModule, public testing::WithParamInterface<Step> {};

TEST_P(ElevatorTrimStep, SendsTheNewPosition) {
    const Step& s = GetParam();
    panelhost::Instance& i = host().show(&header("Vertical_Trim"), nullptr);
    host().variables().set_number(783, s.angle);
    // Both points share x = 20; y alone picks the half, and the row check below shows whether the
    // click landed there.
    const gauge::PixelPoint point = s.half == kUpper ? gauge::PixelPoint{20, 50} : gauge::PixelPoint{20, 200};
    const panelhost::MouseHit hit = host().click(i, point, s.flags);
    EXPECT_EQ(hit.row, s.half == kUpper ? 2 : 3);
    const std::vector<panelhost::KeyEvent> events = host().take_events();
    // Stops here unless exactly one event came, since reading the first of an empty list would be
    // undefined.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 0x100AAu);
    EXPECT_EQ(events[0].value, s.sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElevatorTrimStep, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<Step>& info) { return info.param.name; });

} // namespace
