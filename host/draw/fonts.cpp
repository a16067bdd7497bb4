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
    // With a cache folder the font folder is fontconfig's (scanned once,
    // then read from the cache); without one each font file is read as an
    // application font, which writes no cache anywhere (a folder without a
    // cache would have fontconfig complain on stderr on every run).
    std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    if (!setup.cache_dir.empty()) {
        xml += "  <dir>" + xml_text(setup.font_dir) + "</dir>\n";
        xml += "  <cachedir>" + xml_text(setup.cache_dir) + "</cachedir>\n";
    }
#ifdef _WIN32
    else {
        // Windows' fontconfig warns of a configuration without a cache
        // folder and then adds the user's, which may not be there (Wine
        // without a profile); with no <dir> nothing is cached, so the font
        // folder itself serves.
        xml += "  <cachedir>" + xml_text(setup.font_dir) + "</cachedir>\n";
    }
#endif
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
    if (setup.cache_dir.empty()) {
        for (const fs::directory_entry& e : fs::directory_iterator(setup.font_dir, ec)) {
            const std::string ext = e.path().extension().string();
            if ((ext == ".ttf" || ext == ".otf") &&
                !FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(e.path().string().c_str()))) {
                error = "cannot read the font " + e.path().string();
                return nullptr;
            }
        }
    }
    int count = 0;
    for (const FcSetName set : {FcSetSystem, FcSetApplication})
        if (const FcFontSet* fonts = FcConfigGetFonts(config.get(), set)) count += fonts->nfont;
    if (count == 0) {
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

// What cairo makes of a toy font face of `family` at `pixel_size`, in the
// same order: the pattern rules, fontconfig's defaults, the best match.
ResolvedFont resolve(FcConfig* config, const std::string& family, double pixel_size) {
    ResolvedFont out;
    if (config == nullptr) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixel_size);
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
    return resolve(bench_config(), family, pixel_size);
}

ResolvedFont resolve_font(const FontSetup& setup, const std::string& family, double pixel_size) {
    std::string error;
    const Config config = load_config(setup, error);
    ResolvedFont out = resolve(config.get(), family, pixel_size);
    out.error = error;
    return out;
}

} // namespace panelhost
