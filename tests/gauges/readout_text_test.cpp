// The readouts' own formatter against the C library's printf: the same text
// for every format the gauges use, over named edge values and a sweep of
// values that stress the rounding (halves, neighbours of halves, random bit
// patterns), with the dashes shown whenever the C library's text is too long.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gauges/clock/readout_text.h"

namespace {

struct Format {
    const char* name;
    const char* text;
    int arguments;      // doubles it reads
    unsigned room;      // the element's character count
    bool library;       // handed to the C library whole, NaN signs included
    bool time_of_day = false;  // written by write_time_of_day (the format is its own)
};

// The gauges' formats in their elements, and wider rooms and precisions so that
// the text itself, not only the dashes, is compared for every value.
const Format kFormats[] = {
    {"volts", "%6.2f", 1, 6, false},
    {"counter", "%8.2f", 1, 8, false},
    {"lower_line", "  %6.2f", 1, 8, false},
    {"time_of_day", "%02.0f:%02.0f:%02.0f", 3, 8, false},
    {"twelve_hour", "%2.0f:%02.0f:%02.0f", 3, 8, false},
    {"wide_two_decimals", "%6.2f", 1, 40, false},
    {"wide_whole", "%02.0f|%3.0f 100%%", 2, 40, false},
    {"wide_one_and_three", "%07.1f %.3f", 2, 40, false},
    {"huge_room", "%02.0f %03.3f", 2, 800, false},
    {"left_to_the_library", "%-8.2f|%+.2f|%.6f|%e", 4, 60, true},
    {"time_of_day_writer", "%02.0f:%02.0f:%02.0f", 3, 8, false, true},
    {"time_of_day_writer_narrow", "%02.0f:%02.0f:%02.0f", 3, 7, false, true},
    {"time_of_day_writer_wide", "%02.0f:%02.0f:%02.0f", 3, 40, false, true},
};

std::string library_text(const Format& format, const double* v, unsigned room) {
    std::vector<char> text(room + 1);
    int length = 0;
    switch (format.arguments) {
    case 1: length = std::snprintf(text.data(), room + 1, format.text, v[0]); break;
    case 2: length = std::snprintf(text.data(), room + 1, format.text, v[0], v[1]); break;
    case 3: length = std::snprintf(text.data(), room + 1, format.text, v[0], v[1], v[2]); break;
    case 4: length = std::snprintf(text.data(), room + 1, format.text, v[0], v[1], v[2], v[3]); break;
    }
    if (length < 0 || static_cast<unsigned>(length) > room) return std::string(room, '-');
    return text.data();
}

std::string readout_text(const Format& format, const double* v, unsigned room) {
    // The host's buffer: the character count and the terminator; guard bytes
    // after it must stay as they were.
    std::vector<char> buffer(room + 1 + 16, '#');
    gauge::StringElement element{};
    element.text = buffer.data();
    element.char_count = static_cast<std::uint16_t>(room);
    switch (format.time_of_day ? 0 : format.arguments) {
    case 0: vandor::write_time_of_day(&element, v[0], v[1], v[2]); break;
    case 1: vandor::write_readout_text(&element, format.text, v[0]); break;
    case 2: vandor::write_readout_text(&element, format.text, v[0], v[1]); break;
    case 3: vandor::write_readout_text(&element, format.text, v[0], v[1], v[2]); break;
    case 4: vandor::write_readout_text(&element, format.text, v[0], v[1], v[2], v[3]); break;
    }
    for (std::size_t i = room + 1; i < buffer.size(); ++i)
        if (buffer[i] != '#') return "<written past the buffer>";
    return std::string(buffer.data(), strnlen(buffer.data(), room + 1));
}

// The C library writes a NaN with its sign bit set as "-nan"; the readouts
// write every NaN as "nan", as the Windows build always did.
std::string expected_text(const Format& format, const double* v, unsigned room) {
    if (format.library) return library_text(format, v, room);
    double unsigned_nans[4];
    for (int a = 0; a < 4; ++a) unsigned_nans[a] = std::isnan(v[a]) ? std::fabs(v[a]) : v[a];
    return library_text(format, unsigned_nans, room);
}

struct Value {
    const char* name;
    double value;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const Value kValues[] = {
    {"zero", 0.0},
    {"negative_zero", -0.0},
    {"one_eighth_half_to_even", 0.125},
    {"three_eighths_half_to_even", 0.375},
    {"negative_half_to_even", -0.625},
    {"whole_halves", 2.5},
    {"below_a_half_in_binary", 2.675},
    {"above_a_half_in_binary", 1.015},
    {"largest_below_one_half", 0.49999999999999994},
    {"negative_rounds_to_zero", -0.001},
    {"smallest_subnormal", 5e-324},
    {"smallest_normal", 2.2250738585072014e-308},
    {"volts", 13.8},
    {"widest_volts", 999.994},
    {"volts_round_to_1000", 999.995},
    {"counter_too_wide", 99999.995},
    {"largest_exact_halves", 4503599627370495.5},
    {"below_two_to_53", 9007199254740991.0},
    {"two_to_53", 9007199254740992.0},
    {"above_two_to_53", 1e17},
    {"largest", std::numeric_limits<double>::max()},
    {"negative_huge", -1e300},
    {"infinity", kInf},
    {"negative_infinity", -kInf},
    {"nan", kNaN},
    {"negative_nan", -kNaN},
};

TEST(ReadoutText, NamedValuesInEveryFormat) {
    for (const Format& format : kFormats) {
        for (const Value& value : kValues) {
            double v[4];
            for (double& each : v) each = value.value;
            EXPECT_EQ(readout_text(format, v, format.room), expected_text(format, v, format.room))
                << "format " << format.name << " (\"" << format.text << "\"), value " << value.name;
        }
    }
}

// Halves of every precision (k/16 and k/2000 steps), their neighbours one
// unit in the last place away, decimals of up to four places and random bit
// patterns of every exponent.
std::vector<double> sweep() {
    std::vector<double> values;
    for (int k = -2000; k <= 2000; ++k) {
        for (double v : {k / 16.0, k / 2000.0 + 0.0005, k * 1.001, k * 25.0 + 0.005}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, kInf));
            values.push_back(std::nextafter(v, -kInf));
        }
    }
    std::mt19937_64 random(20261220);
    std::uniform_int_distribution<int> digits(0, 9999999);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(digits(random) / 10000.0 - 500.0);
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)));
    }
    return values;
}

