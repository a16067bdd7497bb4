// "Turn Coordinator" through the host: the ball's parabola, the rate divided
// by 256 before the table, and the flag's threshold of 20.
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kFace, kBall, kLines, kFlag, kAircraft, kBezel };

struct Turn {
    const char* name;
    double ball, rate, flag;  // variables 69, 70, 753
    double dx, dy;            // ball offset in pixels
    double symbol;            // aircraft value after its callback
    double flag_value;        // flag icon value: 1 out of view, -1 in view
};

const Turn kTurns[] = {
    {"at_rest", 0, 0, 0, 0, 0, 0, 1},
    {"ball_right_15", 64, 1152, 20, 15, -0.75, 4.5, 1},
    {"ball_left_15", -64, -1152, 20.001, -15, -0.75, -4.5, -1},
    {"ball_right_30", 128, 2000, 21, 30, -3, 7.8125, -1},
    {"ball_left_30", -128, -256, -20, -30, -3, -1, 1},
    {"rate_fraction", 1, 1, 19.999, 0.234375, -0.00018310546875, 0.00390625, 1},
};

class TurnCoordinator : public LoadedVandorModule, public testing::WithParamInterface<Turn> {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Turn Coordinator"), nullptr);
    }
    const std::vector<panelhost::ElementState>& update_with(double v69, double v70, double v753) {
        host().variables().set_number(69, v69);
        host().variables().set_number(70, v70);
        host().variables().set_number(753, v753);
        host().update_all();
        return instance_->state;
    }
    panelhost::Instance* instance_ = nullptr;
};

TEST_P(TurnCoordinator, BallSymbolAndFlag) {
    const Turn& t = GetParam();
    const auto& s = update_with(t.ball, t.rate, t.flag);
    EXPECT_EQ(s.at(kBall).dx, t.dx);
    EXPECT_EQ(s.at(kBall).dy, t.dy);
    EXPECT_EQ(s.at(kAircraft).value, t.symbol);
    EXPECT_EQ(s.at(kFlag).value, t.flag_value);
    EXPECT_EQ(s.at(kFlag).drawn, t.flag_value > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnCoordinator, testing::ValuesIn(kTurns),
                         [](const testing::TestParamInfo<Turn>& info) { return info.param.name; });

class TurnBall : public TurnCoordinator {};

// y = -x * x / 300 for every ball position: the ball rides the tube's curve.
TEST_F(TurnBall, RidesTheParabola) {
    for (double v = -200; v <= 200; v += 12.5) {
        const auto& s = update_with(v, 0, 0);
        const double x = s.at(kBall).dx;
        EXPECT_DOUBLE_EQ(s.at(kBall).dy, -x * x / 300) << v;
    }
}

} // namespace
