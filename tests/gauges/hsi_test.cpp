// "HSI" through the host: the NAV and HDG flags from the signal (851), the
// flag switches delivered as integers (279, 282, 285), the strength (755) and
// the switch of the last two conditions (848).
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kBezel, kCard, kBug, kPointer, kToFrom, kBar, kNavFlag, kHdgFlag };

constexpr double kInView = 1.0;
constexpr double kOutOfView = -1.0;

struct Flags {
    const char* name;
    double signal;                  // variable 851
    std::int32_t flags_on;          // variable 279, an integer
    double checks_off;              // variable 848
    std::int32_t nav_fault;         // variable 285, an integer
    double strength;                // variable 755
    std::int32_t hdg_fault;         // variable 282, an integer
    double nav, hdg;                // the flags' icon values
};

const Flags kFlags[] = {
    {"signal_above_half", 0.6, 0, 1, 0, 0, 0, kOutOfView, kOutOfView},
    {"signal_at_half", 0.5, 0, 1, 0, 0, 0, kInView, kOutOfView},
    {"flags_on_whatever_the_signal", 0.6, 1, 1, 0, 0, 0, kInView, kInView},
    {"checks_off_ignore_fault_and_strength", 0.6, 0, 1, 1, 0, 0, kOutOfView, kOutOfView},
    {"checks_off_by_a_tiny_value", 0.6, 0, 1e-300, 1, 0, 0, kOutOfView, kOutOfView},
    {"checks_on_weak_station", 0.6, 0, 0, 0, 9.9, 0, kInView, kOutOfView},
    {"checks_on_strength_10_falls_back_to_signal", 0.6, 0, 0, 0, 10, 0, kOutOfView, kOutOfView},
    {"checks_on_strength_10_low_signal", 0.5, 0, 0, 0, 10, 0, kInView, kOutOfView},
    {"checks_on_nav_fault", 0.6, 0, 0, 1, 10, 0, kInView, kOutOfView},
    {"checks_on_flags_on", 0.6, -1, 0, 0, 10, 0, kInView, kInView},
    {"hdg_fault_alone", 0.6, 0, 1, 0, 0, 1, kOutOfView, kInView},
    {"hdg_fault_negative", 0.6, 0, 1, 0, 0, -5, kOutOfView, kInView},
};

class HsiFlags : public LoadedVandorModule, public testing::WithParamInterface<Flags> {};

TEST_P(HsiFlags, FromSignalAndSwitches) {
    const Flags& f = GetParam();
    panelhost::Instance& hsi = host().show(&header("HSI"), nullptr);
    auto& vars = host().variables();
    vars.set_number(851, f.signal);
    vars.set_integer(279, f.flags_on);
    vars.set_number(848, f.checks_off);
    vars.set_integer(285, f.nav_fault);
    vars.set_number(755, f.strength);
    vars.set_integer(282, f.hdg_fault);
    host().update_all();
    EXPECT_EQ(hsi.state.at(kNavFlag).value, f.nav);
    EXPECT_EQ(hsi.state.at(kNavFlag).drawn, f.nav == kInView);
    EXPECT_EQ(hsi.state.at(kHdgFlag).value, f.hdg);
    EXPECT_EQ(hsi.state.at(kHdgFlag).drawn, f.hdg == kInView);
}

INSTANTIATE_TEST_SUITE_P(Cases, HsiFlags, testing::ValuesIn(kFlags),
                         [](const testing::TestParamInfo<Flags>& info) { return info.param.name; });

// The switches count by the first four bytes of the value: a double 1.0 there
// (its low 32 bits are 0) puts neither flag in view.
class HsiSwitches : public LoadedVandorModule {};

TEST_F(HsiSwitches, ReadAsIntegers) {
    panelhost::Instance& hsi = host().show(&header("HSI"), nullptr);
    auto& vars = host().variables();
    vars.set_number(851, 0.6);
    vars.set_number(848, 1);
    vars.set_number(279, 1.0);
    vars.set_number(282, 1.0);
    host().update_all();
    EXPECT_EQ(hsi.state.at(kNavFlag).value, kOutOfView);
    EXPECT_EQ(hsi.state.at(kHdgFlag).value, kOutOfView);
}

} // namespace
