// "Tachometer" through the host: the hour meter's six drums, from a running
// time in seconds, rest on their digits and roll together before a carry.
#include <array>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

// Draw-order indices of the drums, left to right, and one cell of each in
// units of variable 607.
constexpr std::array<int, 6> kDrums = {7, 6, 5, 4, 3, 2};
constexpr std::array<double, 6> kCell = {3600000, 360000, 36000, 3600, 360, 36};

struct Reading {
    const char* name;
    double seconds;                // variable 607
    std::array<double, 6> cells;  // drum positions in cells, left to right
};

const Reading kReadings[] = {
    {"zero", 0, {0, 0, 0, 0, 0, 0}},
    {"mark_turns_at_once", 10, {0, 0, 0, 0, 0, 0.2778}},
    {"tenths_rest_on_nine", 3564, {0, 0, 0, 0, 9, 9}},
    {"three_drums_begin_to_roll", 3565, {0, 0, 0, 0.0278, 9.0278, 9.0278}},
    {"three_drums_rolling", 3590, {0, 0, 0, 0.7222, 9.7222, 9.7222}},
    {"one_hour", 3600, {0, 0, 0, 1, 0, 0}},
    {"three_point_four_hours", 12345.6, {0, 0, 0, 3, 4, 2.9333}},
    {"negative_counts_back_from_a_turn", -10, {9.7222, 9.7222, 9.7222, 9.7222, 9.7222, 9.7222}},
    {"every_drum_before_the_last_carry", 35999999.5, {9.9861, 9.9861, 9.9861, 9.9861, 9.9861, 9.9861}},
    {"full_turn_is_zero", 36000000, {0, 0, 0, 0, 0, 0}},
    {"hundreds_rest_far_from_a_carry", 1800000, {0, 5, 0, 0, 0, 0}},
};

class HourMeter : public LoadedVandorModule, public testing::WithParamInterface<Reading> {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Tachometer"), nullptr);
    }
    panelhost::Instance* instance_ = nullptr;
};

TEST_P(HourMeter, DrumsShowTheRunningTime) {
    const Reading& r = GetParam();
    host().variables().set_number(607, r.seconds);
    host().update_all();
    for (std::size_t i = 0; i < kDrums.size(); ++i) {
        const panelhost::ElementState& drum = instance_->state.at(kDrums[i]);
        ASSERT_EQ(drum.kind, gauge::kMovingImage);
        EXPECT_NEAR(drum.y / kCell[i], r.cells[i], 5e-5) << "drum " << i;
        EXPECT_GE(drum.y, 0.0) << "drum " << i;
        EXPECT_LE(drum.y, kCell[i] * 10) << "drum " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HourMeter, testing::ValuesIn(kReadings),
                         [](const testing::TestParamInfo<Reading>& info) { return info.param.name; });

} // namespace
