// "Registration" with any parameter text, through the module's own gauge
// callback (service code 2) and text callback, called as the host calls them;
// font, colour and placard text against the documented rules of its keys.
// Font and colour persist in the module between inputs, as they do between
// installs: the rules start from what the record holds before each one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzzsupport::documented_decimal;
using fuzzsupport::documented_find;

struct Placard {
    std::string font;
    std::uint32_t colour;
    std::string text;
};

std::uint32_t component(std::string_view keys, char key, std::uint32_t current) {
    const auto at = documented_find(keys, key);
    if (!at) return current;
    const fuzzsupport::DecimalValue v = documented_decimal(keys.substr(*at + 1));
    return v.negative || v.above_255 ? 255u : v.small;
}

// The documented rules, from the placard as it was and the parameter text.
Placard expected(std::string parameters, const std::string& font, std::uint32_t colour) {
    Placard p{font, colour, ""};
    if (!parameters.empty()) {
        if (const auto blank = documented_find(parameters, ' ')) {
            std::string keys = parameters.substr(*blank + 1);
            if (const auto f = documented_find(keys, 'f')) {
                p.font = keys.substr(*f + 1, 31);  // the field holds 31 characters
                keys.resize(*f);
                parameters.resize(*blank + 1 + *f);  // the text ends where the f stood
            }
            const std::uint32_t red = component(keys, 'r', colour & 0xFF);
            const std::uint32_t green = component(keys, 'g', (colour >> 8) & 0xFF);
            const std::uint32_t blue = component(keys, 'b', (colour >> 16) & 0xFF);
            p.colour = blue * 65536 + green * 256 + red;
        }
    }
    std::string text = documented_find(parameters, 't') == std::size_t{0} ? parameters.substr(1) : "N700MS";
    if (const auto blank = documented_find(text, ' ')) text.resize(*blank);
    while (const auto underscore = documented_find(text, '_')) text[*underscore] = ' ';
    text.resize(std::min<std::size_t>(text.size(), 7));  // the placard's 7 characters
    p.text = text;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& vandor = fuzzsupport::LoadedVandor::get();
    gauge::GaugeHeader* header = vandor.host->find_gauge("Registration");
    auto* root = static_cast<gauge::ElementHeader*>(header->elements[0]);
    auto* placard = reinterpret_cast<gauge::StringElement*>(root->children[0]);

    std::string parameters = fuzzsupport::c_text(data, size);
    const Placard want = expected(parameters, std::string(placard->font, strnlen(placard->font, sizeof placard->font)),
                                  placard->text_colour);
    // As the host runs it: the parameter text in the header, service code 2,
    // then the string callback with a text buffer of the element's character
    // count and its terminator, guard bytes behind.
    const char* module_word = header->parameters;
    header->parameters = parameters.data();
    header->callback(header, gauge::kServiceInstall, 0);
    const std::size_t count = static_cast<std::size_t>(placard->char_count);
    std::string buffer(count + 1 + 16, '\x5A');
    std::fill_n(buffer.begin(), count + 1, '\0');
    placard->text = buffer.data();
    placard->callback(placard);
    placard->text = nullptr;
    header->parameters = module_word;
    const bool overrun = buffer[count] != '\0' || buffer.find_first_not_of('\x5A', count + 1) != std::string::npos;
    const Placard got{std::string(placard->font, strnlen(placard->font, sizeof placard->font)), placard->text_colour,
                      buffer.c_str()};
    if (overrun || got.font != want.font || got.colour != want.colour || got.text != want.text) {
        std::fprintf(stderr,
                     "Registration \"%s\": font \"%s\" colour %06X text \"%s\"%s; the rules say font \"%s\" colour "
                     "%06X text \"%s\"\n",
                     fuzzsupport::c_text(data, size).c_str(), got.font.c_str(), got.colour, got.text.c_str(),
                     overrun ? " (written past its buffer)" : "", want.font.c_str(), want.colour, want.text.c_str());
        std::abort();
    }
    return 0;
}
