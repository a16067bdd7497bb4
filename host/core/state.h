// Drawing state of a gauge instance: what the host computed for each element
// at the last update, in draw order. The renderer, the `state` command and the
// tests all read this, never the records directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/gauge_records.h"
#include "nlohmann/json.hpp"

namespace panelhost {

using Json = nlohmann::ordered_json;

// reset_state and same_drawing name every field: a new one goes there too.
struct ElementState {
    gauge::ElementKind kind = gauge::kStaticImage;
    std::int32_t bitmap = 0;
    std::uint32_t flags = 0;
    bool drawn = true;
    gauge::PixelPoint position{0, 0};
    gauge::PixelPoint pivot{0, 0};
    // Values after the callbacks.
    double value = 0;            // needle, icon, string
    double x = 0, y = 0, r = 0;  // slider, moving image, sprite axes
    // Derived by the host rules.
    double rotation = 0;         // needle, sprite: clockwise degrees
    double dx = 0, dy = 0;       // slider, sprite: pixels
    double fx = 0, fy = 0;       // moving image: place in [0, 1]
    std::optional<int> image;    // icon
    std::string text;            // string
    // String drawing parameters.
    std::int32_t box_w = 0, box_h = 0;
    std::uint32_t text_colour = 0, background_colour = 0;
    std::string font;
    // Sprite texture scale.
    double texture_scale_x = 1, texture_scale_y = 1;
};

const char* kind_name(gauge::ElementKind kind);

// Back to a default state, keeping the text buffers it has (the update path
// fills every element's state in place, cycle after cycle, without
// allocating).
void reset_state(ElementState& element);

// True when the two draw the same picture: every field equal (a NaN never
// equals anything, so a state holding one is always drawn again).
bool same_drawing(const ElementState& a, const ElementState& b);

// One object of the `state` command's "elements" list; `index` is 1-based.
Json element_json(const ElementState& element, int index);

} // namespace panelhost
