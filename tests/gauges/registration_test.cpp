// "Registration" through the host: font name and text colour from the keys
// of the parameter text, the placard text beside them. Font and colour live in
// the module's element record and outlast an instance, so each case first
// installs an instance that sets them back to white Arial.
#include <cstdint>
#include <string>

#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

enum Element { kBackground, kPlacard };
constexpr std::uint32_t kWhite = 0xFFFFFF;
const std::string kLongFont(40, 'x');

struct Placard {
    const char* name;
    const char* parameters;  // null: the instance has none
    std::string font;
    std::uint32_t colour;    // 0x00BBGGRR
    const char* text;
};

const Placard kPlacards[] = {
    {"no_parameters", nullptr, "Arial", kWhite, "N700MS"},
    {"empty_parameters", "", "Arial", kWhite, "N700MS"},
    {"no_blank_no_keys", "tABC", "Arial", kWhite, "ABC"},
    {"three_components", "tA r1 g2 b3", "Arial", 0x030201, "A"},
    {"red_255", "tA r255 g0 b0", "Arial", 0x0000FF, "A"},
    {"red_300_gives_255", "tA r300 g0 b0", "Arial", 0x0000FF, "A"},
    {"red_minus_1_gives_255", "tA r-1 g0 b0", "Arial", 0x0000FF, "A"},
    {"red_too_large_to_convert_gives_255", "tA r99999999999999999999 g0 b0", "Arial", 0x0000FF, "A"},
    {"red_without_digits_gives_0", "tA rx g0 b0", "Arial", 0x000000, "A"},
    {"blanks_before_the_number", "tA r  7 g0 b0", "Arial", 0x000007, "A"},
    {"absent_key_keeps_its_component", "tA g0", "Arial", 0xFF00FF, "A"},
    {"font_to_the_end", "tA fTimes New Roman", "Times New Roman", kWhite, "A"},
    {"keys_after_f_are_font", "tA fCourier r0 g0 b0", "Courier r0 g0 b0", kWhite, "A"},
    {"font_and_colours", "tN12_3 r0 g128 b255 fVerdana", "Verdana", 0xFF8000, "N12 3"},
    {"empty_font", "tA f", "", kWhite, "A"},
    {"hash_hides_the_keys_behind_it", "tA r0 #g0 b0", "Arial", 0xFFFF00, "A"},
    {"comment_in_registration_changes_nothing", "tA/B r0 g0 b0 fCourier", "Arial", kWhite, "A/B r0 "},
    {"f_in_registration_is_no_key", "tfoo r0 g0 b0", "Arial", 0x000000, "foo"},
    {"upper_case_letters_are_no_keys", "tA R0 G0 B0 FARIAL", "Arial", kWhite, "A"},
    {"key_inside_a_word_counts", "tA Courier", "Arial", 0xFFFF00, "A"},  // r, then "ier": 0
    {"keys_without_registration", "xA r0 g0 b0", "Arial", 0x000000, "N700MS"},
};

class Registration : public LoadedVandorModule, public testing::WithParamInterface<Placard> {};

TEST_P(Registration, FontColourAndText) {
    const Placard& p = GetParam();
    gauge::GaugeHeader* header = &this->header("Registration");
    const std::string reset = "t r255 g255 b255 fArial";
    host().show(header, &reset);
    const std::string parameters = p.parameters != nullptr ? p.parameters : "";
    panelhost::Instance& placard = host().show(header, p.parameters != nullptr ? &parameters : nullptr);
    host().update_all();
    EXPECT_TRUE(host().take_faults().empty());
    const auto& s = placard.state.at(kPlacard);
    EXPECT_EQ(s.font, p.font);
    EXPECT_EQ(s.text_colour, p.colour);
    EXPECT_EQ(s.text, p.text);
    EXPECT_EQ(s.value, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Registration, testing::ValuesIn(kPlacards),
                         [](const testing::TestParamInfo<Placard>& info) { return info.param.name; });

// The font name field holds 31 characters and its terminator.
class RegistrationFont : public LoadedVandorModule {};

TEST_F(RegistrationFont, LongerNameCutAt31Characters) {
    const std::string parameters = "tA f" + kLongFont;
    panelhost::Instance& placard = host().show(&header("Registration"), &parameters);
    host().update_all();
    EXPECT_EQ(placard.state.at(kPlacard).font, kLongFont.substr(0, 31));
}

} // namespace
