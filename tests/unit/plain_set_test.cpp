// A plain `set NAME VALUE` line is run by a short way of its own; any line
// that is not plain goes the general way. Each case runs a line as written
// and again with a comment after it, which always takes the general way: the
// store and the message must come out the same.
#include <cstring>
#include <sstream>
#include <string>

#include "host/script/script.h"
#include "tests/unit/module_test_support.h"

namespace {

struct SetCase {
    const char* name;
    const char* line;
    int id;  // the variable the line sets, or reads back
};

const SetCase kCases[] = {
    {"plain", "set airspeed 120.5", 61},
    {"blanks_tabs_and_a_carriage_return", " \tset\t airspeed  -7.25 \r", 61},
    {"friendly_alias_in_feet", "set radio_height_ft 1500", 614},
    {"integer_variable_whole", "set fuel_selector 2", 307},
    {"integer_variable_not_whole", "set fuel_selector 2.5", 307},
    {"an_id_not_a_name", "set 61 99", 61},
    {"signed_id", "set +61 98", 61},
    {"exponent_not_a_short_decimal", "set airspeed 1e2", 61},
    {"sixteen_digits", "set airspeed 1234567890123456", 61},
    {"not_a_number", "set airspeed fast", 61},
    {"two_points", "set airspeed 1.2.3", 61},
    {"lone_sign", "set airspeed -", 61},
    {"unknown_name", "set airspeeed 100", 61},
    {"quoted_name", "set \"airspeed\" 101", 61},
    {"quote_inside_a_word", "set air\"speed 102", 61},
    {"no_value", "set airspeed", 61},
    {"one_word_too_many", "set airspeed 100 5", 61},
    {"command_glued_to_name", "setairspeed 100", 61},
    {"another_command", "seti fuel_selector 3", 307},
    {"capital_command", "Set airspeed 100", 61},
    {"letter_after_the_number", "set airspeed 120.5x", 61},
    {"quote_after_the_number", "set airspeed 120.5\"", 61},
    {"point_alone", "set airspeed .", 61},
    {"point_first", "set airspeed .5", 61},
    {"point_last", "set airspeed 7.", 61},
    {"two_signs", "set airspeed --5", 61},
    {"seventeen_digits_with_zeros", "set airspeed 00000000000000123", 61},
    {"command_alone", "set", 61},
    {"command_and_a_blank", "set ", 61},
    {"command_cut_short", "se", 61},
};

class PlainSet : public testsupport::LoadedVandorModule {
protected:
    struct Outcome {
        double value;
        bool is_integer;
        std::string message;
    };
    // What the script printed and wrote to its errors when `line` ran after
    // `set airspeed 50` and `set fuel_selector 1`, so that a line that sets
    // nothing leaves a value of its own to compare.
    std::string run(const std::string& line) {
        std::istringstream in("set airspeed 50\nset fuel_selector 1\n" + line + "\n");
        std::ostringstream out, err;
        panelhost::ScriptRunner runner(host(), out);
        runner.run(in, "t", err);
        return err.str() + out.str();
    }
    // The message and variable `id` after the line.
    Outcome outcome(const std::string& line, int id) {
        Outcome o{};
        o.message = run(line);
        o.value = host().variables().value(id, &o.is_integer);
        return o;
    }
};

TEST_F(PlainSet, SameEffectAndMessageAsTheGeneralWay) {
    for (const SetCase& c : kCases) {
        const Outcome short_way = outcome(c.line, c.id);
        const Outcome general = outcome(std::string(c.line) + " # a comment", c.id);
        EXPECT_EQ(std::memcmp(&short_way.value, &general.value, sizeof(double)), 0)
            << c.name << ": " << short_way.value << " against " << general.value;
        EXPECT_EQ(short_way.is_integer, general.is_integer) << c.name;
        EXPECT_EQ(short_way.message, general.message) << c.name;
    }
}

// The values the plain lines above stored, as the language defines them.
TEST_F(PlainSet, PlainLinesStoreTheirValues) {
    const struct {
        const char* line;
        int id;
        double value;
    } stored[] = {
        {"set airspeed 120.5", 61, 120.5},
        {" \tset\t airspeed  -7.25 \r", 61, -7.25},
        {"set radio_height_ft 1500", 614, 1500 / 3.28084},  // the gauges' feet to the metre
        {"set fuel_selector 2", 307, 2},
    };
    for (const auto& s : stored) {
        EXPECT_EQ(run(s.line), "") << s.line;
        EXPECT_DOUBLE_EQ(host().variables().value(s.id), s.value) << s.line;
    }
}

} // namespace