TEST(ReadoutText, SweepAgreesWithTheCLibrary) {
    const std::vector<double> values = sweep();
    int mismatches = 0;
    for (const Format& format : kFormats) {
        for (std::size_t i = 0; i < values.size() && mismatches < 10; ++i) {
            double v[4];
            for (int a = 0; a < 4; ++a) v[a] = values[(i + static_cast<std::size_t>(a) * 7919) % values.size()];
            const std::string ours = readout_text(format, v, format.room);
            const std::string library = expected_text(format, v, format.room);
            if (ours != library) {
                ++mismatches;
                ADD_FAILURE() << "format " << format.name << ", first value " << std::hexfloat << v[0] << ": \""
                              << ours << "\" against the C library's \"" << library << "\"";
            }
        }
    }
}

// The time of day's own path: every field on every half and its neighbours
// from below 0 to above 100, where the fields leave it for the format's.
TEST(ReadoutText, TimeOfDayFieldsAgreeWithTheCLibrary) {
    const Format& format = kFormats[std::size(kFormats) - 3];
    ASSERT_TRUE(format.time_of_day);
    std::vector<double> fields;
    for (int k = -8; k <= 1616; ++k) {
        const double v = k / 16.0;
        fields.insert(fields.end(), {v, std::nextafter(v, kInf), std::nextafter(v, -kInf)});
    }
    int mismatches = 0;
    for (std::size_t i = 0; i < fields.size() && mismatches < 10; ++i) {
        for (int place = 0; place < 3; ++place) {
            double v[4] = {23.0, 59.5, 0.5, 0.0};  // expected_text reads four
            v[place] = fields[i];
            const std::string ours = readout_text(format, v, format.room);
            const std::string library = expected_text(format, v, format.room);
            if (ours != library) {
                ++mismatches;
                ADD_FAILURE() << "field " << place << " = " << std::hexfloat << fields[i] << ": \"" << ours
                              << "\" against the C library's \"" << library << "\"";
            }
        }
    }
}

TEST(ReadoutText, NoBufferNoRoomWritesNothing) {
    char buffer[4] = "abc";
    gauge::StringElement element{};
    vandor::write_readout_text(&element, "%6.2f", 1.0);  // no text buffer: nothing to do
    element.text = buffer;
    element.char_count = 0;
    vandor::write_readout_text(&element, "%6.2f", 1.0);
    EXPECT_STREQ(buffer, "abc");
}

} // namespace
