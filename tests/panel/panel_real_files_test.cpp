// panel.cfg files as other aircraft have them, read the way the simulator
// reads them: comments after values, empty fields, invisible gauges, the 98
// form, Windows file names, parent folders, files that are not files, odd
// encodings and line ends, keys of other editions, and the lint's checks of
// titles, idents and window sizes. Each row: the file, the exact messages it
// gives, and where it matters what is read or drawn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/panel/canvas.h"
#include "host/panel/config.h"
#include "host/panel/lint.h"
#include "host/panel/run.h"

namespace {

namespace fs = std::filesystem;
using panelhost::Diagnostic;

// This helper and texts() repeat those of the other test file. Both pairs sit in unnamed
// namespaces, so they do not collide when the files are linked into one program.
std::string module_folder() { return fs::path(VANDOR_MODULE_PATH).parent_path().string(); }

std::vector<std::string> texts(const std::vector<Diagnostic>& list) {
    std::vector<std::string> out;
    for (const Diagnostic& d : list) out.push_back(panelhost::format_diagnostic("p.cfg", d));
    return out;
}

// An uncompressed 24-bit bitmap of one colour (0xRRGGBB).
std::string bitmap_file(int w, int h, std::uint32_t rgb) {
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 8 gives 24 bytes and needs no
    // padding; a width of 1 gives 3 bytes, rounded up to 4.
    const int row = (w * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. An 8 x 4 bitmap
    // takes 54 + 4 * 24 = 150 bytes.
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * h);
    // Starting from zeros leaves the header fields that are not written below at 0, among them the
    // compression field, where 0 means uncompressed. The row padding is zero as well.
    std::string b(size, '\0');
    // Writes the low n bytes of v, lowest byte first, as the bitmap format wants whatever the
    // machine's own byte order is. For example put(10, 54, 4) stores 36 00 00 00 in hex.
    const auto put = [&b](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // In order: file size, offset of the pixels, size of the info header, width, height, colour
    // planes, bits per pixel. A positive height means that rows are stored bottom up, which makes
    // no difference with a single colour.
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4), put(26, 1, 2), put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y) * row + x * 3;
            // A 24-bit pixel is stored blue, green, red, so 0x0000FF becomes the bytes FF 00 00.
            b[at] = static_cast<char>(rgb), b[at + 1] = static_cast<char>(rgb >> 8), b[at + 2] = static_cast<char>(rgb >> 16);
        }
    return b;
}

// ---- the gauge line, field by field

struct GaugeRow {
    // Also the test's name, so it has to be unique in the table and free of blanks and
    // punctuation.
    const char* name;
    const char* line;  // after "gauge00="
    std::string module, gauge;
    // True for a line that gives a bare name without an exclamation mark. The name then stands for
    // both the module and the gauge.
    bool first_gauge;
    int x, y;
    // Unset and 0 are different results: an empty field leaves the size unset, while a written 0,
    // 0 as in the zero_size_sound_gauge row must arrive as two zeros.
    std::optional<int> w, h;
    std::optional<std::string> parameters;
    std::vector<std::string> messages;
};

