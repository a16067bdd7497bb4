// The panel.cfg reader and the lint: one table of files, each with the exact
// findings (line and message) it must give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/panel/config.h"
#include "host/panel/run.h"
#include "host/panel/lint.h"

namespace {

using panelhost::Diagnostic;

// VANDOR_MODULE_PATH names the module file itself, while lint_panel and PanelRun take a list of
// folders to search, so the file name is cut off here. The tests pass this folder as the one entry
// in that list, which is why a module such as Cessna is not found.
std::string module_folder() { return std::filesystem::path(VANDOR_MODULE_PATH).parent_path().string(); }

// Renders each diagnostic in its printed form under the fixed name p.cfg, so one string carries
// line, severity and message. The order of the list is kept: comparing two results of this
// function therefore also checks the order and number of the diagnostics.
std::vector<std::string> texts(const std::vector<Diagnostic>& list) {
    std::vector<std::string> out;
    for (const Diagnostic& d : list) out.push_back(panelhost::format_diagnostic("p.cfg", d));
    return out;
}

const char kWellFormed[] = R"(// a comment
[Window Titles]
Window00=Main Panel
window01=Radios

[Window00]
file=panel.bmp
size_mm=640, 480
position=7
visible=1
ident=MAIN_PANEL
gauge00=Vandor_Gauges!Airspeed, 20, 30, 100, 110
gauge01=Vandor_Gauges!Attitude Indicator, 140, 30
GAUGE02=Vandor_Gauges!Registration, 20, 200, 150, tN2000V fArial, r240 g240 b240

[WINDOW01]
visible=0
gauge00=Vandor_Gauges!Radio_Alt, 0, 0, 90, s1
[Views]
anything=goes
)";

TEST(PanelConfig, ReadsEveryFieldOfAWellFormedFile) {
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(kWellFormed));
    // An empty list also covers the [Views] section: its name is known, and its key anything=goes
    // must pass without an unknown-key warning.
    EXPECT_EQ(texts(p.diagnostics), std::vector<std::string>{});
    // ASSERT rather than EXPECT, because windows[0] and windows[1] are indexed further down and a
    // shorter list would be read out of bounds.
    ASSERT_EQ(p.config.windows.size(), 2u);
    const panelhost::PanelWindow& w = p.config.windows[0];
    EXPECT_EQ(w.number, 0);
    EXPECT_EQ(w.title, "Main Panel");
    EXPECT_EQ(w.file, "panel.bmp");
    EXPECT_EQ(w.size_w, 640);
    EXPECT_EQ(w.size_h, 480);
    EXPECT_EQ(w.position, 7);
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.ident, "MAIN_PANEL");
    ASSERT_EQ(w.gauges.size(), 3u);
    // Lines count from 1, with comments and blank lines included.
    EXPECT_EQ(w.gauges[0].line, 12);
    EXPECT_EQ(w.gauges[0].module, "Vandor_Gauges");
    EXPECT_EQ(w.gauges[0].gauge, "Airspeed");
    EXPECT_EQ(w.gauges[0].x, 20);
    EXPECT_EQ(w.gauges[0].y, 30);
    EXPECT_EQ(w.gauges[0].width, 100);
    EXPECT_EQ(w.gauges[0].height, 110);
    // The parameters are optional: a line that ends after the height has none, which is different
    // from having some text.
    EXPECT_FALSE(w.gauges[0].parameters);
    EXPECT_EQ(w.gauges[1].gauge, "Attitude Indicator");  // the blank is part of the name
    EXPECT_FALSE(w.gauges[1].width);
    EXPECT_FALSE(w.gauges[1].height);
    // Keys are kept in lower case, whatever the file wrote; here it was GAUGE02.
    EXPECT_EQ(w.gauges[2].key, "gauge02");
    EXPECT_EQ(w.gauges[2].width, 150);
    // After the width 150 comes tN2000V, which is text and not a height, so the height stays unset
    // and the parameters run from there to the end of the line. Compare the bad_height row, where
    // 1x in the same place is reported as a bad number.
    EXPECT_FALSE(w.gauges[2].height);
    EXPECT_EQ(w.gauges[2].parameters, "tN2000V fArial, r240 g240 b240");  // commas and all
    const panelhost::PanelWindow& radios = p.config.windows[1];
    EXPECT_EQ(radios.number, 1);
    EXPECT_EQ(radios.title, "Radios");
    EXPECT_FALSE(radios.visible);
    ASSERT_EQ(radios.gauges.size(), 1u);
    EXPECT_EQ(radios.gauges[0].parameters, "s1");
}

