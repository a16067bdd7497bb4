// Hit-testing of nested mouse rectangle lists.
#include <gtest/gtest.h>

#include "host/core/mouse.h"

namespace {

using namespace gauge;

// Row 7 names this function where the other children carry an event number; no check here needs it
// to be called.
std::int32_t GAUGE_CALL some_function(PixelPoint*, std::uint32_t) { return 0; }

// A gauge with a knob group at (12, 121) holding two halves, then a second
// group whose child lies over the first child's place (never reached there).
const MouseRect kList[] = {
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0x100, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseParent, .box = {12, 121, 26, 26}, .cursor = -1, .help_id = 0x200, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, 13, 26}, .cursor = 2, .help_id = 0, .flags = 0, .event = 11, .function = nullptr},
    {.kind = kMouseChild, .box = {13, 0, 13, 26}, .cursor = 1, .help_id = 0, .flags = 0, .event = 12, .function = nullptr},
    kMouseRowEndParent,
    {.kind = kMouseParent, .box = {100, 10, 40, 40}, .cursor = 5, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseParent, .box = {10, 10, 20, 20}, .cursor = -1, .help_id = 0x300, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, 5, 5}, .cursor = 5, .help_id = 0, .flags = 0, .event = 0, .function = some_function},
    kMouseRowEndParent,
    kMouseRowEndParent,
    {.kind = kMouseChild, .box = {12, 121, 5, 5}, .cursor = 9, .help_id = 0, .flags = 0, .event = 13, .function = nullptr},
    kMouseRowEndParent,
    kMouseRowEnd,
};

// One point and what the hit test must report for it. `row` indexes kList directly, so closing
// rows count too and inserting a row shifts the later numbers.
struct HitCase {
    const char* name;
    PixelPoint point;
    int row;        // -1: no child
    // Measured from the child's own top left: (112, 22) less the parents' (100, 10) and (10, 10)
    // leaves (2, 2).
    PixelPoint local;
    // Comes from the innermost box entered, even when that is -1: (120, 30) lies in row 5 with
    // cursor 5, but row 6 inside it gives -1.
    int cursor;
    // Unlike the cursor, a help id of 0 lets the enclosing one stand: (135, 45) is in row 5 and
    // still yields row 0's 0x100.
    int help;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// The group starts at x 12 and is 26 wide, so 37 is its last column and 38 falls back to row 0,
// whose zero-sized box still takes in the points outside both groups.
const HitCase kHitCases[] = {
    {"left_half_first_pixel", {12, 121}, 2, {0, 0}, 2, 0x200},
    {"left_half_last_pixel", {24, 146}, 2, {12, 25}, 2, 0x200},
    {"right_half_starts_at_13", {25, 121}, 3, {0, 0}, 1, 0x200},
    {"right_half_last_pixel", {37, 146}, 3, {12, 25}, 1, 0x200},
    {"box_is_half_open_in_x", {38, 130}, -1, {0, 0}, -1, 0x100},
    {"box_is_half_open_in_y", {20, 147}, -1, {0, 0}, -1, 0x100},
    {"nested_child_relative_to_both_parents", {112, 22}, 7, {2, 2}, 5, 0x300},
    {"inside_group_outside_child", {120, 30}, -1, {0, 0}, -1, 0x300},
    {"group_without_help_keeps_outer", {135, 45}, -1, {0, 0}, 5, 0x100},
    {"elsewhere_only_outer_help", {80, 80}, -1, {0, 0}, -1, 0x100},
};

class HitTest : public testing::TestWithParam<HitCase> {};

// (12, 121) lies in row 2 and also in row 10; expecting row 2 shows that list order decides.
TEST_P(HitTest, FindsTheFirstChild) {
    const HitCase& c = GetParam();
    const std::optional<panelhost::MouseHit> hit = panelhost::hit_test(kList, c.point);
    // A miss still yields a value, with a null child; an empty result means a malformed list and
    // must not be dereferenced below.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->row, c.row);
    if (c.row >= 0) {
        EXPECT_EQ(hit->child, &kList[c.row]);
        EXPECT_EQ(hit->local.x, c.local.x);
        EXPECT_EQ(hit->local.y, c.local.y);
    } else {
        EXPECT_EQ(hit->child, nullptr);
    }
    EXPECT_EQ(hit->cursor, c.cursor);
    EXPECT_EQ(hit->help_id, c.help);
}

// Googletest allows only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Mouse, HitTest, testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, MalformedListsAreRefused) {
    // The end row arrives while one parent is still open.
    const MouseRect unclosed[] = {
        {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
        kMouseRowEnd,
    };
    // Closes a parent that was never opened.
    const MouseRect overclosed[] = {kMouseRowEndParent, kMouseRowEnd};
    EXPECT_FALSE(panelhost::hit_test(unclosed, {1, 1}).has_value());
    EXPECT_FALSE(panelhost::hit_test(overclosed, {1, 1}).has_value());
    EXPECT_TRUE(panelhost::hit_test(nullptr, {1, 1}).has_value());  // no list: nothing to hit
}

} // namespace