// Empty fields hold their place. In "766, 172, 221,, FO" the fifth field is empty, so the height
// is unset and FO is the parameter. A comma at the very end, as in "800, 0,", adds neither a size
// nor a parameter. Comments are cut before the fields are split, so "614 // 2D HUD" is the height
// 614.
const GaugeRow kGaugeRows[] = {
    {"comment_after_a_value", "Some!Hud, 0, 0, 345, 614 // 2D HUD", "Some", "Hud", false, 0, 0, 345, 614, {}, {}},
    {"semicolon_comment", "Mod!Dial, 5, 6, 100 ; note", "Mod", "Dial", false, 5, 6, 100, {}, {}, {}},
    {"comment_after_the_parameter", "Vandor_Gauges!Radio_Alt, 1, 2, 90, s1 // speaks", "Vandor_Gauges", "Radio_Alt",
     false, 1, 2, 90, {}, "s1", {}},
    {"empty_height_then_parameter", "Mod!EADI, 766, 172, 221,, FO", "Mod", "EADI", false, 766, 172, 221, {}, "FO", {}},
    {"empty_width_and_height", "Mod!EADI, 1, 2, , , FO", "Mod", "EADI", false, 1, 2, {}, {}, "FO", {}},
    {"trailing_comma_is_no_parameter", "Mod!HSI, 800, 0,", "Mod", "HSI", false, 800, 0, {}, {}, {}, {}},
    {"zero_size_sound_gauge", "Sound!Engine, 0, 0, 0, 0", "Sound", "Engine", false, 0, 0, 0, 0, {}, {}},
    {"bare_name_of_the_98_edition", "ORVANTA.Dialcomp2.Setter, 10, 10, 59", "ORVANTA.Dialcomp2.Setter",
     "ORVANTA.Dialcomp2.Setter", true, 10, 10, 59, {}, {}, {}},
    {"empty_x", "Mod!Dial, , 6", "Mod", "Dial", false, 0, 6, {}, {}, {}, {"p.cfg:2: warning: gauge00 gives no x; read as 0"}},
};

class RealGaugeLine : public testing::TestWithParam<GaugeRow> {};

TEST_P(RealGaugeLine, ReadsAsTheSimulatorDoes) {
    const GaugeRow& r = GetParam();
    const panelhost::PanelParse p =
        panelhost::parse_panel_config("[Window00]\ngauge00=" + std::string(r.line) + "\n");
    EXPECT_EQ(texts(p.diagnostics), r.messages);
    // The gauge must survive even where a message is given: the empty_x row draws a warning, yet
    // its gauge is kept with x read as 0. Both ASSERTs guard the indexing that follows.
    ASSERT_EQ(p.config.windows.size(), 1u);
    ASSERT_EQ(p.config.windows[0].gauges.size(), 1u);
    const panelhost::PanelGauge& g = p.config.windows[0].gauges[0];
    EXPECT_EQ(g.module, r.module);
    EXPECT_EQ(g.gauge, r.gauge);
    EXPECT_EQ(g.first_gauge, r.first_gauge);
    EXPECT_EQ(g.x, r.x);
    EXPECT_EQ(g.y, r.y);
    // Optionals compare equal when both are unset or both hold the same value, so a 0 in place of
    // an unset width would fail here.
    EXPECT_EQ(g.width, r.w);
    EXPECT_EQ(g.height, r.h);
    EXPECT_EQ(g.parameters, r.parameters);
}

INSTANTIATE_TEST_SUITE_P(Lines, RealGaugeLine, testing::ValuesIn(kGaugeRows),
                         [](const testing::TestParamInfo<GaugeRow>& info) { return std::string(info.param.name); });

// ---- whole files the reader alone judges

struct FileRow {
    std::string name;
    // A std::string and not a C string, because some rows contain zero bytes and others are put
    // together at run time.
    std::string text;
    std::vector<std::string> messages;  // exactly these, in line order
};

// Puts a zero byte after each character, which is correct UTF-16 for ASCII input alone. With the
// mark the text starts with FF FE; without it the reader has to recognise the encoding from the
// zero bytes, and both rows expect the same messages.
std::string utf16le(std::string_view ascii, bool mark) {
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) out += c, out += '\0';
    return out;
}

