// "Radio_Alt" and "Radio_Alt_Switch" through the host: the pointer and the DH
// index point at the dial's marks for heights in feet given as metres, and the
// shared power flag parks the pointer, darkens the lamp and flips the switch.
#include "host/core/host_rules.h"
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

constexpr double kFeetPerMetre = 3.28084;
constexpr gauge::PixelPoint kPivot{151, 156};

enum Element { kFace, kPointer, kDhIndex, kLamp, kBezel };

class RadioAlt : public LoadedVandorModule {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        altimeter_ = &host().show(&header("Radio_Alt"), nullptr);
        switch_ = &host().show(&header("Radio_Alt_Switch"), nullptr);
    }
    void update_with(double v614, double v615, double v616) {
        host().variables().set_number(614, v614);
        host().variables().set_number(615, v615);
        host().variables().set_number(616, v616);
        host().update_all();
    }
    const panelhost::ElementState& element(Element e) const { return altimeter_->state.at(e); }
    void click_switch() { host().click(*switch_, {10, 10}, gauge::kMouseLeftSingle); }

    panelhost::Instance* altimeter_ = nullptr;
    panelhost::Instance* switch_ = nullptr;
};

struct Mark {
    const char* name;
    double feet;
    gauge::PixelPoint point;  // under the mark on the face
};

const Mark kMarks[] = {
    {"off", 0, {151, 38}},        {"ft50", 50, {182, 42}},      {"ft100", 100, {210, 55}},
    {"ft200", 200, {250, 99}},    {"ft300", 300, {265, 158}},   {"ft400", 400, {243, 214}},
    {"ft500", 500, {194, 253}},   {"ft1000", 1000, {155, 261}}, {"ft1500", 1500, {117, 254}},
    {"ft2000", 2000, {82, 236}},  {"ft2500", 2500, {56, 208}},  {"ft99999", 99999, {48, 185}},
};

TEST_F(RadioAlt, BothNeedlesPointAtEveryMark) {
    for (const Mark& m : kMarks) {
        SCOPED_TRACE(m.name);
        const double metres = m.feet / kFeetPerMetre;
        update_with(metres, metres, 0);
        const double expected = panelhost::direction_degrees(kPivot, m.point);
        EXPECT_NEAR(element(kPointer).rotation, expected, 1e-9);
        EXPECT_NEAR(element(kDhIndex).rotation, expected, 1e-9);
    }
}

// Between 2,500 and 99,999 ft the pointer stays within the 13 degrees between
// the 25 mark and the last row, turning on clockwise.
TEST_F(RadioAlt, AboveTheScaleThePointerCreepsTowardTheLastRow) {
    const double at25 = panelhost::direction_degrees(kPivot, {56, 208});
    const double last = panelhost::direction_degrees(kPivot, {48, 185});
    double previous = at25;
    for (double feet : {2600.0, 5000.0, 20000.0, 60000.0, 99000.0}) {
        update_with(feet / kFeetPerMetre, 0, 0);
        const double r = element(kPointer).rotation;
        EXPECT_GT(r, previous) << feet;
        EXPECT_LT(r, last) << feet;
        previous = r;
    }
    EXPECT_NEAR(last - at25, 13, 0.5);
}

TEST_F(RadioAlt, PowerFlagParksPointerDarkensLampAndFlipsSwitch) {
    struct Row {
        const char* name;
        int clicks;  // clicks on the switch before the update
        bool powered;
    };
    const Row rows[] = {{"at_load", 0, true}, {"one_click", 1, false}, {"two_clicks", 1, true},
                        {"three_clicks", 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < row.clicks; ++i) click_switch();
        update_with(300 / kFeetPerMetre, 100 / kFeetPerMetre, 1);
        const double dh = panelhost::direction_degrees(kPivot, {210, 55});
        EXPECT_NEAR(element(kDhIndex).rotation, dh, 1e-9);  // whatever the power
        EXPECT_EQ(element(kPointer).value, row.powered ? 300 / kFeetPerMetre : 0.0);
        EXPECT_EQ(element(kLamp).drawn, row.powered);
        if (row.powered) {
            EXPECT_EQ(element(kLamp).image, 1);
        }
        EXPECT_EQ(switch_->state.at(1).drawn, row.powered);
    }
}

} // namespace
