// Random scripts against the real module: every gauge shown, its variables
// driven with extreme values (NaN, infinities, the largest doubles, integers
// at the 32-bit edges), clicks all over, malformed lines in between. The bench
// must answer each line with output or one clear message, and the gauges'
// callbacks must survive every value (the sanitizer build turns an
// overflowing float-to-int conversion or a stray write into a failure).
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "host/script/script.h"
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

const char* const kValues[] = {"0", "1", "-1", "0.5", "20", "100", "1e308", "-1e308", "nan", "inf", "-inf",
                               "2147483647", "-2147483648", "4.9e-324", "65535", "-0", "360", "99999"};
const char* const kIntegers[] = {"0", "1", "-1", "2147483647", "-2147483648", "7", "100"};
const char* const kJunk[] = {"", "fly", "show", "set 1", "click x y z", "\"unclosed", "update -5", "state 99",
                             "hide 0", "seti 1 1.5", "set 0x 1", "help 1"};

class ScriptStress : public LoadedVandorModule {};

TEST_F(ScriptStress, RandomScriptsNeverCrash) {
    std::vector<std::string> names;
    for (const gauge::GaugeHeader* g : host().gauges()) names.push_back(g->name);
    // Every variable id that any record or callback could read is in this range or listed.
    std::vector<int> variables;
    for (int v = 1; v <= 130; ++v) variables.push_back(v);
    for (int v : {300, 301, 302, 303, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345,
                  600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616, 617, 618, 619,
                  620, 621, 622, 623, 624, 625, 626, 627, 628, 629, 630, 631, 632, 633, 634, 635, 636, 637, 638, 639,
                  640, 641, 642, 643, 644, 645, 646, 647, 648, 649, 650, 651, 652, 653, 654, 655, 656, 657, 658, 659,
                  660, 661, 662, 663, 664, 665, 666, 667, 668, 669, 670, 671, 672, 673, 674, 675, 676, 677, 678, 679,
                  680, 700, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713, 714, 715, 716, 717, 718,
                  719, 720, 730, 740, 745, 750, 751, 752, 753, 754, 755, 790, 791, 792, 793, 794, 795, 796, 797, 798,
                  799, 800, 840, 841, 842, 843, 844, 845, 846, 847, 848, 849, 850, 851, 852, 853, 854, 855, 856, 857})
        variables.push_back(v);

    std::mt19937 rng(20261220);
    auto pick = [&](auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)]; };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };

    int runs_with_error = 0;
    for (int run = 0; run < 200; ++run) {
        std::ostringstream script;
        std::vector<int> ids;
        const std::string sound_on = "s1";
        for (const std::string& name : names)
            if (chance(60)) ids.push_back(host().show(host().find_gauge(name), chance(30) ? &sound_on : nullptr).id);
        if (ids.empty()) ids.push_back(host().show(host().find_gauge(names.front()), nullptr).id);
        script << "update\n";
        for (int line = 0; line < 400; ++line) {
            const int what = std::uniform_int_distribution<int>(0, 99)(rng);
            const int id = pick(ids);
            if (what < 45) {
                if (chance(20))
                    script << "seti " << pick(variables) << " " << pick(kIntegers) << "\n";
                else
                    script << "set " << pick(variables) << " " << (chance(20) ? pick(kIntegers) : pick(kValues)) << "\n";
            } else if (what < 70) {
                script << "update " << std::uniform_int_distribution<int>(1, 3)(rng) << "\n";
            } else if (what < 85) {
                script << "click " << id << " " << std::uniform_int_distribution<int>(-5, 310)(rng) << " "
                       << std::uniform_int_distribution<int>(-5, 310)(rng) << (chance(50) ? " 0x20200000" : "")
                       << "\n";
            } else if (what < 90) {
                script << (chance(50) ? "update\n" : "") << "state " << id << "\n";
            } else if (what < 93) {
                script << "service " << id << " " << std::uniform_int_distribution<int>(0, 20)(rng) << "\n";
            } else if (what < 95) {
                script << "events\n";
            } else if (what < 97 && chance(10)) {
                script << pick(kJunk) << "\n";  // ends the run with a message
            } else {
                script << "help " << id << " 10 10\n";
            }
        }
        std::istringstream in(script.str());
        std::ostringstream out, err;
        panelhost::ScriptRunner runner(host(), out);
        const int rc = runner.run(in, "stress", err);
        std::string message = err.str();
        // Warnings (missing bitmaps) are not errors; at most one error line.
        int errors = 0;
        std::istringstream lines(message);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("panelhost: warning:", 0) != 0) ++errors;
        EXPECT_LE(errors, 1) << message;
        EXPECT_EQ(rc != 0, errors == 1) << message;
        EXPECT_EQ(message.find("GAUGE FAULT"), std::string::npos) << message;
        if (rc != 0) ++runs_with_error;
        // Leave no instance behind for the next run.
        for (int i : ids) host().hide(i);
        host().take_events();
    }
    EXPECT_GT(runs_with_error, 0);  // the junk lines were reached
}

} // namespace