std::vector<FileRow> reader_rows() {
    // The row with control bytes passes its length of 19, since a string built from the literal
    // alone would end at the zero byte after "fo". The long_token_cut row uses a key of 1 << 20 =
    // 1048576 bytes, of which a message may quote the first 64, followed by the full size.
    return {
        {"comment_after_size_and_visible", "[Window00]\nsize_mm=640, 480 // the panel\nvisible=1 ; shown\n", {}},
        {"comment_after_a_section", "[Window00] ; main\nfoo=1\n", {"p.cfg:2: warning: unknown key \"foo\" in [Window00]"}},
        {"negative_width", "[Window00]\ngauge00=Mod!G, 0, 0, -5\n",
         {"p.cfg:2: error: width of gauge00 must not be negative"}},
        {"lone_cr_line_ends", "[Window00]\rsize_mm=640\rfoo=1\r", {"p.cfg:3: warning: unknown key \"foo\" in [Window00]"}},
        {"mixed_line_ends", "[Window00]\r\nvisible=1\rfoo=1\n", {"p.cfg:3: warning: unknown key \"foo\" in [Window00]"}},
        {"utf16_with_mark", utf16le("[Window00]\r\nfoo=1\r\n", true),
         {"p.cfg:1: note: the file is UTF-16 (little-endian); read as such (the simulator reads 8-bit text)",
          "p.cfg:2: warning: unknown key \"foo\" in [Window00]"}},
        {"utf16_without_mark", utf16le("[Window00]\nfoo=1\n", false),
         {"p.cfg:1: note: the file is UTF-16 (little-endian); read as such (the simulator reads 8-bit text)",
          "p.cfg:2: warning: unknown key \"foo\" in [Window00]"}},
        {"nul_and_control_bytes_escaped", std::string("[Window00]\nfo\0o\x1b=1\n", 19),
         {"p.cfg:2: warning: unknown key \"fo\\x00o\\x1B\" in [Window00]"}},
        {"long_token_cut", "[Window00]\n" + std::string(1 << 20, 'k') + "=1\n",
         {"p.cfg:2: warning: unknown key \"" + std::string(64, 'k') + "... (1048576 bytes)\" in [Window00]"}},
        {"keys_of_later_editions_noted_once",
         "[Window00]\nalpha_blend=1\nno_luminous=1\nfile_1024_night=n.bmp\ntextures_below_panel=1\n"
         "disable_alpha_write=1\n[Window01]\nalpha_blend=1\n",
         {"p.cfg:2: note: alpha_blend= is read by later editions of the simulator (2002 and after); this bench ignores it",
          "p.cfg:3: note: no_luminous= is read by later editions of the simulator (2002 and after); this bench ignores it",
          "p.cfg:4: note: file_1024_night= is read by later editions of the simulator (2002 and after); this bench "
          "ignores it",
          "p.cfg:5: note: textures_below_panel= is read by later editions of the simulator (2002 and after); this "
          "bench ignores it",
          "p.cfg:6: note: disable_alpha_write= is read by later editions of the simulator (2002 and after); this "
          "bench ignores it"}},
        {"sections_of_other_editions",
         "[VCockpit01]\ngauge00=Mod!G, 0, 0\n[VCockpit02]\n[VPainting01]\n[8 Bit Colors]\nfoo=1\n",
         {"p.cfg:1: note: [VCockpitNN] (the virtual cockpit) is read by later editions of the simulator (2002 and "
          "after); this bench ignores it",
          "p.cfg:4: note: [VPaintingNN] (the virtual cockpit) is read by later editions of the simulator (2002 and "
          "after); this bench ignores it",
          "p.cfg:5: note: [8 Bit Colors] is read by Flight Simulator 98 (its 256-colour screens); this bench ignores "
          "it"}},
        {"typo_of_a_key", "[Window00]\nsize_m=640\nalpha_blnd=1\nzzzz=1\n",
         {"p.cfg:2: warning: unknown key \"size_m\" in [Window00]; did you mean \"size_mm\"?",
          "p.cfg:3: warning: unknown key \"alpha_blnd\" in [Window00]; did you mean \"alpha_blend\"?",
          "p.cfg:4: warning: unknown key \"zzzz\" in [Window00]"}},
        {"one_ident_for_two_windows", "[Window00]\nident=MAIN\n[Window01]\nident=main\n",
         {"p.cfg:4: warning: ident=main is also [Window00]'s (line 2)"}},
        {"title_without_section_and_section_without_title",
         "[Window Titles]\nWindow00=Main\nWindow02=Radios\n[Window00]\n[Window01]\n",
         {"p.cfg:3: warning: Window02 has a title but there is no [Window02]",
          "p.cfg:5: warning: [Window01] has no title in [Window Titles]: the simulator's menu does not list it"}},
        {"one_digit_and_three_digit_window_numbers", "[Window0]\n[Window001]\n",
         {"p.cfg:1: warning: [Window0] is taken as window 00, but the simulator reads only [Window00]",
          "p.cfg:2: warning: [Window001] is taken as window 01, but the simulator reads only [Window01]"}},
        {"window_number_twice", "[Window00]\n[Window000]\n",
         {"p.cfg:2: warning: [Window000] is taken as window 00, but the simulator reads only [Window00]",
          "p.cfg:2: warning: [Window000] is window 0 again (first on line 1); its keys are ignored"}},
        {"one_digit_title", "[Window Titles]\nWindow0=Main\n[Window00]\n",
         {"p.cfg:2: warning: window0 is taken as the title of window 00, but the simulator reads only Window00"}},
        {"bad_background_color", "[Window00]\nbackground_color=0,0\n",
         {"p.cfg:2: warning: background_color=0,0 is not R,G,B (each 0 to 255); ignored"}},
    };
}

