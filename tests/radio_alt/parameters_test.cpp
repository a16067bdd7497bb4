// The key search of gauge parameter texts: the first occurrence of the key
// counts, unless a comment character ("/", "#", "'") stands before it.
#include <gtest/gtest.h>

#include "module/parameters.h"

namespace {

struct Case {
    const char* name;
    const char* text;
    const char* key;
    int position;  // -1: none
};

// The search looks for a substring, not a whole word: in "gauges s1" the s that ends the first
// word, at offset 5, counts before the one at 7. In "t/s1 s1" the slash at 1 stands before both
// keys, so neither is found.
const Case kCases[] = {
    {"empty_text", "", "s", -1},
    {"no_key", "t1 f2", "s", -1},
    {"key_first", "s1", "s", 0},
    {"key_after_other_keys", "t2 s1", "s", 3},
    {"case_matters", "S1", "s", -1},
    {"key_inside_a_word", "gauges s1", "s", 5},
    {"slash_before", "/s1", "s", -1},
    {"hash_before", "x#s1", "s", -1},
    {"apostrophe_before", "'s1", "s", -1},
    {"comment_before_first_key_hides_later_ones", "t/s1 s1", "s", -1},
    {"comments_after_the_key", "s1 /#'", "s", 0},
    {"one_comment_kind_after_another_before", "a#s1/", "s", -1},
    {"blank_key", "tN123 f7", " ", 5},
    {"underscore_key", "N_123", "_", 1},
};

class FindParameter : public testing::TestWithParam<Case> {};

TEST_P(FindParameter, FindsTheKeyUnderTheCommentRule) {
    const Case& c = GetParam();
    const char* found = vandor::find_parameter(c.text, c.key);
    if (c.position < 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        // On two char pointers EXPECT_EQ compares addresses, not text. The result must therefore
        // point into c.text itself; a pointer to an equal copy would fail.
        EXPECT_EQ(found, c.text + c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, FindParameter, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
