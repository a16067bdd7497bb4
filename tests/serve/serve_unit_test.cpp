// The live panel's parts that need no browser: the key-event effects (and
// their events against the catalogue and README.md), the crash guard and the
// push channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/catalogue.h"
#include "host/serve/broadcast.h"
#include "host/serve/effects.h"

#ifndef VANDOR_README_PATH
// The repository's README.md, from this file's place (tests/serve/).
#define VANDOR_README_PATH (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md")
#endif

namespace panelhost {
namespace {

namespace E = key_event;

// A table case's name as a test name.
template <class Info>
std::string case_name(const Info& info) {
    // gtest accepts only letters, digits and underscores in a parameterized test's name, so
    // "heading bug steps up" becomes heading_bug_steps_up. Case names that differ only in spaces
    // or punctuation would collide.
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// One row checks one variable after one event. An event that moves two variables needs two rows,
// as the course knob has for 854 and 45.
struct EffectCase {
    const char* name;
    std::uint32_t event;
    std::int32_t event_value;
    HostValues before;
    std::int32_t variable;
    double after;
};

// gtest finds this overload by argument lookup and shows the case's name in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

// The expected values follow from the step and the limit: 359.5 + 1 = 360.5 wraps to 0.5, a third
// of 16383 is 5461, and a hundredth of an inch of mercury is 0.3386 millibars. The rows that start
// at 31.5 and 16383 show that a step at the limit leaves the value where it is.
const EffectCase kEffects[] = {
    {"heading bug steps up", E::heading_bug_inc.id, 0, {{855, 90}}, 855, 91},
    {"heading bug wraps past 360", E::heading_bug_inc.id, 0, {{855, 359.5}}, 855, 0.5},
    {"heading bug wraps below 0", E::heading_bug_dec.id, 0, {{855, 0}}, 855, 359},
    {"course knob turns the course", E::course_inc.id, 0, {{854, 10}, {45, 10}}, 854, 11},
    {"course knob turns the knob too", E::course_dec.id, 0, {{854, 10}, {45, 10}}, 45, 9},
    {"altimeter window steps a hundredth", E::kohlsman_inc.id, 0, {{76, 29.92}}, 76, 29.93},
    {"altimeter window held at its last label", E::kohlsman_inc.id, 0, {{76, 31.5}}, 76, 31.5},
    {"altimeter knob in millibars with it", E::kohlsman_dec.id, 0, {{75, 1013.25}}, 75, 1013.25 - 0.338638866667},
    {"flaps handle steps a third", E::flaps_down.id, 0, {{328, 0}}, 328, 5461},
    {"flaps handle held at full", E::flaps_down.id, 0, {{328, 16383}}, 328, 16383},
    {"gear handle down at once", E::gear_down.id, 0, {}, 331, 16383},
    {"gear legs not yet moved", E::gear_down.id, 0, {}, 332, 0},
    {"throttle from the event's value", E::throttle_set.id, 8192, {}, 128, 8192},
    {"throttle held at the top", E::throttle_set.id, 99999, {}, 128, 16384},
    {"elevator trim from event units", E::elevator_trim_set.id, 3200, {}, 783, 3200 / 46933.83778814138},
    {"fuel selector to LEFT", E::fuel_selector_left.id, 0, {{307, 1}}, 307, 2},
    {"clock minutes wrap", E::clock_minutes_inc.id, 0, {{4, 59}}, 4, 0},
    {"decision height 10 ft", E::decision_height_inc.id, 0, {{615, 0}}, 615, 10 / 3.28084},
};

class Effects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(Effects, ActOnTheirVariable) {
    const EffectCase& c = GetParam();
    // The engine writes into the values it is given, so each case works on a copy of the constant
    // table's row.
    HostValues values = c.before;
    EffectEngine engine;
    ASSERT_TRUE(engine.apply(c.event, c.event_value, values));
    EXPECT_NEAR(values[c.variable], c.after, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Effects, ::testing::ValuesIn(kEffects), case_name<::testing::TestParamInfo<EffectCase>>);

// The handle, 331, jumps at once, while the legs 332 to 334 move only through advance(). After 2
// of its 4 seconds the nose leg is at 16383 / 2 = 8191.5.
TEST(Effects, GearLegsTravelOverSecondsAfterTheHandle) {
    HostValues values;
    EffectEngine engine;
    engine.apply(E::gear_down.id, 0, values);  // gear down
    EXPECT_EQ(values[331], 16383);
    engine.advance(2, values);  // the nose leg takes 4 s for the whole way
    EXPECT_NEAR(values[332], 16383 / 2.0, 1e-6);
    EXPECT_TRUE(engine.moving());
    // This makes 5.1 s in all, more than the nose leg's 4 s and enough for the other two. The
    // exact comparisons show that the legs stop at 16383 without running past it, and moving()
    // turns false only then.
    engine.advance(3.1, values);
    EXPECT_EQ(values[332], 16383);
    EXPECT_EQ(values[333], 16383);
    EXPECT_EQ(values[334], 16383);
    EXPECT_FALSE(engine.moving());
}

// Both steps arrive before any time passes. Counted from the flaps' position, still 0, each would
// aim at 5461; counted from the target, the second aims at 10922, which is the value expected
// here. The 60 seconds give the flaps time to arrive.
TEST(Effects, AStepGoesOnFromWhereThePartIsGoing) {
    HostValues values{{329, 0}};
    EffectEngine engine;
    engine.apply(E::flaps_down.id, 0, values);
    engine.apply(E::flaps_down.id, 0, values);  // two notches before the flaps have moved
    engine.advance(60, values);
    EXPECT_NEAR(values[329], 2 * 16383 / 3.0, 1);
}

TEST(Effects, ToggleAndUnknownEvents) {
    // A table of the test's own, with one toggle of variable 7 between 0 and 1, keeps this test
    // independent of the rows in key_effects(). The same table has to be passed to key_event_name,
    // which is otherwise called here without one.
    const KeyEffect table[] = {{{1, "light"}, 7, EffectKind::toggle, 1, 0, 1, false, 0}};
    EffectEngine engine(table);
    HostValues values;
    engine.apply(1, 0, values);
    EXPECT_EQ(values[7], 1);
    engine.apply(1, 0, values);
    EXPECT_EQ(values[7], 0);
    EXPECT_FALSE(engine.apply(2, 0, values));
    EXPECT_EQ(key_event_name(1, table), "light");
    EXPECT_EQ(key_event_name(2, table), "");
}

// Upper-case digits without leading zeros are the one accepted spelling of an id: read_key_events
// compares the written word with this text.
std::string hex(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
    return text;
}

bool sent_by_a_gauge(std::uint32_t id) {
    for (const GaugeInfo& g : gauge_catalogue())
        if (std::ranges::find(g.key_events, id) != g.key_events.end()) return true;
    return false;
}

// Every row acts on a catalogue key event, under the catalogue's name, that a
// gauge sends, and on a catalogued variable.
TEST(Effects, ActOnTheCataloguesKeyEventsByTheirNames) {
    // With an empty table the loop below would check nothing and the test would pass.
    ASSERT_FALSE(key_effects().empty());
    for (const KeyEffect& e : key_effects()) {
        const KeyEventInfo* info = find_key_event(e.event.id);
        // This has to be an ASSERT, because the next lines read through info. The other checks are
        // EXPECTs, so one wrong row does not hide the mistakes in later rows.
        ASSERT_NE(info, nullptr) << hex(e.event.id) << " " << e.event.name << " is no catalogue key event";
        EXPECT_EQ(e.event.name, info->name) << hex(e.event.id);
        EXPECT_EQ(key_event_name(e.event.id), info->name) << hex(e.event.id);
        EXPECT_TRUE(sent_by_a_gauge(e.event.id)) << hex(e.event.id) << " " << e.event.name;
        EXPECT_NE(find_variable_id(e.variable), nullptr) << e.event.name << " acts on " << e.variable;
    }
}

// Key-event ids as a Markdown text writes them. An id is a number in the
// host's key-event block (0x10000 to 0x1FFFF; mouse flags and other hex words
// lie outside it), written as the gauges write it (0x1015D), optionally
// followed by its name in backticks: 0x1015D `tas_ring_inc`.
struct WrittenEvent {
    // The id as a number, whatever its spelling in the text was; a wrong spelling is reported as a
    // problem instead.
    std::uint32_t id;
    std::string name;  // empty: none written beside it
};

// An id with a problem is still listed in events, so the two vectors overlap and their sizes say
// nothing about each other.
struct ReadmeEvents {
    std::vector<WrittenEvent> events;
    std::vector<std::string> problems;  // "LINE: what is wrong"
};

// The underscore counts as part of a word, so digits inside an identifier are not taken for a
// number of their own.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text is cut into runs of word characters, and each run is judged as a hex id, a decimal
// number or neither. The scan goes on directly after the run, so a name read beside an id is met
// again as a word; not being a number, it is then passed over.
ReadmeEvents read_key_events(std::string_view text) {
    ReadmeEvents found;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        // A word never contains a newline, so counting here is enough to keep the line number
        // right for the problems reported below.
        if (text[i] == '\n') ++line;
        if (!word_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && word_char(text[end])) ++end;
        const std::string word(text.substr(i, end - i));
        i = end;
        const auto problem = [&](const std::string& what) {
            found.problems.push_back(std::to_string(line) + ": " + word + " " + what);
        };
        // The length test rejects a bare "0x", which would leave no digits to convert.
        const bool is_hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') &&
                            word.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        if (!is_hex) {
            // At most nine digits means at most 999,999,999, which fits 32 bits, so the conversion
            // can neither throw nor be cut short.
            if (word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9) continue;
            // A decimal number is a problem only if the catalogue has it as an event: 65879 is
            // 0x10157 and is reported, while 65536, though it equals 0x10000 and lies in the
            // block, is left alone.
            if (const KeyEventInfo* e = find_key_event(static_cast<std::uint32_t>(std::stoul(word))))
                problem("is a key event written in decimal: write " + hex(e->id) + " `" + std::string(e->name) + "`");
            continue;
        }
        // Ten characters are "0x" and eight digits, the most that 32 bits hold. Longer words are
        // passed over before the conversion.
        if (word.size() > 10) continue;
        const auto id = static_cast<std::uint32_t>(std::stoul(word.substr(2), nullptr, 16));
        if (id < 0x10000 || id >= 0x20000) continue;
        // The name beside it: ` `lower_snake``.
        std::string name;
        std::size_t at = end;
        while (at < text.size() && text[at] == ' ') ++at;
        // Only spaces may stand between the id and its name. In "`0x1015D` and `tas_ring_dec`" the
        // backtick after the id closes its own code span and a space follows it, so no name is
        // read.
        if (at < text.size() && text[at] == '`') {
            std::size_t close = at + 1;
            while (close < text.size() && (std::islower(static_cast<unsigned char>(text[close])) ||
                                           std::isdigit(static_cast<unsigned char>(text[close])) || text[close] == '_'))
                ++close;
            // The name counts only if it is not empty and its closing backtick follows directly; a
            // span with an upper-case letter or a space in it is no event name.
            if (close < text.size() && text[close] == '`' && close > at + 1)
                name = std::string(text.substr(at + 1, close - at - 1));
        }
        // The event is recorded before it is checked, so the problems found below do not take it
        // off the list.
        found.events.push_back({id, name});
        const KeyEventInfo* e = find_key_event(id);
        if (e == nullptr) {
            // Without a catalogue entry there is no name or spelling to compare with, so this is
            // the word's only problem.
            problem("is no catalogue key event");
            continue;
        }
        // The spelling and the name are judged separately, so one word can give two problems.
        // 0x1015d and 0x010157 have the right value but fail here.
        if (word != hex(id)) problem("is written as the gauges write it: " + hex(id));
        if (!name.empty() && name != e->name) problem("is `" + std::string(e->name) + "`, not `" + name + "`");
    }
    return found;
}

struct ReadmeCase {
    const char* name;
    const char* text;
    std::size_t problems;
};

void PrintTo(const ReadmeCase& c, std::ostream* out) { *out << c.name; }

const ReadmeCase kReadmeCases[] = {
    {"hex with its name", "| 0x10157 `heading_bug_inc` / 0x10158 `heading_bug_dec` | HSI |", 0},
    {"hex without a name", "| 0x10311, 0x10312 | `s` |", 0},
    {"an id the catalogue lacks", "0x10313 `decision_height_dec`", 1},
    {"a name that is another event's", "0x10312 `decision_height_inc`", 1},
    {"decimal ids", "| 65879 / 65880 | HSI heading knob |", 2},
    {"lower-case hex digits", "0x1015d `tas_ring_inc`", 1},
    {"leading zeros", "0x010157", 1},
    {"mouse flags are no key events", "(0x20000000), 0x00200000, 0x00080000", 0},
    {"other numbers are no key events", "0 to 86400 seconds, 16384, 0x266, 65536", 0},
    {"a name only in a code span of its own", "`0x1015D` and `tas_ring_dec`", 0},
};

class ReadmeKeyEvents : public ::testing::TestWithParam<ReadmeCase> {};

TEST_P(ReadmeKeyEvents, AreFoundAndChecked) {
    const ReadmeCase& c = GetParam();
    const ReadmeEvents found = read_key_events(c.text);
    // The problems are joined for the failure message, since the count alone would not show which
    // words were objected to.
    std::string all;
    for (const std::string& p : found.problems) all += "\n  " + p;
    EXPECT_EQ(found.problems.size(), c.problems) << c.text << all;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadmeKeyEvents, ::testing::ValuesIn(kReadmeCases),
                         case_name<::testing::TestParamInfo<ReadmeCase>>);

// README.md writes every key-event id in hex, each one the catalogue's, with
// the catalogue's name where it names one; and it names every event that the
// effects table acts on.
TEST(Readme, KeyEventsAreTheCataloguesInHexWithTheirNames) {
    const std::filesystem::path path = VANDOR_README_PATH;
    std::ifstream file(path);
    // A README that cannot be opened must stop the test here; read as empty text it would give no
    // problems, only a misleading list of missing events.
    ASSERT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    const ReadmeEvents found = read_key_events(text.str());
    // Each problem becomes a failure of its own and the test goes on, so one run shows them all,
    // with path and line.
    for (const std::string& p : found.problems) ADD_FAILURE() << path.string() << ":" << p;
    for (const KeyEffect& e : key_effects()) {
        // The id and the name must stand together in one mention. An id written bare in one place
        // and its name alone in another do not count.
        const bool named = std::ranges::any_of(
            found.events, [&](const WrittenEvent& w) { return w.id == e.event.id && w.name == e.event.name; });
        EXPECT_TRUE(named) << path.string() << " never writes " << hex(e.event.id) << " `" << e.event.name << "`";
    }
}

TEST(Broadcast, APageGetsEveryMessageAndOnlyTheNewestFrame) {
    Broadcast channel;
    const auto page = channel.join({"{\"type\":\"state\"}"});
    ASSERT_TRUE(page);
    // The second frame of gauge 1 replaces the first, which the page never gets. The message was
    // queued last but comes out ahead of the frame, and one wait returns everything pending as
    // server-sent events.
    channel.frame(1, "{\"f\":1}");
    channel.frame(1, "{\"f\":2}");
    channel.message("{\"m\":1}");
    const auto chunk = channel.wait(*page, std::chrono::milliseconds(100));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(*chunk, "data: {\"type\":\"state\"}\n\ndata: {\"m\":1}\n\ndata: {\"f\":2}\n\n");
    // With nothing pending the wait runs out and returns a line that starts with a colon, which an
    // event stream treats as a comment, so the page sees no event.
    EXPECT_EQ(*channel.wait(*page, std::chrono::milliseconds(10)), ": idle\n\n");
    channel.close();
    // After close() the result is empty, unlike the idle text, so a sender can tell the end of the
    // stream from a quiet spell.
    EXPECT_FALSE(channel.wait(*page, std::chrono::milliseconds(10)));
}

TEST(Broadcast, ANewPageTakesTheOldestPlace) {
    Broadcast channel;
    std::vector<int> pages;
    for (std::size_t i = 0; i < Broadcast::kMaxClients; ++i) pages.push_back(*channel.join({}));
    // The place is free at once: the join below succeeds before the oldest page has read its
    // notice. That page gets kReplaced once and then the end, while the second page stays
    // connected.
    channel.make_room();
    ASSERT_TRUE(channel.join({}));
    EXPECT_EQ(*channel.wait(pages[0], std::chrono::milliseconds(10)), Broadcast::kReplaced);
    EXPECT_FALSE(channel.wait(pages[0], std::chrono::milliseconds(10)));
    EXPECT_EQ(*channel.wait(pages[1], std::chrono::milliseconds(10)), ": idle\n\n");
}

TEST(Broadcast, PagesAreBounded) {
    Broadcast channel;
    for (std::size_t i = 0; i < Broadcast::kMaxClients; ++i) EXPECT_TRUE(channel.join({}));
    // A join beyond the limit is refused and does not push out an older page by itself; that takes
    // a call of make_room() first.
    EXPECT_FALSE(channel.join({}));
}

} // namespace
} // namespace panelhost