class RealFile : public testing::TestWithParam<FileRow> {};

TEST_P(RealFile, GivesExactlyItsMessages) {
    // The view is built from a std::string and spans its full length, so zero bytes in the middle
    // reach the reader.
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(GetParam().text));
    EXPECT_EQ(texts(p.diagnostics), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Files, RealFile, testing::ValuesIn(reader_rows()),
                         [](const testing::TestParamInfo<FileRow>& info) { return info.param.name; });

TEST(RealFile, BackgroundColourIsRead) {
    // Blanks around the numbers and the trailing comment must not stop the colour from being read.
    // Contrast the bad_background_color row, where two numbers instead of three give a warning.
    const auto p = panelhost::parse_panel_config(std::string_view("[Window00]\nbackground_color=10, 20,30 ; navy\n"));
    ASSERT_EQ(p.config.windows.size(), 1u);
    // The colour is optional, and the next line dereferences it.
    ASSERT_TRUE(p.config.windows[0].background_color);
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces and the template list.
    EXPECT_EQ(*p.config.windows[0].background_color, (std::array<std::uint8_t, 3>{10, 20, 30}));
}

TEST(RealFile, TitlesInWindows1252AreReadAsUtf8) {
    // The literal is broken before Cub because a hex escape takes every hex digit that follows:
    // written together, \x93C would be read as one number too large for a character. The two
    // titles use different encodings within one file, so the choice cannot be made once for the
    // whole file.
    const auto p = panelhost::parse_panel_config(std::string_view(
        "[Window Titles]\nWindow00=\x93" "Cub\x94 \x80 \xE9\nWindow01=Caf\xC3\xA9\n[Window00]\n[Window01]\n"));
    ASSERT_EQ(p.config.windows.size(), 2u);
    // The Windows-1252 bytes 93, 94, 80 and E9 are the curly quotes, the euro sign and an e with
    // an acute accent.
    EXPECT_EQ(p.config.windows[0].title, "\u201C" "Cub" "\u201D \u20AC \u00E9");
    EXPECT_EQ(p.config.windows[1].title, "Caf\u00E9");  // UTF-8 already: kept
}

// ---- panels on disk: lint and what panel draws

