// "Fuel Selector" through the host: the handle's picture from the selector
// position, which the host delivers as a 32-bit integer.
#include <cstdint>
#include <limits>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

constexpr int kHandle = 1;  // draw-order index of the handle icon

struct Position {
    const char* name;
    std::int32_t selector;  // variable 307
    double picture;         // the callback's result
};

const Position kPositions[] = {
    {"both", 1, 0},
    {"left", 2, 1},
    {"right", 3, 2},
    {"zero_shows_both", 0, 0},
    {"negative_shows_both", -5, 0},
    {"lowest_integer_shows_both", std::numeric_limits<std::int32_t>::min(), 0},
    {"highest_integer_no_overflow", std::numeric_limits<std::int32_t>::max(), 2147483646.0},
};

class FuelSelector : public LoadedVandorModule, public testing::WithParamInterface<Position> {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Fuel Selector"), nullptr);
    }
    panelhost::Instance* instance_ = nullptr;
};

TEST_P(FuelSelector, HandlePictureFromTheIntegerPosition) {
    const Position& p = GetParam();
    host().variables().set_integer(307, p.selector);
    host().update_all();
    EXPECT_EQ(instance_->state.at(kHandle).value, p.picture);
}

INSTANTIATE_TEST_SUITE_P(Cases, FuelSelector, testing::ValuesIn(kPositions),
                         [](const testing::TestParamInfo<Position>& info) { return info.param.name; });

} // namespace
