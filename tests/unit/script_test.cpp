// The script language's tokens and numbers.
#include <gtest/gtest.h>

#include "host/script/script.h"

namespace {

using panelhost::ScriptError;

TEST(Tokenize, BlanksQuotesAndComments) {
    using V = std::vector<std::string>;
    EXPECT_EQ(panelhost::tokenize("show Airspeed"), (V{"show", "Airspeed"}));
    // Tabs and the carriage return separate tokens as blanks do, while the quotes keep two words
    // as one token.
    EXPECT_EQ(panelhost::tokenize("  show\t\"Turn Coordinator\"  s1 \r"), (V{"show", "Turn Coordinator", "s1"}));
    EXPECT_EQ(panelhost::tokenize("set 61 100 # knots"), (V{"set", "61", "100"}));
    EXPECT_EQ(panelhost::tokenize("show Radio_Alt \"s1 #comment inside\""), (V{"show", "Radio_Alt", "s1 #comment inside"}));
    // Quotes make a token even with nothing between them, so an empty argument is kept.
    EXPECT_EQ(panelhost::tokenize("show X \"\""), (V{"show", "X", ""}));
    EXPECT_EQ(panelhost::tokenize("# only a comment"), V{});
    EXPECT_THROW(panelhost::tokenize("show \"Turn"), ScriptError);
}

TEST(Numbers, IntegersDecimalAndHex) {
    EXPECT_EQ(panelhost::parse_integer("65886", "n"), 65886);
    // 0x1015E is 65536 + 350, the same number as the decimal above.
    EXPECT_EQ(panelhost::parse_integer("0x1015E", "n"), 0x1015E);
    EXPECT_EQ(panelhost::parse_integer("-12", "n"), -12);
    // A sign or 0x needs digits after it, trailing characters are refused, and twenty nines do not
    // fit in 64 bits.
    for (const char* bad : {"", "-", "0x", "12a", "1.5", "0x1G", "99999999999999999999"})
        EXPECT_THROW(panelhost::parse_integer(bad, "n"), ScriptError) << bad;
}

TEST(Numbers, Doubles) {
    EXPECT_DOUBLE_EQ(panelhost::parse_double("100", "v"), 100);
    EXPECT_DOUBLE_EQ(panelhost::parse_double("-2.5e2", "v"), -250);
    // 1e999 is past the largest double, about 1.8e308, and must throw rather than become infinity.
    for (const char* bad : {"", "abc", "1.5x", "1e999"})
        EXPECT_THROW(panelhost::parse_double(bad, "v"), ScriptError) << bad;
}

} // namespace