// A folder of files for one case; `panel` is the panel.cfg's path in it.
struct Tree {
    fs::path root;
    explicit Tree(const std::string& name) {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::path(testing::TempDir()) / ("real_" + name + "_" + std::to_string(::getpid()));
        // Clears what an earlier run may have left under the same name, so stray files cannot make
        // a missing bitmap appear to be there.
        fs::remove_all(root);
        fs::create_directories(root / "aircraft" / "panel");
    }
    // Runs also when an ASSERT leaves the test early. A Tree must not be copied: the first of the
    // copies to go would delete the folder the other still uses.
    ~Tree() { fs::remove_all(root); }
    std::string panel() const { return (root / "aircraft" / "panel" / "panel.cfg").string(); }
    void write(const std::string& relative, const std::string& bytes) const {
        // Makes missing folders on the way, so writing "aircraft/panel/sub/x" is also how a row
        // gets a folder named sub.
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before anything reads them. Binary mode keeps line ends and bitmap bytes as given.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
};

struct DiskRow {
    // Serves as the name of the test and of its Tree, and the test body compares it to pick out
    // the device row.
    const char* name;
    std::string panel;                                       // the panel.cfg's text
    std::vector<std::pair<std::string, std::string>> files;  // under the tree's root: "aircraft/panel/x.bmp"
    std::vector<std::string> findings;                       // of lint; "ROOT" stands for the tree's root
    // Pixels of window 00 as panel draws it: x, y, 0xRRGGBB.
    std::vector<std::array<std::uint32_t, 3>> pixels;
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at every
    // position and the loop would not end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// At 8 x 4 the pixel 7, 3 is the bottom right corner; the backslash_and_parent_folder row checks
// it there.
const std::string kBlueBmp = bitmap_file(8, 4, 0x0000FF);

// File names are matched the Windows way: from aircraft/panel, "..\Shared\panel.bmp" must reach
// aircraft/shared/PANEL.BMP, with backslashes as separators and the case of folder and file
// ignored.
std::vector<DiskRow> disk_rows() {
    // Among the zero-size gauges two share the place 0, 0 and a third lies at 500, 500 in a 100 x
    // 100 window, and still neither an overlap nor an outside warning may appear. The
    // largest-window row uses 32767, the reader's own limit, so the reader accepts it and the
    // warning concerns the bench's 8192.
    return {
        {"case_blind_bitmap", "[Window00]\nfile=Radio_Stack_BG.bmp\n", {{"aircraft/panel/radio_stack_bg.bmp", kBlueBmp}},
         {}, {{{1, 1, 0x0000FF}}}},
        {"backslash_and_parent_folder", "[Window00]\nfile=..\\Shared\\panel.bmp\n", {{"aircraft/shared/PANEL.BMP", kBlueBmp}},
         {}, {{{7, 3, 0x0000FF}}}},
        {"file_is_a_folder",
         "[Window00]\nfile=sub\nfoo=1\ngauge00=Vandor_Gauges!Clok, 0, 0\n", {{"aircraft/panel/sub/x", ""}},
         {"p.cfg:2: warning: ROOT/aircraft/panel/sub is a folder, not a file",
          "p.cfg:3: warning: unknown key \"foo\" in [Window00]",
          "p.cfg:4: warning: module Vandor_Gauges has no gauge \"Clok\"; did you mean \"Clock\"?"},
         {}},
        {"file_is_a_device", "[Window00]\nfile=" + std::string(40, '.') + "\n", {}, {}, {}},  // replaced below
        {"background_color_drawn", "[Window00]\nsize_mm=40,20\nbackground_color=255,0,0\n", {}, {},
         {{{0, 0, 0xFF0000}, {39, 19, 0xFF0000}}}},
        {"background_color_where_the_bitmap_is_missing",
         "[Window00]\nsize_mm=40,20\nfile=gone.bmp\nbackground_color=0,255,0\n", {},
         {"p.cfg:3: warning: cannot read ROOT/aircraft/panel/gone.bmp"}, {{{5, 5, 0x00FF00}}}},
        {"zero_size_gauges_are_neither_drawn_nor_checked",
         "[Window00]\nsize_mm=100,100\nbackground_color=0,0,255\ngauge00=Vandor_Gauges!Airspeed, 0, 0, 0, 0\n"
         "gauge01=Vandor_Gauges!Clock, 0, 0, 0, 0\ngauge02=Vandor_Gauges!Altimeter, 500, 500, 0, 0\n",
         {}, {}, {{{1, 1, 0x0000FF}, {32, 32, 0x0000FF}}}},
        {"module_name_case_blind", "[Window00]\ngauge00=vandor_gauges!Altimter, 0, 0\n", {},
         {"p.cfg:2: warning: module vandor_gauges has no gauge \"Altimter\"; did you mean \"Altimeter\"?"}, {}},
        {"no_height_and_no_bitmap", "[Window00]\nsize_mm=640\n", {},
         {"p.cfg:2: warning: [Window00] has no height: size_mm gives none and no background bitmap gives its aspect "
          "(the bench draws it as high as its gauges reach)"},
         {}},
        {"larger_than_the_bench_draws", "[Window00]\nsize_mm=32767,32767\n", {},
         {"p.cfg:2: warning: [Window00] is 32767 x 32767 design units; the bench draws at most 8192 a side"}, {}},
    };
}

class RealPanelOnDisk : public testing::TestWithParam<DiskRow> {};

TEST_P(RealPanelOnDisk, LintsAndDrawsAsTheSimulatorFindsItsFiles) {
    // A copy, because the device row gets its text and its findings filled in below, while the
    // parameter itself is constant.
    DiskRow row = GetParam();
    Tree tree(row.name);
    if (std::string(row.name) == "file_is_a_device") {
        // As many ".." as reach the root, then /dev/zero: read whole, it never ends.
        std::string up;
        // One step up for each folder, with the root itself left out. A panel in
        // /tmp/real_x/aircraft/panel gives four. The number has to be worked out here, because the
        // depth of the temporary folder is not known before the run.
        for (const auto& part : fs::path(tree.panel()).parent_path()) if (part != "/") up += "..\\";
        row.panel = "[Window00]\nfile=" + up + "dev\\zero\n";
        // The expected path is formed the same way: the panel's folder followed by the steps up
        // normalises to "/", and with "dev/zero" added the message names /dev/zero.
        row.findings = {"p.cfg:2: warning: " +
                        (fs::path(tree.panel()).parent_path() / fs::path(replaced(up, "\\", "/"))).lexically_normal().string() +
                        "dev/zero is not a regular file (a pipe, a device or a socket)"};
    }
    // The files must be in place before the lint runs. The parse below takes the same text from
    // memory; the path handed to lint_panel is what leads it to the files beside the panel.
    tree.write("aircraft/panel/panel.cfg", row.panel);
    for (const auto& [name, bytes] : row.files) tree.write(name, bytes);
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(row.panel));
    const panelhost::LintResult r = panelhost::lint_panel(p, tree.panel(), {module_folder()});
    std::vector<std::string> want;
    // ROOT can be filled in no earlier than here, as the root's name contains the process id.
    for (const std::string& f : row.findings) want.push_back(replaced(f, "ROOT", tree.root.string()));
    EXPECT_EQ(texts(r.findings), want);
    // A row without pixels checks the lint alone, and no window is run or drawn for it.
    if (row.pixels.empty()) return;
    // Uses at(), so a row whose text yields no window throws and fails instead of reading past the
    // end.
    panelhost::PanelRun run(p.config.windows.at(0), {module_folder()});
    run.tick(0);
    // The canvas gets the panel's path as well, since it looks up the background bitmap itself.
    // The row with the missing bitmap expects the background colour to be drawn in its place.
    panelhost::PanelCanvas canvas(run, tree.panel());
    canvas.draw();
    for (const auto& [x, y, rgb] : row.pixels) {
        // The stride is the distance in bytes between two rows and a pixel takes 4 bytes, so pixel
        // 39, 19 lies at 19 * stride + 156. The stride is asked for and not computed from the
        // width, because rows may be padded.
        const auto* at = canvas.pixels() + static_cast<std::ptrdiff_t>(y) * canvas.stride() + x * 4;
        std::uint32_t px;
        // Copying the bytes avoids reading an integer through a byte pointer, which need not be
        // aligned for it.
        std::memcpy(&px, at, 4);
        // The mask drops the top byte, which is not part of the 0xRRGGBB value in the table.
        EXPECT_EQ(px & 0xFFFFFF, rgb) << "pixel " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, RealPanelOnDisk, testing::ValuesIn(disk_rows()),
                         [](const testing::TestParamInfo<DiskRow>& info) { return std::string(info.param.name); });

TEST(RealPanelOnDisk, APipeIsRefusedWithoutWaiting) {
    Tree tree("pipe");
    const fs::path fifo = tree.root / "aircraft" / "panel" / "fifo.bmp";
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. The kind of file therefore has to be checked before it is opened, or this test
    // would hang and not fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = "[Window00]\nfile=fifo.bmp\n";
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(text));
    const panelhost::LintResult r = panelhost::lint_panel(p, tree.panel(), {module_folder()});
    EXPECT_EQ(texts(r.findings),
              std::vector<std::string>{"p.cfg:2: warning: " + fifo.string() +
                                       " is not a regular file (a pipe, a device or a socket)"});
    std::ostringstream err;
    EXPECT_FALSE(panelhost::read_panel_file(fifo.string(), err));
    // Has to come before the next call, which shares the same stream and may add its own message
    // to it.
    EXPECT_EQ(err.str(), "panelhost: " + fifo.string() + " is not a regular file (a pipe, a device or a socket)\n");
    // A folder given as the panel file is refused too.
    EXPECT_FALSE(panelhost::read_panel_file(tree.root.string(), err));
}

// What the run shows for lines written the way real panels write them.
TEST(RealPanelRun, GapsAndTheBareNameReachTheGauges) {
    // Three habits in one file: an empty height before the parameter, a bare name followed by a
    // comment, and a comma at the end of the line. The lines end in CR LF, and the CR must not end
    // up in the parameter text or the size.
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(
        "[Window00]\r\ngauge00=Vandor_Gauges!Registration, 10, 10, 150,, tN123AB\r\n"
        "gauge01=ORVANTA.Dialcomp2.Setter, 200, 10, 59 // the course setter\r\n"
        "gauge02=Vandor_Gauges!HSI, 300, 0,\r\n"));
    ASSERT_EQ(texts(p.diagnostics), std::vector<std::string>{});
    panelhost::PanelRun run(p.config.windows[0], {module_folder()});
    run.tick(0);
    ASSERT_EQ(run.gauges().size(), 3u);
    for (const panelhost::PlacedGauge& g : run.gauges()) ASSERT_NE(g.instance, nullptr) << g.label;
    std::string text;
    // Keeps the last text that is not empty among the gauge's state elements. The t of tN123AB
    // marks the text and is not shown, so N123AB is expected.
    for (const auto& e : run.gauges()[0].instance->state)
        if (!e.text.empty()) text = e.text;
    EXPECT_EQ(text, "N123AB");
    EXPECT_EQ(run.gauges()[1].w, 59);
    // The comma at the end of the HSI line must not reach the gauge as a parameter.
    EXPECT_FALSE(run.gauges()[2].config->parameters);
}

