// "Thrust_Controls" through the host: the lever position from the pointer's
// height, called as the host calls a lever function (also with pointers that
// a drag reports outside the column), and the divisor from row 1 of the list
// of the header that the gauge callback stored last.
#include <cstdint>
#include <vector>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

// Child rows of the levers in the mouse list, and their key events.
struct Lever {
    const char* name;
    int row;
    std::uint32_t event;
};
const Lever kLevers[] = {
    {"throttle", 2, 0x100A1},
    {"propeller", 5, 0x100E7},
    {"mixture", 8, 0x100ED},
};

struct Height {
    const char* name;
    std::int32_t y;      // pointer height within the column
    std::int32_t value;  // lever position sent
};
const Height kHeights[] = {
    {"top_row", 0, 16384},
    {"one_down_truncated", 1, 16179},
    {"three_down_truncated", 3, 15769},
    {"middle", 40, 8192},
    {"last_row", 79, 204},
    {"bottom_edge", 80, 0},
    {"above_the_column", -1, 16588},
    {"below_truncated_toward_zero", 81, -204},
    {"far_above_held_at_the_32_bit_top", INT32_MIN, INT32_MAX},
    {"far_below_held_at_the_32_bit_bottom", INT32_MAX, INT32_MIN},
    {"highest_that_fits", -10485679, 2147483443},
    {"first_that_does_not_fit", -10485680, INT32_MAX},
};

class ThrustControls : public LoadedVandorModule {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        header_ = &header("Thrust_Controls");
        host().show(header_, nullptr);  // the gauge callback stores the header
    }
    std::vector<panelhost::KeyEvent> press(int row, std::int32_t y) {
        gauge::PixelPoint point{10, y};
        EXPECT_EQ(header_->mouse[row].function(&point, 0x20800000), 0);
        return host().take_events();
    }
    gauge::GaugeHeader* header_ = nullptr;
};

class ThrustLevers : public ThrustControls, public testing::WithParamInterface<std::tuple<Lever, Height>> {};

TEST_P(ThrustLevers, PositionFromThePointer) {
    const auto& [lever, height] = GetParam();
    const auto events = press(lever.row, height.y);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, lever.event);
    EXPECT_EQ(events[0].value, height.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrustLevers, testing::Combine(testing::ValuesIn(kLevers), testing::ValuesIn(kHeights)),
                         [](const testing::TestParamInfo<std::tuple<Lever, Height>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A header whose row 1 is 40 high: every lever divides by 40.
TEST_F(ThrustControls, RowOneHeightIsEveryLeversDivisor) {
    gauge::MouseRect rows[12];
    std::copy(header_->mouse, header_->mouse + 12, rows);
    rows[1].box.h = 40;
    gauge::GaugeHeader other = *header_;
    other.mouse = rows;
    header_->callback(&other, gauge::kServiceUpdate, 0);
    for (const Lever& l : kLevers) {
        const auto events = press(l.row, 20);
        ASSERT_EQ(events.size(), 1u) << l.name;
        EXPECT_EQ(events[0].value, 8192) << l.name;
    }
    rows[1].box.h = 0;  // a column of no height measures nothing
    EXPECT_TRUE(press(2, 0).empty());
    header_->callback(header_, gauge::kServiceUpdate, 0);
    EXPECT_EQ(press(2, 40).at(0).value, 8192);
}

} // namespace
