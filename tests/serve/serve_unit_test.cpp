// The live panel's parts that need no browser: the key-event effects, the
// crash guard and the push channel.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>

#include "host/serve/broadcast.h"
#include "host/serve/effects.h"
#include "host/serve/guard.h"

namespace panelhost {
namespace {

// A table case's name as a test name.
template <class Info>
std::string case_name(const Info& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

struct EffectCase {
    const char* name;
    std::uint32_t event;
    std::int32_t event_value;
    HostValues before;
    std::int32_t variable;
    double after;
};

const EffectCase kEffects[] = {
    {"heading bug steps up", 65879, 0, {{855, 90}}, 855, 91},
    {"heading bug wraps past 360", 65879, 0, {{855, 359.5}}, 855, 0.5},
    {"heading bug wraps below 0", 65880, 0, {{855, 0}}, 855, 359},
    {"course knob turns the course", 65663, 0, {{854, 10}, {45, 10}}, 854, 11},
    {"course knob turns the knob too", 65662, 0, {{854, 10}, {45, 10}}, 45, 9},
    {"altimeter window steps a hundredth", 65883, 0, {{76, 29.92}}, 76, 29.93},
    {"altimeter window held at its last label", 65883, 0, {{76, 31.5}}, 76, 31.5},
    {"altimeter knob in millibars with it", 65884, 0, {{75, 1013.25}}, 75, 1013.25 - 0.338638866667},
    {"flaps handle steps a third", 65758, 0, {{328, 0}}, 328, 5461},
    {"flaps handle held at full", 65758, 0, {{328, 16383}}, 328, 16383},
    {"gear handle down at once", 66080, 0, {}, 331, 16383},
    {"gear legs not yet moved", 66080, 0, {}, 332, 0},
    {"throttle from the event's value", 65697, 8192, {}, 128, 8192},
    {"throttle held at the top", 65697, 99999, {}, 128, 16384},
    {"elevator trim from event units", 65706, 3200, {}, 783, 3200 / 46933.83778814138},
    {"fuel selector to LEFT", 65957, 0, {{307, 1}}, 307, 2},
    {"clock minutes wrap", 65660, 0, {{4, 59}}, 4, 0},
    {"decision height 10 ft", 66321, 0, {{615, 0}}, 615, 10 / 3.28084},
};

class Effects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(Effects, ActOnTheirVariable) {
    const EffectCase& c = GetParam();
    HostValues values = c.before;
    EffectEngine engine;
    ASSERT_TRUE(engine.apply(c.event, c.event_value, values));
    EXPECT_NEAR(values[c.variable], c.after, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Effects, ::testing::ValuesIn(kEffects), case_name<::testing::TestParamInfo<EffectCase>>);

TEST(Effects, GearLegsTravelOverSecondsAfterTheHandle) {
    HostValues values;
    EffectEngine engine;
    engine.apply(66080, 0, values);  // gear down
    EXPECT_EQ(values[331], 16383);
    engine.advance(2, values);  // the nose leg takes 4 s for the whole way
    EXPECT_NEAR(values[332], 16383 / 2.0, 1e-6);
    EXPECT_TRUE(engine.moving());
    engine.advance(3.1, values);
    EXPECT_EQ(values[332], 16383);
    EXPECT_EQ(values[333], 16383);
    EXPECT_EQ(values[334], 16383);
    EXPECT_FALSE(engine.moving());
}

TEST(Effects, AStepGoesOnFromWhereThePartIsGoing) {
    HostValues values{{329, 0}};
    EffectEngine engine;
    engine.apply(65758, 0, values);
    engine.apply(65758, 0, values);  // two notches before the flaps have moved
    engine.advance(60, values);
    EXPECT_NEAR(values[329], 2 * 16383 / 3.0, 1);
}

TEST(Effects, ToggleAndUnknownEvents) {
    const KeyEffect table[] = {{1, "light", 7, EffectKind::toggle, 1, 0, 1, false, 0}};
    EffectEngine engine(table);
    HostValues values;
    engine.apply(1, 0, values);
    EXPECT_EQ(values[7], 1);
    engine.apply(1, 0, values);
    EXPECT_EQ(values[7], 0);
    EXPECT_FALSE(engine.apply(2, 0, values));
    EXPECT_EQ(key_event_name(1, table), "light");
    EXPECT_EQ(key_event_name(2, table), "");
}

TEST(Effects, EveryEventTheTableNamesHasOneName) {
    for (const KeyEffect& a : key_effects())
        for (const KeyEffect& b : key_effects()) {
            if (a.event == b.event) {
                EXPECT_EQ(a.name, b.name) << a.event;
            }
        }
}

TEST(Guard, ACrashInsideIsReportedAndTheCallerGoesOn) {
    std::string what;
    EXPECT_FALSE(run_guarded([] { std::raise(SIGSEGV); }, what));
    EXPECT_NE(what.find("crashed"), std::string::npos) << what;
    int calls = 0;
    EXPECT_TRUE(run_guarded([&] { ++calls; }, what));
    EXPECT_EQ(calls, 1);
}

TEST(Broadcast, APageGetsEveryMessageAndOnlyTheNewestFrame) {
    Broadcast channel;
    const auto page = channel.join({"{\"type\":\"state\"}"});
    ASSERT_TRUE(page);
    channel.frame(1, "{\"f\":1}");
    channel.frame(1, "{\"f\":2}");
    channel.message("{\"m\":1}");
    const auto chunk = channel.wait(*page, std::chrono::milliseconds(100));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(*chunk, "data: {\"type\":\"state\"}\n\ndata: {\"m\":1}\n\ndata: {\"f\":2}\n\n");
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(10)), ": idle\n\n");
    channel.close();
    EXPECT_FALSE(channel.wait(*page, std::chrono::milliseconds(10)));
}

TEST(Broadcast, PagesAreBounded) {
    Broadcast channel;
    for (std::size_t i = 0; i < Broadcast::kMaxClients; ++i) EXPECT_TRUE(channel.join({}));
    EXPECT_FALSE(channel.join({}));
}

} // namespace
} // namespace panelhost