// Each module is loaded once for the whole file, however many windows use it.
TEST(RealPanelLint, ManyWindowsOfOneModuleLintQuickly) {
    std::string text;
    // Numbers below 10 get a leading zero, since [Window7] would draw the warning that the
    // simulator reads only [Window07]. From 100 on the three digits stand as they are. Each Clock
    // of 100 units fits its window of 200, so the file has nothing to report.
    for (int i = 0; i < 400; ++i)
        text += "[Window" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "]\nsize_mm=200,200\n" +
                "gauge00=Vandor_Gauges!Clock, 0, 0, 100\n";
    const panelhost::PanelParse p = panelhost::parse_panel_config(std::string_view(text));
    // Starts after the parse, so the limit below concerns the lint alone. The steady clock is not
    // moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    const panelhost::LintResult r = panelhost::lint_panel(p, "/nonexistent/p.cfg", {module_folder()});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(texts(r.findings), std::vector<std::string>{});
    // For 400 windows this leaves under 4 ms each on average.
    EXPECT_LT(seconds, 1.5);
}

// ---- whole panels written the way panel editors of the time wrote them

struct WholePanel {
    const char* file;  // under tests/panel/cfg/
    // Warnings and errors, from the reader and the lint together, in line order.
    std::vector<std::string> findings;
    // Here the reader's own notes, such as the one on alpha_blend, stand in line order with the
    // lint's note on a module not found. In the reader's diagnostics, which RealFile compares,
    // notes and warnings share one list.
    std::vector<std::string> notes;
};