// One row of a table that drives a parameterized test; the reader's table and the lint's table
// share this type. The name becomes part of the test's name, so it may hold just letters, digits
// and underscores and must be unique within its table.
struct BrokenFile {
    const char* name;
    const char* text;
    std::vector<std::string> findings;  // exactly these, in order
};

// Files the reader alone judges: the first lines are "[Window00]" unless the case says otherwise.
const BrokenFile kBrokenFiles[] = {
    {"unknown_section", "[Window00]\n[Windows01]\n", {"p.cfg:2: warning: unknown section [Windows01]"}},
    {"unknown_key", "[Window00]\nsize=640\n", {"p.cfg:2: warning: unknown key \"size\" in [Window00]"}},
    {"unknown_title_key", "[Window Titles]\nTitle=Main\n",
     {"p.cfg:2: warning: unknown key \"title\" in [Window Titles]"}},
    {"bad_x", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 2O, 30\n",
     {"p.cfg:2: error: bad number \"2O\" for x of gauge00"}},
    {"bad_width", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20, 30, 10.5\n",
     {"p.cfg:2: error: bad number \"10.5\" for width of gauge00"}},
    {"bad_height", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20, 30, 100, 1x\n",
     {"p.cfg:2: error: bad number \"1x\" for height of gauge00"}},
    {"negative_height", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20, 30, 10, -1\n",
     {"p.cfg:2: error: height of gauge00 must not be negative"}},
    {"x_too_far", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 2147483647, 30\n",
     {"p.cfg:2: error: x of gauge00 is beyond 32767 design units"}},
    {"height_too_large", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20, 30, 100, 40000\n",
     {"p.cfg:2: error: height of gauge00 is beyond 32767 design units"}},
    {"size_mm_too_large", "[Window00]\nsize_mm=100000\n",
     {"p.cfg:2: error: size_mm=100000 is more than 32767 design units"}},
    {"bad_size_mm", "[Window00]\nsize_mm=640,x\n",
     {"p.cfg:2: error: bad number in size_mm=640,x (expected WIDTH[, HEIGHT])"}},
    {"bad_position", "[Window00]\nposition=left\n", {"p.cfg:2: error: bad number \"left\" for position"}},
    {"bad_visible", "[Window00]\nvisible=2\n", {"p.cfg:2: error: visible=2 is not 0 or 1"}},
    {"duplicate_gauge",
     "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20, 30\ngauge01=Vandor_Gauges!Clock, 200, 30\n"
     "Gauge00=Vandor_Gauges!Altimeter, 400, 30\n",
     {"p.cfg:4: warning: duplicate gauge00 (first on line 2); ignored"}},
    {"duplicate_section", "[Window00]\nvisible=1\n[window00]\nvisible=0\n",
     {"p.cfg:3: warning: duplicate section [window00] (first on line 1); its keys are ignored"}},
    {"not_module_bang_gauge", "[Window00]\ngauge00=!Airspeed, 20, 30\n",
     {"p.cfg:2: error: gauge00: \"!Airspeed\" is not MODULE!GAUGE or MODULE"}},
    {"no_place", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 20\n",
     {"p.cfg:2: error: gauge00 needs MODULE!GAUGE, x, y"}},
    {"not_key_value", "[Window00]\nvisible 1\n", {"p.cfg:2: error: line is not KEY=VALUE or [SECTION]"}},
    {"key_before_section", "visible=1\n[Window00]\n", {"p.cfg:1: error: key \"visible\" comes before any section"}},
    {"unclosed_section", "[Window00\n", {"p.cfg:1: error: section line [Window00 has no closing \"]\""}},
    {"several_in_line_order",
     "[Window00]\nfoo=1\ngauge00=Vandor_Gauges!Airspeed, x, 30\n[Bar]\n",
     {"p.cfg:2: warning: unknown key \"foo\" in [Window00]", "p.cfg:3: error: bad number \"x\" for x of gauge00",
      "p.cfg:4: warning: unknown section [Bar]"}},
};

