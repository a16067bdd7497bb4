// Shared by the fuzz targets: the module loaded once per process, and the
// documented rules of the parameter texts, written from their description
// (not from the module's code) so that the targets can compare.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/host.h"
#include "host/core/loader.h"

namespace fuzzsupport {

// Vandor_Gauges and a host serving it, made at the first use.
struct LoadedVandor {
    panelhost::LoadedModule module;
    std::unique_ptr<panelhost::Host> host;

    static LoadedVandor& get() {
        static LoadedVandor* loaded = [] {
            auto* l = new LoadedVandor;
            std::string error;
            if (!l->module.open(VANDOR_MODULE_PATH, error)) {
                std::fprintf(stderr, "fuzz: %s\n", error.c_str());
                std::abort();
            }
            l->host = std::make_unique<panelhost::Host>(l->module);
            return l;
        }();
        return *loaded;
    }
};

// The text a gauge sees: the fuzz input up to its first zero byte.
inline std::string c_text(const std::uint8_t* data, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}

// The key search's rule: a key counts when its first occurrence lies before
// the first comment character ("/", "#", "'") of every kind. Read from the
// left, that is: whichever comes first, the key or a comment character,
// decides.
inline std::optional<std::size_t> documented_find(std::string_view text, char key) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == key) return i;
        if (text[i] == '/' || text[i] == '#' || text[i] == '\'') return std::nullopt;
    }
    return std::nullopt;
}

// A number after a key, as the standard decimal conversion reads it: blanks
// skipped, an optional sign, digits up to the first non-digit; no digits, 0.
struct DecimalValue {
    bool negative = false;
    bool above_255 = false;  // magnitude above 255 (exact value not needed)
    unsigned small = 0;      // the magnitude when not above 255
};
inline DecimalValue documented_decimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    DecimalValue v;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) v.negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v.above_255) continue;
        v.small = v.small * 10 + static_cast<unsigned>(s[i] - '0');
        if (v.small > 255) v.above_255 = true;
    }
    if (v.small == 0 && !v.above_255) v.negative = false;  // -0 is 0
    return v;
}

} // namespace fuzzsupport
