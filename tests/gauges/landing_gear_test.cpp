// "Landing_Gear" through the host: the lights from the three legs, the lever
// from the handle, and the press-to-test counts of the two lights.
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kPanel, kUnsafe, kLocked, kLever };
constexpr gauge::PixelPoint kUnsafeLight{19, 51};
constexpr gauge::PixelPoint kLockedLight{19, 87};

class LandingGear : public LoadedVandorModule {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Landing_Gear"), nullptr);
        legs(0, 0, 0);
        // The test counts are module state: let any count left by an earlier
        // test run down.
        for (int i = 0; i < 18; ++i) host().update_all();
    }
    void legs(double a, double b, double c) {
        host().variables().set_number(332, a);
        host().variables().set_number(333, b);
        host().variables().set_number(334, c);
    }
    bool lit(Element e) const { return instance_->state.at(e).drawn; }
    void click(gauge::PixelPoint p) { host().click(*instance_, p, gauge::kMouseLeftSingle | gauge::kMouseRepeat); }
    panelhost::Instance* instance_ = nullptr;
};

struct Legs {
    const char* name;
    double a, b, c;  // variables 332, 333, 334
    bool unsafe, locked;
};

const Legs kLegs[] = {
    {"all_retracted", 0, 0, 0, false, false},
    {"one_in_transit", 8000, 0, 0, true, false},
    {"all_extended", 16383, 16383, 16383, false, true},
    {"one_short_of_locked", 16383, 16383, 16382, true, false},
    {"just_out_of_retracted", 0, 0.5, 0, true, false},
    {"below_retracted_is_settled", -5, 0, 0, false, false},
    {"beyond_extended_is_locked", 16390, 16383, 20000, false, true},
    {"mixed_ends_neither", 0, 16383, 16383, false, false},
};

class GearLights : public LandingGear, public testing::WithParamInterface<Legs> {};

TEST_P(GearLights, FromTheLegs) {
    const Legs& l = GetParam();
    legs(l.a, l.b, l.c);
    host().update_all();
    EXPECT_EQ(lit(kUnsafe), l.unsafe);
    EXPECT_EQ(lit(kLocked), l.locked);
}

INSTANTIATE_TEST_SUITE_P(Cases, GearLights, testing::ValuesIn(kLegs),
                         [](const testing::TestParamInfo<Legs>& info) { return info.param.name; });

TEST_F(LandingGear, LeverFollowsTheHandle) {
    struct Row { double handle; int image; };
    for (const Row r : {Row{0, 0}, Row{16382, 0}, Row{16383, 1}, Row{16383.5, 1}, Row{-1, 0}}) {
        host().variables().set_number(331, r.handle);
        host().update_all();
        EXPECT_EQ(instance_->state.at(kLever).image, r.image) << r.handle;
    }
}

// A test lights its light for 17 updates after the click, then the light
// shows the gear again; the other light's count is untouched.
TEST_F(LandingGear, PressToTestLightsForSeventeenUpdates) {
    struct Light { Element element, other; gauge::PixelPoint point; };
    for (const Light l : {Light{kLocked, kUnsafe, kLockedLight}, Light{kUnsafe, kLocked, kUnsafeLight}}) {
        click(l.point);
        for (int update = 1; update <= 17; ++update) {
            host().update_all();
            EXPECT_TRUE(lit(l.element)) << "update " << update;
            EXPECT_FALSE(lit(l.other)) << "update " << update;
        }
        host().update_all();
        EXPECT_FALSE(lit(l.element));
    }
}

TEST_F(LandingGear, ASecondClickRestartsTheCount) {
    click(kLockedLight);
    for (int i = 0; i < 10; ++i) host().update_all();
    click(kLockedLight);
    for (int i = 0; i < 17; ++i) host().update_all();
    EXPECT_TRUE(lit(kLocked));
    host().update_all();
    EXPECT_FALSE(lit(kLocked));
}

// While a test runs the light stays lit whatever the legs say; afterwards it
// follows them at once.
TEST_F(LandingGear, TestOverridesTheGearState) {
    legs(16383, 16383, 16383);  // locked: amber would be dark
    click(kUnsafeLight);
    host().update_all();
    EXPECT_TRUE(lit(kUnsafe));
    EXPECT_TRUE(lit(kLocked));
    for (int i = 0; i < 17; ++i) host().update_all();
    EXPECT_FALSE(lit(kUnsafe));
}

} // namespace
