// "Airspeed" through the host: the needle points at the dial's marks, the
// ring and strip follow variable 62 alone, and the knob's halves send events.
#include <cmath>

#include "host/core/host_rules.h"
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

class Airspeed : public LoadedVandorModule {
protected:
    // Returns the instance's own state, not a copy: the next call changes what an earlier
    // reference shows, so read the values before updating again.
    const std::vector<panelhost::ElementState>& update_with(double v61, double v62) {
        host().variables().set_number(61, v61);
        host().variables().set_number(62, v62);
        host().update_all();
        return instance_->state;
    }
    void SetUp() override {
        // host() and header() come from the base class, so its set-up runs before they are used.
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Airspeed"), nullptr);
    }
    panelhost::Instance* instance_ = nullptr;
};

TEST_F(Airspeed, DrawsFiveElementsInChainOrder) {
    const auto& s = update_with(0, 0);
    ASSERT_EQ(s.size(), 5u);
    // The other tests index the state by this order: 1 is the ring, 2 the strip, 3 the needle.
    const gauge::ElementKind kinds[] = {gauge::kStaticImage, gauge::kSprite, gauge::kMovingImage, gauge::kNeedle,
                                        gauge::kStaticImage};
    const int bitmaps[] = {1020, 1050, 1060, 1030, 1040};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s[i].kind, kinds[i]) << i;
        EXPECT_EQ(s[i].bitmap, bitmaps[i]) << i;
    }
    EXPECT_EQ(s.back().flags, 0x3u);  // the bezel
}

// At each table value the needle points from its pivot (79, 79) at the mark.
TEST_F(Airspeed, NeedlePointsAtTheMarks) {
    struct Mark {
        double knots;
        gauge::PixelPoint point;
    };
    // Past the last mark the needle stays put: 201, 260 and 1e6 all expect the point of 200.
    const Mark marks[] = {{0, {79, 33}}, {40, {106, 33}}, {100, {94, 132}}, {140, {32, 109}},
                          {200, {43, 40}}, {201, {43, 40}}, {260, {43, 40}}, {1e6, {43, 40}}};
    for (const Mark& m : marks) {
        const auto& s = update_with(m.knots, 0);
        EXPECT_NEAR(s[3].rotation, panelhost::direction_degrees({79, 79}, m.point), 1e-9) << m.knots;
    }
}

TEST_F(Airspeed, NeedleTurnsClockwiseBetweenMarks) {
    double previous = update_with(0, 0)[3].rotation;
    double turned = 0;
    for (double knots = 2; knots <= 200; knots += 2) {
        const double now = update_with(knots, 0)[3].rotation;
        // Normalizing carries the step across the wrap from 360 to 0. A turn back of 4 degrees
        // would come out as 356 and fail the upper bound.
        const double step = panelhost::normalize_degrees(now - previous);
        EXPECT_GT(step, 0) << knots;
        EXPECT_LT(step, 10) << knots;
        turned += step;
        previous = now;
    }
    // The needle starts straight up, at 270, and ends at about 227.3; the difference of -42.7
    // normalizes to 317.3 degrees turned clockwise. The tolerance is wider than for a single mark
    // because the rounding of 100 steps adds up.
    EXPECT_NEAR(turned, panelhost::normalize_degrees(panelhost::direction_degrees({79, 79}, {43, 40}) - 270), 1e-6);
}

TEST_F(Airspeed, RingAndStripFollowVariable62Alone) {
    const auto& s = update_with(123, 45);
    EXPECT_DOUBLE_EQ(s[1].r, 45);
    EXPECT_DOUBLE_EQ(s[1].rotation, 270);  // 45 x 2.0, counter-clockwise
    EXPECT_DOUBLE_EQ(s[2].x, 45);
    EXPECT_DOUBLE_EQ(s[2].fx, 0.5);
    EXPECT_DOUBLE_EQ(s[2].fy, 0);
    // Variable 61 drops from 123 to 0 while 62 stays at 45, so the ring and strip must not move. s
    // and t name the same vector, which is why s was checked first.
    const auto& t = update_with(0, 45);
    EXPECT_DOUBLE_EQ(t[1].rotation, 270);
    EXPECT_DOUBLE_EQ(t[2].fx, 0.5);
}

TEST_F(Airspeed, KnobHalvesSendTheirEvents) {
    struct Click {
        gauge::PixelPoint p;
        std::uint32_t event;  // 0: nothing
    };
    // Opposite corners of each half: x 12 to 24 sends one event and 25 to 37 the other, both over
    // y 121 to 146. The neighbours 24 and 25 pin the dividing line, and 38 is just past the right
    // edge.
    const Click clicks[] = {{{12, 121}, 0x1015E}, {{24, 146}, 0x1015E}, {{25, 121}, 0x1015D},
                            {{37, 146}, 0x1015D}, {{38, 130}, 0},       {{79, 79}, 0}};
    for (const Click& c : clicks) {
        host().click(*instance_, c.p, gauge::kMouseLeftSingle);
        const std::vector<panelhost::KeyEvent> events = host().take_events();
        if (c.event == 0) {
            EXPECT_TRUE(events.empty()) << c.p.x << "," << c.p.y;
        } else {
            // Exactly one event per click also shows that none is left over from the click before;
            // the assertion stops the test before events[0] could be read from an empty list.
            ASSERT_EQ(events.size(), 1u) << c.p.x << "," << c.p.y;
            EXPECT_EQ(events[0].event, c.event);
            EXPECT_EQ(events[0].value, 0);
        }
    }
    // The dial's centre sends no event but still has help, while a point in the knob's left half
    // answers with a different id.
    EXPECT_EQ(host().help(*instance_, {79, 79}).help_id, 0xAB02);
    EXPECT_EQ(host().help(*instance_, {20, 130}).help_id, 0xAB69);
}

} // namespace
