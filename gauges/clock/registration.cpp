// "Registration": placard with the aircraft's registration. The text, its font
// and its colour come from the gauge's parameter text (keys t, f, r, g, b);
// without a registration there the placard shows N700MS. No host variables.
//
// Parameter text, for example:  tD_EFGH r255 g200 b0 fTimes New Roman
//   t  first character: the registration follows, up to the first blank;
//      underscores in it are shown as blanks
//   r, g, b  after the first blank: the text colour's components, 0 to 255
//   f  after the first blank: the font name, up to the end of the text
// "/", "#" and "'" hide every key behind them.
#include <cstdlib>
#include <cstring>

#include "gauges/clock/registration_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"
#include "module/parameters.h"

namespace vandor {

using namespace gauge;

// --- Callbacks -------------------------------------------------------------------
// A colour component after `key` in `keys`, read as a decimal number; values
// outside 0 to 255, negative ones and ones too large for the conversion
// included, give 255. Without the key the component stays as it is.
static std::uint32_t registration_component(const char* keys, const char* key, std::uint32_t component) {
    const char* found = find_parameter(keys, key);
    if (found == nullptr) return component;
    const long value = std::strtol(found + 1, nullptr, 10);
    return value < 0 || value > 255 ? 255u : static_cast<std::uint32_t>(value);
}

// Install (service code 2): font name and text colour from the keys behind the
// first blank. They are written into the placard's element record, so they
// hold for every instance until the module is unloaded, and a key left out
// later keeps what an earlier install set. The host's parameter text is ended
// where the f key stood, so that neither the colour keys nor the text callback
// read into the font name.
static void GAUGE_CALL registration_gauge_cb(GaugeHeader* gauge, std::int32_t code, HostWord) {
    if (code != kServiceInstall) return;
    if (gauge == nullptr || gauge->parameters == nullptr || gauge->parameters[0] == '\0') return;
    if (gauge->elements == nullptr || gauge->elements[0] == nullptr) return;
    const auto* background = static_cast<const StaticElement*>(gauge->elements[0]);
    if (background->head.children == nullptr || background->head.children[0] == nullptr) return;
    auto* placard = reinterpret_cast<StringElement*>(background->head.children[0]);

    const char* blank = find_parameter(gauge->parameters, " ");
    if (blank == nullptr) return;
    const char* keys = blank + 1;

    // The font name field holds 31 characters; a longer name is cut there.
    if (const char* font = find_parameter(keys, "f")) {
        std::strncpy(placard->font, font + 1, sizeof placard->font - 1);
        placard->font[sizeof placard->font - 1] = '\0';
        const_cast<char*>(font)[0] = '\0';
    }

    const std::uint32_t colour = placard->text_colour;
    const std::uint32_t red = registration_component(keys, "r", colour & 0xFF);
    const std::uint32_t green = registration_component(keys, "g", (colour >> 8) & 0xFF);
    const std::uint32_t blue = registration_component(keys, "b", (colour >> 16) & 0xFF);
    placard->text_colour = blue * 65536 + green * 256 + red;
}

// The placard text: the registration after a leading t, or N700MS, up to the
// first blank that counts, with underscores before any comment character shown
// as blanks. The element holds 7 characters: a longer registration shows its
// first 7. Cutting first is the same as cutting last here, because the blank
// and the comment characters only ever shorten or stop the text from the left.
// Returns the element's first source value (it names no variable: 0).
static double GAUGE_CALL registration_text_cb(StringElement* element) {
    const char* parameters = element->head.gauge->parameters;
    const char* text = "N700MS";
    if (parameters != nullptr && find_parameter(parameters, "t") == parameters)
        text = parameters + 1;

    const auto room = static_cast<std::size_t>(element->char_count);
    const std::size_t length = strnlen(text, room);
    std::memcpy(element->text, text, length);
    element->text[length] = '\0';

    if (char* blank = const_cast<char*>(find_parameter(element->text, " "))) *blank = '\0';
    while (char* underscore = const_cast<char*>(find_parameter(element->text, "_"))) *underscore = ' ';
    return element->sources[0].value.number;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    registration_bmp_background = registration_geometry::kBackground.id, // black
};

// --- Elements: background, placard text ----------------------------------------------
// The placard text over the whole gauge. Font and text colour are rewritten by
// the gauge callback; the host provides the text buffer.
static StringElement registration_text = {
    .head = {
        .kind = kString,
        .bitmap = -1,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &registration_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .sources = {
        {.id = kNoVariable},
        {.id = kNoVariable},
        {.id = kNoVariable},
    },
    .box_w = registration_geometry::kBackground.width,
    .box_h = registration_geometry::kBackground.height,
    .text_colour = 0xFFFFFF,
    .background_colour = 0x000000,
    .highlight_colour = 0x5C5C5C,
    .font = "Arial",
    .font_weight = 400,
    .char_set = 1,
    .draw_flags = 0x25, // centred both ways on a single line
    .char_count = 7,
    .highlights = nullptr,
    .callback = registration_text_cb,
};
static ElementHeader* const registration_root_children[] = {&registration_text.head, nullptr};

// Root: the black background.
static StaticElement registration_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = registration_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &registration_header,
        .children = registration_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const registration_elements[] = {&registration_background, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
static MouseRect registration_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader registration_header = {
    .version = kVersion700,
    .name = "Registration",
    .elements = registration_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 150,
    .mouse = registration_mouse,
    .callback = registration_gauge_cb,
    .parameters = nullptr,
};

} // namespace vandor
