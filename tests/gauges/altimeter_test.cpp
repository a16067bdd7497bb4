// "Altimeter" through the host: the pressure window's callback holds variable
// 76 within the element's own y minimum and maximum.
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

constexpr int kWindow = 1;  // draw-order index of the pressure window

struct Setting {
    const char* name;
    double minimum, maximum;  // the element's y range while the case runs
    double inches;            // variable 76
    double shown;             // y value after the callback
};

const Setting kSettings[] = {
    {"below_the_first_label", 28.1, 31.5, 27.9, 28.1},
    {"above_the_last_label", 28.1, 31.5, 32.0, 31.5},
    {"inside_passes", 28.1, 31.5, 29.92, 29.92},
    {"first_label_passes", 28.1, 31.5, 28.1, 28.1},
    {"last_label_passes", 28.1, 31.5, 31.5, 31.5},
    {"far_below", 28.1, 31.5, -1e9, 28.1},
    // The limits are the element's, not constants of the callback.
    {"raised_minimum", 29.0, 31.5, 28.5, 29.0},
    {"lowered_maximum", 28.1, 30.0, 30.5, 30.0},
};

class Altimeter : public LoadedVandorModule, public testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Altimeter"), nullptr);
        auto* root = static_cast<gauge::StaticElement*>(header("Altimeter").elements[0]);
        window_ = reinterpret_cast<gauge::MovingElement*>(root->head.children[0]);
        saved_ = window_->y;
    }
    void TearDown() override {
        window_->y = saved_;  // the records are the module's, shared by every test
        LoadedVandorModule::TearDown();
    }
    panelhost::Instance* instance_ = nullptr;
    gauge::MovingElement* window_ = nullptr;
    gauge::MovingAxis saved_{};
};

TEST_P(Altimeter, WindowStaysWithinTheElementsRange) {
    const Setting& s = GetParam();
    ASSERT_EQ(window_->head.kind, gauge::kMovingImage);
    window_->y.minimum = s.minimum;
    window_->y.maximum = s.maximum;
    host().variables().set_number(76, s.inches);
    host().update_all();
    EXPECT_EQ(instance_->state.at(kWindow).y, s.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Altimeter, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Setting>& info) { return info.param.name; });

} // namespace