// An empty fixture: it exists to carry the row, and the tests read it through GetParam(). Adding a
// case means adding a row to kBrokenFiles and nothing else.
class PanelConfigBroken : public testing::TestWithParam<BrokenFile> {};

TEST_P(PanelConfigBroken, GivesExactlyItsFindings) {
    // The view is made from a plain C string, so it ends at the first zero byte. A case that needs
    // a zero byte inside the file cannot be written as a BrokenFile row.
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(GetParam().text));
    EXPECT_EQ(texts(p.diagnostics), GetParam().findings);
}

// The lambda gives each test its row's name in place of a running index, so a failure reads as
// Files/PanelConfigBroken.GivesExactlyItsFindings/bad_x.
INSTANTIATE_TEST_SUITE_P(Files, PanelConfigBroken, testing::ValuesIn(kBrokenFiles),
                         [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// Files that need the module: the lint's own findings (and the reader's).
const BrokenFile kLintFiles[] = {
    {"clean",
     "[Window00]\nsize_mm=400,300\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 100\n"
     "gauge01=Vandor_Gauges!Radio_Alt, 100, 0, 100, s1\n",
     {}},
    {"underscore_for_blank", "[Window00]\ngauge00=Vandor_Gauges!Attitude_Indicator, 0, 0\n",
     {"p.cfg:2: warning: module Vandor_Gauges has no gauge \"Attitude_Indicator\"; did you mean \"Attitude "
      "Indicator\"?"}},
    {"case", "[Window00]\ngauge00=Vandor_Gauges!airspeed, 0, 0\n",
     {"p.cfg:2: warning: module Vandor_Gauges has no gauge \"airspeed\"; did you mean \"Airspeed\"?"}},
    {"typo", "[Window00]\ngauge00=Vandor_Gauges!Altimter, 0, 0\n",
     {"p.cfg:2: warning: module Vandor_Gauges has no gauge \"Altimter\"; did you mean \"Altimeter\"?"}},
    {"nothing_near", "[Window00]\ngauge00=Vandor_Gauges!Transponder, 0, 0\n",
     {"p.cfg:2: warning: module Vandor_Gauges has no gauge \"Transponder\""}},
    {"outside",
     "[Window00]\nsize_mm=300,200\ngauge00=Vandor_Gauges!Airspeed, 250, 10, 100\n",
     {"p.cfg:3: warning: gauge00 (Airspeed at 250, 10, 100 x 100) lies outside the window (300 x 200)"}},
    {"overlap",
     "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 100\ngauge01=Vandor_Gauges!Altimeter, 99, 99, 50\n"
     "gauge02=Vandor_Gauges!Clock, 100, 0, 50\n",
     {"p.cfg:3: warning: gauge01 (Altimeter at 99, 99, 50 x 50) overlaps gauge00 (Airspeed at 0, 0, 100 x 100)"}},
    // Default width from the header's size word (Radio_Alt: 90), height from the bitmap's aspect.
    {"default_size_overlap",
     "[Window00]\ngauge00=Vandor_Gauges!Radio_Alt, 0, 0\ngauge01=Vandor_Gauges!Clock, 89, 89, 10\n",
     {"p.cfg:3: warning: gauge01 (Clock at 89, 89, 10 x 10) overlaps gauge00 (Radio_Alt at 0, 0, 90 x 90)"}},
    {"parameters_not_read", "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 100, 100, s1\n",
     {"p.cfg:2: warning: gauge00 gives the parameter text \"s1\", which Airspeed does not read"}},
    {"background_in_the_parent_folder", "[Window00]\nfile=../panel.bmp\n", {"p.cfg:2: warning: cannot read /panel.bmp"}},
    {"background_on_a_drive", "[Window00]\nfile=C:\\FS2000\\panel.bmp\n",
     {"p.cfg:2: warning: file=C:\\FS2000\\panel.bmp is not a path relative to the panel's folder"}},
    {"background_absolute", "[Window00]\nfile=/etc/panel.bmp\n",
     {"p.cfg:2: warning: file=/etc/panel.bmp is not a path relative to the panel's folder"}},
    {"background_missing", "[Window00]\nfile=panel.bmp\n",
     {"p.cfg:2: warning: cannot read /nonexistent/panel.bmp"}},
    {"placard_colour_after_the_font",
     "[Window00]\ngauge00=Vandor_Gauges!Registration, 0, 0, 150, 25, tD-EABC fArial r255 g0 b0\n",
     {"p.cfg:2: warning: gauge00: \"Arial r255 g0 b0\" is all the font name: the colour keys after f are not read "
      "(write r, g and b first and f last)"}},
    {"placard_colour_first_then_the_font",
     "[Window00]\ngauge00=Vandor_Gauges!Registration, 0, 0, 150, 25, tD-EABC r255 g0 b0 fTimes New Roman\n", {}},
    {"placard_text_too_long", "[Window00]\ngauge00=Vandor_Gauges!Registration, 0, 0, 150, 25, tN12345AB\n",
     {"p.cfg:2: warning: gauge00: the placard shows 7 characters: \"N12345AB\" is cut to \"N12345A\""}},
    {"placard_without_t", "[Window00]\ngauge00=Vandor_Gauges!Registration, 0, 0, 150, 25, N123AB\n",
     {"p.cfg:2: warning: gauge00: the placard's text starts with t (\"tN123AB\"); without it the placard shows "
      "N700MS"}},
    {"callouts_with_upper_case_s", "[Window00]\ngauge00=Vandor_Gauges!Radio_Alt, 0, 0, 90, S1\n",
     {"p.cfg:2: warning: gauge00: \"S1\" leaves the callouts off: they speak only with s1 (a lower-case s directly "
      "followed by 1)"}},
    {"callouts_with_an_equals_sign", "[Window00]\ngauge00=Vandor_Gauges!Radio_Alt, 0, 0, 90, s=1\n",
     {"p.cfg:2: warning: gauge00: \"s=1\" leaves the callouts off: they speak only with s1 (a lower-case s directly "
      "followed by 1)"}},
    {"callouts_on", "[Window00]\ngauge00=Vandor_Gauges!Radio_Alt, 0, 0, 90, s1\n", {}},
    {"module_we_do_not_have_is_no_finding", "[Window00]\ngauge00=Cessna!Airspeed, 0, 0\n", {}},
    {"reader_findings_too", "[Window00]\nfoo=1\ngauge00=Vandor_Gauges!Clok, 0, 0\n",
     {"p.cfg:2: warning: unknown key \"foo\" in [Window00]",
      "p.cfg:3: warning: module Vandor_Gauges has no gauge \"Clok\"; did you mean \"Clock\"?"}},
};

// The placement rows pin down exact edges. In "overlap", gauge00 covers 0 to 99 both ways: a gauge
// at 99, 99 shares one unit with it and is reported, while the Clock at x 100 merely touches it
// and is not. In "outside", x 250 plus width 100 reaches 350, past the window's 300.
class PanelLint : public testing::TestWithParam<BrokenFile> {};

TEST_P(PanelLint, GivesExactlyItsFindings) {
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(GetParam().text));
    // The panel's path supplies the folder against which file= is resolved, and that folder does
    // not exist. So panel.bmp becomes /nonexistent/panel.bmp, and ../panel.bmp climbs out to
    // /panel.bmp. The expected messages contain these results, so changing the path here means
    // changing them too.
    const panelhost::LintResult r = panelhost::lint_panel(p, "/nonexistent/p.cfg", {module_folder()});
    // Notes are kept apart from findings and are not compared here, which is why the Cessna row
    // expects no finding at all.
    EXPECT_EQ(texts(r.findings), GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(Files, PanelLint, testing::ValuesIn(kLintFiles),
                         [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// This plain TEST may share the name PanelLint with the fixture: the parameterized tests are
// registered as Files/PanelLint, so the two suites do not clash. The module cannot be found, so
// the gauge name X cannot be judged, and that must be told as a note and not as a warning about
// the panel.
TEST(PanelLint, AModuleNotFoundIsANote) {
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view("[Window00]\ngauge00=Cessna!X, 0, 0\n"));
    const panelhost::LintResult r = panelhost::lint_panel(p, "p.cfg", {module_folder()});
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].message, "module Cessna not found; its gauges are not checked");
}

TEST(PanelNames, NearestNamePrefersBlankForUnderscoreAndCase) {
    // Two of the names share a beginning, so the lookups must pick the closer one and not the
    // first that starts alike.
    const std::vector<std::string> names = {"Radio_Alt", "Radio_Alt_Switch", "Turn Coordinator"};
    EXPECT_EQ(panelhost::nearest_name("radio_alt", names), "Radio_Alt");
    EXPECT_EQ(panelhost::nearest_name("Radio Alt Switch", names), "Radio_Alt_Switch");
    EXPECT_EQ(panelhost::nearest_name("Turn_Coordinator", names), "Turn Coordinator");
    // One letter is missing here: the full-length Radio_Alt_Switch must win over the shorter
    // Radio_Alt.
    EXPECT_EQ(panelhost::nearest_name("Radio_Alt_Swich", names), "Radio_Alt_Switch");
    // Nothing resembles Fuel, so no name may be suggested. The lint's nothing_near row shows the
    // effect: its message ends without "did you mean".
    EXPECT_EQ(panelhost::nearest_name("Fuel", names), "");
}

} // namespace

namespace {

// Gauges of two modules on one window: each runs under its own host (the
// version-610 setter through its own routines and the element-list services).
TEST(PanelRun, GaugesOfTwoModulesRunSideBySide) {
    // The setter's line gives x and y but no width, so its width has to come from the gauge
    // itself; at 59 it spans 100 to 159 and stays clear of the Clock at 200. Its module name
    // contains dots, so the split into module and gauge must happen at the exclamation mark.
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(
        "[Window00]\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 100\n"
        "gauge01=ORVANTA.Dialcomp2.Setter!ORVANTA.Dialcomp2.Setter, 100, 0\n"
        "gauge02=Vandor_Gauges!Clock, 200, 0\n"));
    // Stops here on a reader error, since windows[0] is used next and a rejected gauge line would
    // upset the indexes below.
    ASSERT_FALSE(p.has_errors());
    panelhost::PanelRun run(p.config.windows[0], {module_folder()});
    // No notes means that both modules were found in the one folder given.
    EXPECT_EQ(run.notes(), std::vector<std::string>{});
    run.tick(1.0 / 18);
    run.tick(1.0 / 18);
    for (const panelhost::PlacedGauge& g : run.gauges()) {
        // Adds the gauge's label to any failure inside the loop, which otherwise would not tell
        // which of the gauges failed.
        SCOPED_TRACE(g.label);
        // Must be an ASSERT: the next two checks go through this pointer.
        ASSERT_NE(g.instance, nullptr);
        EXPECT_TRUE(g.instance->updated);
        EXPECT_FALSE(g.instance->state.empty());
    }
    EXPECT_EQ(run.gauges()[1].w, 59);  // the setter's default size word
}

} // namespace
