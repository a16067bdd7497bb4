// The bench draws text in its own fonts, whatever the machine's fontconfig
// says: with FONTCONFIG_FILE at hostile.conf (every family DejaVu Serif from
// the machine's folders, no antialiasing; set before the first test), every
// family must still resolve to the shipped DejaVu Sans with the rendering
// rules the reference images were drawn with.
#include "host/draw/fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// The machine made hostile before any test asks fontconfig anything.
class HostileMachine : public testing::Environment {
public:
    void SetUp() override { setenv("FONTCONFIG_FILE", HOSTILE_FONTCONFIG, 1); }
};
const testing::Environment* const kHostile = testing::AddGlobalTestEnvironment(new HostileMachine);

const fs::path kShippedFont = fs::path(VANDOR_SOURCE_DIR) / "resources" / "fonts" / "DejaVuSans.ttf";

bool is_shipped_font(const std::string& file) {
    std::error_code ec;
    return !file.empty() && fs::equivalent(file, kShippedFont, ec);
}

// What the machine's own configuration (FONTCONFIG_FILE) makes of `family`.
std::string machine_font(const char* family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* f = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
        file = reinterpret_cast<char*>(f);
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

TEST(BenchFonts, TheMachineConfigurationIsHostile) {
    // Without this the tests below would prove nothing.
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_STREQ(file, HOSTILE_FONTCONFIG);
    const std::string machine = machine_font("Arial");
    EXPECT_NE(machine, "") << "fontconfig found no font under " << file;
    EXPECT_FALSE(is_shipped_font(machine)) << machine;
}

TEST(BenchFonts, EveryFamilyIsTheShippedDejaVuSans) {
    // The placard's font key, the default and fonts the machine may or may
    // not have (Liberation Sans is the metric twin Debian gives "Arial").
    for (const char* family : {"Arial", "sans-serif", "", "Liberation Sans", "DejaVu Serif", "Times New Roman",
                               "Courier New", "Arial r240 g240 b240"}) {
        const ResolvedFont font = resolve_bench_font(family, 12);
        EXPECT_TRUE(is_shipped_font(font.file)) << "\"" << family << "\" resolves to " << font.file;
    }
}

struct RenderingRow {
    double pixel_size;
    bool hinting;
};

TEST(BenchFonts, RenderingRulesOfTheReferenceImages) {
    // Antialiased, slight hinting, the default LCD filter; DejaVu Sans
    // unhinted below 7.5 pixels.
    for (const RenderingRow row : {RenderingRow{4, false}, RenderingRow{7.4, false}, RenderingRow{7.5, true},
                                   RenderingRow{12, true}, RenderingRow{40, true}}) {
        const ResolvedFont font = resolve_bench_font("Arial", row.pixel_size);
        SCOPED_TRACE(row.pixel_size);
        EXPECT_TRUE(font.antialias);
        EXPECT_EQ(font.hinting, row.hinting);
        EXPECT_EQ(font.hint_style, FC_HINT_SLIGHT);
        EXPECT_EQ(font.lcd_filter, FC_LCD_DEFAULT);
    }
}

TEST(BenchFonts, CairoDrawsInTheShippedFont) {
    // What the renderer does: cairo's toy text API, after use_bench_fonts().
    ASSERT_EQ(use_bench_fonts(), "");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    ASSERT_EQ(cairo_scaled_font_get_type(scaled), CAIRO_FONT_TYPE_FT);
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
    EXPECT_STREQ(face->style_name, "Book");
    cairo_ft_scaled_font_unlock_face(scaled);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(BenchFonts, AnInstalledBenchReadsTheFilesBesideItWithoutACache) {
    // dist/native/fonts: the same font and rules, no cache folder, and not a
    // word from fontconfig on stderr.
    const fs::path dir = fs::current_path() / "installed_fonts";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"fonts.conf", "DejaVuSans.ttf"}) fs::copy_file(kShippedFont.parent_path() / f, dir / f);
    testing::internal::CaptureStderr();
    const ResolvedFont font = resolve_font({dir.string(), ""}, "Arial", 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(font.error, "");
    EXPECT_TRUE(fs::equivalent(font.file, dir / "DejaVuSans.ttf")) << font.file;
    EXPECT_EQ(font.hint_style, FC_HINT_SLIGHT);
    EXPECT_FALSE(fs::exists(dir / "cache"));
    fs::remove_all(dir);
}

TEST(BenchFonts, AMissingFolderIsSaidNotDrawnInSilence) {
    const ResolvedFont font = resolve_font({"/nonexistent/fonts", ""}, "Arial", 12);
    EXPECT_EQ(font.error, "the bench's fonts are missing: no /nonexistent/fonts/fonts.conf");
    EXPECT_EQ(font.file, "");
}

TEST(BenchFonts, TheSetupIsTheSourceTreeOrBesideTheExecutable) {
    const FontSetup setup = bench_font_setup();
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(setup.font_dir, kShippedFont.parent_path(), ec)) << setup.font_dir;
    EXPECT_NE(setup.cache_dir, "");
}

} // namespace
} // namespace panelhost
