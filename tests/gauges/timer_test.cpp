// "Timer" through the host: the upper line's time in 12- and 24-hour form and
// the lower line's text, each in eight characters, with dashes for a text too
// wide for them. The chronometer is module state: each case first brings the
// upper line to the time in 12-hour form through the buttons.
#include <cstring>
#include <string>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kFace, kReadout, kTime };
constexpr gauge::PixelPoint kMode{49, 84};
constexpr gauge::PixelPoint kStartStop{68, 75};

struct Time {
    const char* name;
    bool twelve_hour;
    double h, m, s;  // variables 3, 4, 5
    const char* text;
};

const Time kTimes[] = {
    {"twelve_midnight_stays_0", true, 0, 5, 9, " 0:05:09"},
    {"twelve_morning", true, 9, 5, 9, " 9:05:09"},
    {"twelve_noon_stays_12", true, 12, 0, 0, "12:00:00"},
    {"twelve_just_after_noon", true, 12.5, 0, 0, " 0:00:00"},  // 0.5, a half, to even
    {"twelve_afternoon", true, 13, 5, 9, " 1:05:09"},
    {"twelve_last_hour", true, 23, 59, 59, "11:59:59"},
    {"twelve_24_is_0", true, 24, 0, 0, " 0:00:00"},
    {"twelve_fraction_rounded", true, 13.6, 0, 0, " 2:00:00"},
    {"twelve_negative_hour", true, -5, 0, 0, "-5:00:00"},
    {"twelve_too_wide", true, -10, 0, 0, "--------"},
    {"twenty_four_afternoon", false, 13, 5, 9, "13:05:09"},
    {"twenty_four_zero_padded", false, 0, 5, 9, "00:05:09"},
    {"twenty_four_too_wide", false, 100, 0, 0, "--------"},
};

struct Readout {
    const char* name;
    double value;  // variable 336
    const char* text;
};

const Readout kReadouts[] = {
    {"volts", 13.8, "   13.80"},
    {"zero", 0, "    0.00"},
    {"negative", -1.5, "   -1.50"},
    {"widest_positive", 999.994, "  999.99"},
    {"rounds_to_1000", 999.995, "--------"},
    {"widest_negative", -99.994, "  -99.99"},
    {"minus_100", -100, "--------"},
};

class Timer : public LoadedVandorModule {
protected:
    void SetUp() override {
        LoadedVandorModule::SetUp();
        instance_ = &host().show(&header("Timer"), nullptr);
        // At hour 13 the text tells the two forms apart, 13:00:00 against 1:00:00, so the steps
        // below can find out what an earlier case left.
        host().variables().set_number(3, 13);
        update();
        // A text without a colon is taken as not being the time, and the mode button is pressed to
        // bring the time back.
        if (std::strchr(text(kTime), ':') == nullptr) click(kMode);
        update();
        if (std::strncmp(text(kTime), "13", 2) == 0) click(kStartStop);
        update();
        // A fatal failure here in SetUp keeps the test body from running on a wrong starting form.
        ASSERT_STREQ(text(kTime), " 1:00:00");
    }
    void update() {
        host().update_all();
        EXPECT_TRUE(host().take_faults().empty());
    }
    void click(gauge::PixelPoint p) { host().click(*instance_, p, gauge::kMouseLeftSingle); }
    const char* text(Element e) const { return instance_->state.at(e).text.c_str(); }
    panelhost::Instance* instance_ = nullptr;
};

class TimerTime : public Timer, public testing::WithParamInterface<Time> {};

TEST_P(TimerTime, UpperLine) {
    const Time& t = GetParam();
    // SetUp left the 12-hour form, so one press switches to 24 hours.
    if (!t.twelve_hour) click(kStartStop);
    host().variables().set_number(3, t.h);
    host().variables().set_number(4, t.m);
    host().variables().set_number(5, t.s);
    update();
    EXPECT_STREQ(text(kTime), t.text);
    // For 13:05:09 this is 13 + 5 + 9 = 27, although the 12-hour line shows 1 as its hour.
    EXPECT_EQ(instance_->state.at(kTime).value, t.h + t.m + t.s);  // the hour unreduced
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTime, testing::ValuesIn(kTimes),
                         [](const testing::TestParamInfo<Time>& info) { return info.param.name; });

class TimerReadout : public Timer, public testing::WithParamInterface<Readout> {};

TEST_P(TimerReadout, LowerLine) {
    const Readout& r = GetParam();
    host().variables().set_number(336, r.value);
    update();
    EXPECT_STREQ(text(kReadout), r.text);
    EXPECT_EQ(instance_->state.at(kReadout).value, r.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerReadout, testing::ValuesIn(kReadouts),
                         [](const testing::TestParamInfo<Readout>& info) { return info.param.name; });

} // namespace