namespace {

// The script's lines as the runner reads them from a stream: a last line
// without its newline runs once, blank tails and lone blanks are nothing, and
// a stream that ends mid-token still ends.
struct LinesCase {
    const char* name;
    const char* script;
    const char* out;  // what `get` prints
    int status;
};

class ScriptLines : public LoadedVandorModule {};

TEST_F(ScriptLines, EveryLineRunsOnceWhateverEndsTheStream) {
    const LinesCase cases[] = {
        {"newline_at_end", "set airspeed 3\nget airspeed\n", "{\"get\":\"airspeed\",\"id\":61,\"value\":3.0}\n", 0},
        {"no_newline_at_end", "set airspeed 3\nget airspeed", "{\"get\":\"airspeed\",\"id\":61,\"value\":3.0}\n", 0},
        {"blank_at_end", "set airspeed 4\nget airspeed ", "{\"get\":\"airspeed\",\"id\":61,\"value\":4.0}\n", 0},
        {"update_and_blank", "update ", "", 0},
        {"only_blanks", "   ", "", 0},
        {"crlf", "set airspeed 5\r\nget airspeed\r\n", "{\"get\":\"airspeed\",\"id\":61,\"value\":5.0}\n", 0},
        {"comment_without_newline", "# the end", "", 0},
        {"bad_last_line", "set airspeed 6\nget airspeed\nnosuch", "{\"get\":\"airspeed\",\"id\":61,\"value\":6.0}\n", 1},
    };
    for (const LinesCase& c : cases) {
        std::ostringstream out, err;
        panelhost::ScriptRunner runner(host(), out);
        std::istringstream in(c.script);
        EXPECT_EQ(runner.run(in, c.name, err), c.status) << c.name << ": " << err.str();
        EXPECT_EQ(out.str(), c.out) << c.name;
    }
}

// Hands out its text a character at a time, as a pipe whose writer is slow.
class TrickleBuffer : public std::streambuf {
public:
    explicit TrickleBuffer(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override { return at_ < text_.size() ? traits_type::to_int_type(text_[at_]) : traits_type::eof(); }
    int_type uflow() override { return at_ < text_.size() ? traits_type::to_int_type(text_[at_++]) : traits_type::eof(); }

private:
    std::string text_;
    std::size_t at_ = 0;
};

// The runner reads what the stream holds at once, 64 KiB at most: lines that
// run on into the next read are run whole, once.
TEST_F(ScriptLines, LinesAcrossReadsRunWhole) {
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "set airspeed " + std::to_string(i) + ".5\n";  // 180 KB: over two reads' edges
    many += "get airspeed\n";
    const std::string expected = "{\"get\":\"airspeed\",\"id\":61,\"value\":9999.5}\n";
    {
        std::ostringstream out, err;
        panelhost::ScriptRunner runner(host(), out);
        std::istringstream in(many);
        EXPECT_EQ(runner.run(in, "many", err), 0) << err.str();
        EXPECT_EQ(out.str(), expected);
    }
    TrickleBuffer trickle("set airspeed 12.25 # knots\nget airspeed");
    std::istream in(&trickle);
    std::ostringstream out, err;
    panelhost::ScriptRunner runner(host(), out);
    EXPECT_EQ(runner.run(in, "trickle", err), 0) << err.str();
    EXPECT_EQ(out.str(), "{\"get\":\"airspeed\",\"id\":61,\"value\":12.25}\n");
}

} // namespace
