// The callout manager of "Radio_Alt" in the test build of the module: which
// recording plays in which update of a flight.
#include <functional>

#include "tests/radio_alt/callout_bench.h"

namespace {

using namespace calloutbench;

// A flight: the smoothed descent rate settles first at the first height, then
// each update takes the next height; `before` runs ahead of a given update.
struct Flight {
    const char* name;
    double feet_per_minute;
    std::vector<double> feet;                      // radio altitude per update
    std::vector<Play> plays;                       // expected
    double dh_feet = 0;
    double var755 = 100;
    int power_off_from = -1, power_on_from = -1;   // updates at which the switch is clicked
    const char* parameters = "s1";
};

// Heights of a steady descent (or climb) from `from` ft, one update apart.
std::vector<double> steady(double from, double feet_per_minute, int updates) {
    std::vector<double> feet;
    for (int i = 0; i < updates; ++i) feet.push_back(from + feet_per_minute / 60 * kUpdateSeconds * i);
    return feet;
}

std::vector<double> join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Flight kFlights[] = {
    // 1,000 ft/min is 0.926 ft per update: 500 ft is passed in update 11.
    {.name = "steady_descent_plays_500ft_when_passing_it", .feet_per_minute = -1000,
     .feet = steady(510, -1000, 40), .plays = {{11, 80}}},
    {.name = "altitude_equal_to_threshold_counts", .feet_per_minute = -1000,
     .feet = {501, 500, 499}, .plays = {{1, 80}}},
    {.name = "two_thresholds_in_one_update_play_only_the_upper", .feet_per_minute = -1000,
     .feet = {510, 390, 380, 370}, .plays = {{1, 80}}},
    {.name = "climbing_through_plays_nothing", .feet_per_minute = 1000,
     .feet = {495, 505, 1005, 2505}, .plays = {}},
    {.name = "level_at_500ft_plays_nothing", .feet_per_minute = 0,
     .feet = {500.5, 500, 499.5}, .plays = {}},
    {.name = "descent_at_40fpm_through_100ft_is_too_slow", .feet_per_minute = -40,
     .feet = {100.5, 99.5}, .plays = {}},
    {.name = "descent_at_60fpm_through_100ft_is_fast_enough", .feet_per_minute = -60,
     .feet = {100.5, 99.5}, .plays = {{1, 120}}},
    {.name = "low_thresholds_need_only_10fpm", .feet_per_minute = -12,
     .feet = {10.5, 9.5}, .plays = {{1, 170}}},
    {.name = "every_table_height_on_a_long_descent", .feet_per_minute = -2000,
     .feet = {2600, 2400, 1100, 900, 510, 490, 410, 390, 310, 290, 210, 190, 110, 90, 60, 45, 35, 25, 15, 5},
     .plays = {{1, 60}, {3, 70}, {5, 80}, {7, 90}, {9, 100}, {11, 110}, {13, 120}, {15, 130}, {16, 140},
               {17, 150}, {18, 160}, {19, 170}}},
    {.name = "a_playing_callout_is_not_restarted", .feet_per_minute = -1000,
     .feet = {505, 495, 505, 495}, .plays = {{1, 80}}},
    {.name = "a_playing_callout_lets_the_next_entry_play", .feet_per_minute = -1000,
     .feet = {505, 495, 505, 395}, .plays = {{1, 80}, {3, 90}}},
    {.name = "a_finished_callout_plays_again", .feet_per_minute = -1000,
     .feet = join(join({505, 495}, std::vector<double>(17, 495)), {505, 495}), .plays = {{1, 80}, {20, 80}}},
    {.name = "dh_callout_wins_over_200ft", .feet_per_minute = -1000,
     .feet = {205, 195, 185}, .plays = {{1, 180}}, .dh_feet = 200},
    {.name = "dh_follows_the_index", .feet_per_minute = -1000,
     .feet = {255, 245, 235}, .plays = {{1, 180}}, .dh_feet = 250},
    {.name = "power_off_plays_nothing", .feet_per_minute = -1000,
     .feet = {505, 495, 405, 395}, .plays = {}, .power_off_from = 0},
    {.name = "variable_755_below_20_plays_nothing", .feet_per_minute = -1000,
     .feet = {505, 495}, .plays = {}, .var755 = 19.99},
    {.name = "variable_755_at_20_plays", .feet_per_minute = -1000,
     .feet = {505, 495}, .plays = {{1, 80}}, .var755 = 20},
    // While off, the previous altitude follows the aircraft: 500 ft is not
    // caught up on; 400 ft, crossed in the first update after power returns, plays.
    {.name = "after_power_returns_only_a_threshold_crossed_then_plays", .feet_per_minute = -1000,
     .feet = {505, 495, 485, 405, 395}, .plays = {{4, 90}}, .power_off_from = 1, .power_on_from = 4},
    {.name = "after_power_returns_without_a_crossing_nothing_plays", .feet_per_minute = -1000,
     .feet = {505, 495, 485, 475}, .plays = {}, .power_off_from = 1, .power_on_from = 3},
    {.name = "callouts_off_without_the_key", .feet_per_minute = -1000,
     .feet = {505, 495}, .plays = {}, .parameters = nullptr},
};

void PrintTo(const Flight& f, std::ostream* out) { *out << f.name; }

class Callouts : public testing::TestWithParam<Flight> {};

TEST_P(Callouts, PlayInTheirUpdate) {
    const Flight& f = GetParam();
    CalloutBench bench;
    ASSERT_TRUE(bench.loaded());
    bench.show("Radio_Alt", f.parameters);
    panelhost::Instance& power_switch = bench.show("Radio_Alt_Switch", nullptr);
    bench.set(755, f.var755);
    bench.set(615, metres(f.dh_feet));
    bench.settle(f.feet.front(), f.feet_per_minute);
    std::vector<Play> plays;
    for (int i = 0; i < static_cast<int>(f.feet.size()); ++i) {
        if (i == f.power_off_from || i == f.power_on_from)
            bench.host().click(power_switch, {5, 5}, gauge::kMouseLeftSingle);
        bench.set(614, metres(f.feet[i]));
        for (long sound : bench.update()) plays.push_back({i, sound});
    }
    EXPECT_EQ(plays, f.plays);
}

INSTANTIATE_TEST_SUITE_P(Flights, Callouts, testing::ValuesIn(kFlights),
                         [](const testing::TestParamInfo<Flight>& info) { return std::string(info.param.name); });

// After a step of variable 65 the smoothed speed has gone 65 % of the way in
// ten updates: a 100 ft/min step reaches 65 ft/min, enough for 500 ft (50)
// but not for 1,000 ft (100).
TEST(CalloutFilter, TenUpdatesGo65PercentOfAStep) {
    struct Case {
        const char* name;
        int updates;        // after the step
        double threshold_feet;
        bool plays;
    };
    const Case cases[] = {
        {"six_updates_reach_47_short_of_50", 5, 500, false},   // the crossing update is the sixth
        {"ten_updates_reach_65_enough_for_50", 9, 500, true},
        {"ten_updates_reach_65_short_of_100", 9, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalloutBench bench;
        ASSERT_TRUE(bench.loaded());
        bench.show("Radio_Alt", "s1");
        bench.set(755, 100);
        bench.settle(c.threshold_feet + 1, 0);
        bench.set(65, var65(-100));
        for (int i = 0; i < c.updates; ++i) EXPECT_TRUE(bench.update().empty());
        bench.set(614, metres(c.threshold_feet - 1));
        EXPECT_EQ(!bench.update().empty(), c.plays);
    }
}

// The key "s" with the value 1 turns the callouts on: at install the sound
// device is made only then.
TEST(CalloutParameter, OnlyKeySWithValue1TurnsCalloutsOn) {
    struct Case {
        const char* text;  // null: the host sets none
        bool on;
    };
    const Case cases[] = {
        {"s1", true},       {"s 1", true},       {"s  +1", true},    {"s01", true},     {"x s1 /s0", true},
        {"s=1", false},     {"s2", false},       {"s10", false},     {"s-1", false},    {"", false},
        {nullptr, false},   {"/s1", false},      {"#s1", false},     {"'s1", false},    {"gauges s1", false},
        {"S1", false},      {"s", false},        {"s1x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        CalloutBench bench;
        ASSERT_TRUE(bench.loaded());
        bench.show("Radio_Alt", c.text);
        bool created = false;
        for (const standin::SoundOp& op : standin::take_sound_ops()) created = created || op.op == "create";
        EXPECT_EQ(created, c.on);
    }
}

} // namespace
