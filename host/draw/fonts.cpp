#include "host/draw/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace panelhost {
namespace {

namespace fs = std::filesystem;

fs::path executable_dir() {
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return {};
    return fs::path(std::string(path, n)).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
#endif
}

std::string xml_text(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

// A configuration of the font folder alone, its rules (fonts.conf there) and
// the cache folder; null with `error` set when it cannot be made.
Config load_config(const FontSetup& setup, std::string& error) {
    const fs::path rules = fs::path(setup.font_dir) / "fonts.conf";
    std::error_code ec;
    if (!fs::is_regular_file(rules, ec)) {
        error = "the bench's fonts are missing: no " + rules.string();
        return nullptr;
    }
    // FcConfigCreate() starts empty: no font folder, no rule, no include of
    // the machine's configuration.
    Config config(FcConfigCreate());
    std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + xml_text(setup.font_dir) + "</dir>\n";
    if (!setup.cache_dir.empty()) xml += "  <cachedir>" + xml_text(setup.cache_dir) + "</cachedir>\n";
    xml += "  <include>" + xml_text(rules.string()) + "</include>\n</fontconfig>\n";
    if (!config ||
        !FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue)) {
        error = "cannot read the bench's font rules " + rules.string();
        return nullptr;
    }
    if (!FcConfigBuildFonts(config.get())) {
        error = "cannot read the bench's fonts in " + setup.font_dir;
        return nullptr;
    }
    FcFontSet* fonts = FcConfigGetFonts(config.get(), FcSetSystem);
    if (fonts == nullptr || fonts->nfont == 0) {
        error = "no font in " + setup.font_dir;
        return nullptr;
    }
    return config;
}

FcConfig* bench_config() {
    static FcConfig* const config = [] {
        std::string error;
        Config c = load_config(bench_font_setup(), error);
        if (!c) std::fprintf(stderr, "panelhost: %s; text is drawn in the machine's fonts\n", error.c_str());
        return c.release();
    }();
    return config;
}

} // namespace

FontSetup bench_font_setup() {
    const fs::path beside = executable_dir() / "fonts";
    std::error_code ec;
    if (!beside.empty() && fs::is_regular_file(beside / "fonts.conf", ec)) return {beside.string(), ""};
    return {PANELHOST_FONT_DIR, PANELHOST_FONT_CACHE_DIR};
}

const std::string& use_bench_fonts() {
    static const std::string answer = [] {
        FcConfig* config = bench_config();
        if (config == nullptr) return std::string("the bench's fonts could not be set up");
        // Cairo's toy text API asks fontconfig's current configuration.
        if (!FcConfigSetCurrent(config)) return std::string("fontconfig refused the bench's configuration");
        return std::string();
    }();
    return answer;
}

ResolvedFont resolve_bench_font(const std::string& family, double pixel_size) {
    ResolvedFont out;
    FcConfig* config = bench_config();
    if (config == nullptr) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixel_size);
    // What cairo does for a toy font face, in the same order.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) out.file = reinterpret_cast<char*>(file);
    FcBool b;
    if (FcPatternGetBool(match, FC_ANTIALIAS, 0, &b) == FcResultMatch) out.antialias = b;
    if (FcPatternGetBool(match, FC_HINTING, 0, &b) == FcResultMatch) out.hinting = b;
    int i;
    if (FcPatternGetInteger(match, FC_HINT_STYLE, 0, &i) == FcResultMatch) out.hint_style = i;
    if (FcPatternGetInteger(match, FC_LCD_FILTER, 0, &i) == FcResultMatch) out.lcd_filter = i;
    FcPatternDestroy(match);
    return out;
}

} // namespace panelhost