// The one overlap is real: the Altimeter spans x 130 to 230 and y 150 to 250, and the Clock's
// corner at 200, 200 lies inside it.
const WholePanel kWholePanels[] = {
    {"fs2000_editor.cfg",
     {"p.cfg:24: warning: gauge05 (Clock at 200, 200, 60 x 60) overlaps gauge04 (Altimeter at 130, 150, 100 x 100)"},
     {"p.cfg:17: note: alpha_blend= is read by later editions of the simulator (2002 and after); this bench ignores it",
      "p.cfg:30: note: module Sound_Engine not found; its gauges are not checked",
      "p.cfg:34: note: [VCockpitNN] (the virtual cockpit) is read by later editions of the simulator (2002 and after); "
      "this bench ignores it"}},
    {"fs98_setter.cfg", {}, {"p.cfg:14: note: [8 Bit Colors] is read by Flight Simulator 98 (its 256-colour screens); "
                             "this bench ignores it"}},
};

class RealWholePanel : public testing::TestWithParam<WholePanel> {};

TEST_P(RealWholePanel, LintsCleanButForWhatIsReallyThere) {
    const fs::path path = fs::path(VANDOR_SOURCE_DIR) / "tests" / "panel" / "cfg" / GetParam().file;
    std::ostringstream err;
    const std::optional<panelhost::PanelParse> p = panelhost::read_panel_file(path.string(), err);
    // The result is empty when the file cannot be read, and the text collected in err then says
    // why.
    ASSERT_TRUE(p) << err.str();
    // Warnings and notes do not count as errors: the first panel has an overlap warning and must
    // still pass here.
    EXPECT_FALSE(p->has_errors());
    const panelhost::LintResult r = panelhost::lint_panel(*p, path.string(), {module_folder()});
    EXPECT_EQ(texts(r.findings), GetParam().findings);
    EXPECT_EQ(texts(r.notes), GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(Panels, RealWholePanel, testing::ValuesIn(kWholePanels),
                         [](const testing::TestParamInfo<WholePanel>& info) {
                             std::string n = info.param.file;
                             // Cuts the name at the dot, as a test name may not contain one:
                             // fs2000_editor.cfg becomes fs2000_editor.
                             return n.substr(0, n.find('.'));
                         });

TEST(RealWholePanel, TheEditorsPanelReadsItsTitlesGapsAndBitmap) {
    const fs::path path = fs::path(VANDOR_SOURCE_DIR) / "tests" / "panel" / "cfg" / "fs2000_editor.cfg";
    std::ostringstream err;
    const auto p = panelhost::read_panel_file(path.string(), err);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->config.windows.size(), 2u);
    EXPECT_EQ(p->config.windows[0].title, "Cockpit \xC3\xA9quip\xC3\xA9");  // Windows-1252, kept as UTF-8
    EXPECT_EQ(p->config.windows[1].title, "Radios");
    const panelhost::PanelWindow& w = p->config.windows[0];
    // Guards the indexes up to 6 used below.
    ASSERT_EQ(w.gauges.size(), 7u);
    EXPECT_EQ(w.gauges[1].parameters, "s1");
    EXPECT_FALSE(w.gauges[1].height);
    EXPECT_EQ(w.gauges[2].parameters, "tN123AB");
    // An invisible gauge stays in the window's list, so the numbering of the others is not
    // disturbed.
    EXPECT_TRUE(w.gauges[6].invisible());
    panelhost::PanelRun run(w, {module_folder()});
    run.tick(0);
    // The real path is needed here, because the bitmap is looked for beginning at the panel's own
    // folder.
    panelhost::PanelCanvas canvas(run, path.string());
    canvas.draw();
    EXPECT_EQ(canvas.width(), 400);
    EXPECT_EQ(canvas.height(), 300);
    // Asked for after draw(), so that anything noted while drawing is included.
    EXPECT_EQ(canvas.take_notes(), std::vector<std::string>{});  // its bitmap, named in another case, is found
}

} // namespace
