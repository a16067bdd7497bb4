// "Clock" through the host: the two readouts' text, in the buffer that the
// host gives each string (its character count and the terminator), and the
// dashes shown for a value too wide for it.
#include <cmath>
#include <limits>
#include <string>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

// Each case writes a table row's numbers into the host's variables, runs one update with the gauge
// shown, then compares the element's text and value exactly. The enumerators index the instance's
// element states, so their order must match the gauge's draw order. Variables have to be set
// before at() is called, because at() runs the update that reads them.
enum Element { kFace, kReadout, kTime };

struct Readout {
    const char* name;
    double value;  // variable 336
    const char* text;
};

// Six characters is the limit after rounding: 999.995 becomes 1000.00 and -99.995 becomes -100.00,
// seven characters each, so both show dashes.
const Readout kReadouts[] = {
    {"zero", 0, "  0.00"},
    {"volts", 13.8, " 13.80"},
    {"negative", -1.5, " -1.50"},
    {"rounded_up", 0.005, "  0.01"},  // 0.005000000000000000104 as a double
    {"widest_positive", 999.994, "999.99"},
    {"rounds_to_1000", 999.995, "------"},
    {"widest_negative", -99.994, "-99.99"},
    {"rounds_to_minus_100", -99.995, "------"},
    {"huge", 1e300, "------"},
    {"infinite", std::numeric_limits<double>::infinity(), "   inf"},
};

struct Time {
    const char* name;
    double h, m, s;  // variables 3, 4, 5
    const char* text;
};

// Eight characters is the limit: hour 99.5 rounds to 100 and makes nine, while "-1:00:00" just
// fits. Halves go to the even neighbour, so 2.5 gives 02 but 7.5 gives 08.
const Time kTimes[] = {
    {"midnight", 0, 0, 0, "00:00:00"},
    {"last_second", 23, 59, 59, "23:59:59"},
    {"zero_padded", 9, 5, 7, "09:05:07"},
    {"fraction_rounded", 9, 5, 7.6, "09:05:08"},
    {"halves_to_even", 2.5, 7.5, 8.5, "02:08:08"},
    {"no_12_hour_form", 13, 0, 0, "13:00:00"},
    {"negative_hour_fits", -1, 0, 0, "-1:00:00"},
    {"three_digit_hour", 100, 0, 0, "--------"},
    {"rounds_to_three_digits", 99.5, 0, 0, "--------"},
};

class Clock : public LoadedVandorModule {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Clock"), nullptr);
    }
    const panelhost::ElementState& at(Element e) {
        host().update_all();
        // A fault fails the test without ending it, so the state is still returned and compared.
        EXPECT_TRUE(host().take_faults().empty());
        return instance_->state.at(e);
    }
    panelhost::Instance* instance_ = nullptr;
};

class ClockReadout : public Clock, public testing::WithParamInterface<Readout> {};

TEST_P(ClockReadout, SixCharactersTwoDecimals) {
    const Readout& r = GetParam();
    host().variables().set_number(336, r.value);
    const auto& s = at(kReadout);
    EXPECT_EQ(s.text, r.text);
    // The value stays unrounded: 0.005 is expected here although the text reads 0.01.
    EXPECT_EQ(s.value, r.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockReadout, testing::ValuesIn(kReadouts),
                         [](const testing::TestParamInfo<Readout>& info) { return info.param.name; });

class ClockTime : public Clock, public testing::WithParamInterface<Time> {};

TEST_P(ClockTime, HoursMinutesSeconds) {
    const Time& t = GetParam();
    host().variables().set_number(3, t.h);
    host().variables().set_number(4, t.m);
    host().variables().set_number(5, t.s);
    const auto& s = at(kTime);
    EXPECT_EQ(s.text, t.text);
    // The value is the plain sum of the three fields, 23 + 59 + 59 = 141 for last_second, even
    // when the text is dashes.
    EXPECT_EQ(s.value, t.h + t.m + t.s);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockTime, testing::ValuesIn(kTimes),
                         [](const testing::TestParamInfo<Time>& info) { return info.param.name; });

} // namespace
