// Script lines read fast: numbers, tokens and variable names through their
// quick paths must read exactly as the general ones (strtod, the catalogue's
// own names) and refuse what they refuse, with the same messages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/catalogue.h"
#include "host/script/script.h"

namespace {

using panelhost::ScriptError;

// Every text strtod reads whole reads the same bits (NaN: a NaN of the same
// sign); every other text is refused.
TEST(ScriptNumbers, ValuesAsStrtodReadsThem) {
    const char* texts[] = {
        "0", "-0", "1", "-1", "120.5", "-549", "2.25", "0.1", "0.3", "123456789012345", "1234567890123456",
        "99999999999999999999", ".5", "5.", "-.5", "+5", " 5", "\t5", "1e5", "1E-5", "-2.5e+3", "0x10", "0X1p3",
        "0x.8", "inf", "-inf", "INFINITY", "nan", "-nan", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308",
        "0.000001", "3.14159265358979323846", "17976931348623157e292", "1.7976931348623157e308",
        "", "-", ".", "1.2.3", "1e", "1e+", "0x", "abc", "1_000", "5 ", "--5", "+-5", "1,5", "١",
    };
    for (const char* t : texts) {
        const std::string text = t;
        errno = 0;
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool whole = !text.empty() && end == text.c_str() + text.size();
        const bool out_of_range = errno == ERANGE && (expected > 1 || expected < -1);
        if (!whole || out_of_range) {
            EXPECT_THROW(panelhost::parse_double(text, "value"), ScriptError) << text;
            continue;
        }
        const double got = panelhost::parse_double(text, "value");
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got) && std::signbit(got) == std::signbit(expected)) << text;
        } else {
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " against " << expected;
        }
    }
}

TEST(ScriptNumbers, MessagesOfRefusedValues) {
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"", "value is not a number: \"\""},
        {"12x", "value is not a number: \"12x\""},
        {"1e400", "value is out of range: \"1e400\""},
        {"1.2.3", "value is not a number: \"1.2.3\""},
    };
    for (const auto& row : rows) {
        try {
            panelhost::parse_double(row.text, "value");
            ADD_FAILURE() << row.text << " was read";
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

// A NUL within a line is part of its token; the line's end is not.
TEST(ScriptNumbers, TokensAroundANul) {
    using V = std::vector<std::string>;
    EXPECT_EQ(panelhost::tokenize(std::string("set a\0b 5", 9)), (V{"set", std::string("a\0b", 3), "5"}));
    EXPECT_EQ(panelhost::tokenize(std::string("x\0", 2)), (V{std::string("x\0", 2)}));
    EXPECT_EQ(panelhost::tokenize("a\"b c"), (V{"a\"b", "c"}));
    EXPECT_EQ(panelhost::tokenize("\"ab\"cd"), (V{"ab", "cd"}));
    // A newline within a line given whole is a token's byte too (the script
    // reader's lines end at theirs).
    EXPECT_EQ(panelhost::tokenize("set a\nb 5\n"), (V{"set", "a\nb", "5\n"}));
}

// Every name and alias of the catalogue is found, and near misses are not.
TEST(ScriptNumbers, EveryCatalogueNameResolves) {
    for (const panelhost::VariableInfo& v : panelhost::variable_catalogue()) {
        const auto plain = panelhost::resolve_variable(v.name);
        ASSERT_TRUE(plain.has_value()) << v.name;
        EXPECT_EQ(plain->info, &v);
        EXPECT_FALSE(plain->friendly);
        const std::string name(v.name);
        EXPECT_FALSE(panelhost::resolve_variable(name + "x").has_value()) << name;
        EXPECT_FALSE(panelhost::resolve_variable(name.substr(0, name.size() - 1)).has_value()) << name;
        EXPECT_EQ(panelhost::find_variable_id(v.id), &v);
        if (v.suffix.empty()) continue;
        const auto alias = panelhost::resolve_variable(panelhost::alias_name(v));
        ASSERT_TRUE(alias.has_value()) << panelhost::alias_name(v);
        EXPECT_EQ(alias->info, &v);
        EXPECT_TRUE(alias->friendly);
    }
    EXPECT_EQ(panelhost::find_variable_id(-1), nullptr);
    EXPECT_EQ(panelhost::find_variable_id(1 << 20), nullptr);
}

} // namespace
