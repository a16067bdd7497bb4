// "Attitude Indicator" through the host: the ladder's pitch limit, and the
// command bars' offset and angle from attitude minus command, parked while
// the command switch (792) is 0.
#include <bit>
#include <cstdint>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kCase, kBall, kLadder, kBars, kIndex };

struct Attitude {
    const char* name;
    double pitch, bank;          // variables 78, 80
    double switch_on;            // variable 792
    double cmd_pitch, cmd_bank;  // variables 793, 794
    double ladder_y;             // ladder's y value after its callback
    double bars_y, bars_r;       // bars' y and rotation values after theirs
};

const Attitude kAttitudes[] = {
    {"ladder_above_limit", 50, 0, 0, 0, 0, 43, 90, 0},
    {"ladder_below_limit", -60, 0, 0, 0, 0, -43, 90, 0},
    {"ladder_upper_bound_passes", 43, 0, 0, 0, 0, 43, 90, 0},
    {"ladder_lower_bound_passes", -43, 0, 0, 0, 0, -43, 90, 0},
    {"bars_off_ignore_attitude_and_command", 20, 40, 0, -20, -30, 20, 90, 0},
    {"bars_on_at_command", 5, 10, 1, 5, 10, 5, 0, 0},
    {"bars_pitch_difference_limited", 30, 0, 1, -20, 0, 30, 43, 0},
    {"bars_pitch_difference_limited_below", -30, 0, 1, 20, 0, -30, -43, 0},
    {"bars_bank_difference_not_limited", 0, 40, 1, 0, -30, 0, 0, 70},
    {"bars_bank_difference_far", 0, 170, 1, 0, -120, 0, 0, 290},
    {"negative_switch_is_on", 10, 0, -1, 4, 0, 10, 6, 0},
    {"tiny_switch_is_on", 10, 0, 1e-300, 4, 0, 10, 6, 0},
};

class AttitudeIndicator : public LoadedVandorModule, public testing::WithParamInterface<Attitude> {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Attitude Indicator"), nullptr);
    }
    panelhost::Instance* instance_ = nullptr;
};

TEST_P(AttitudeIndicator, LadderAndBarsFollowAttitudeAndCommand) {
    const Attitude& a = GetParam();
    auto& vars = host().variables();
    vars.set_number(78, a.pitch);
    vars.set_number(80, a.bank);
    vars.set_number(792, a.switch_on);
    vars.set_number(793, a.cmd_pitch);
    vars.set_number(794, a.cmd_bank);
    host().update_all();
    const auto& s = instance_->state;
    EXPECT_EQ(s.at(kLadder).y, a.ladder_y);
    EXPECT_EQ(s.at(kLadder).dy, 1.5 * a.ladder_y);
    EXPECT_EQ(s.at(kBars).y, a.bars_y);
    EXPECT_EQ(s.at(kBars).r, a.bars_r);
    EXPECT_EQ(s.at(kBars).dx, 0.0);  // 792 on the x axis with scale 0
    EXPECT_EQ(s.at(kBall).y, 0.0);   // the ball ignores pitch
    EXPECT_EQ(s.at(kBall).r, a.bank);
    EXPECT_EQ(s.at(kLadder).r, a.bank);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttitudeIndicator, testing::ValuesIn(kAttitudes),
                         [](const testing::TestParamInfo<Attitude>& info) { return info.param.name; });

// The ladder's texture scales are exactly these single-precision words.
class AttitudeRecords : public LoadedVandorModule {};

TEST_F(AttitudeRecords, LadderTextureScales) {
    panelhost::Instance& i = host().show(&header("Attitude Indicator"), nullptr);
    host().update_all();
    const auto& ladder = i.state.at(kLadder);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(ladder.texture_scale_x)), 0x3F8CCCCDu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(ladder.texture_scale_y)), 0x3F6D40E8u);
}

} // namespace
