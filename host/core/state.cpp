/*
 * Resets, compares and prints the drawing state of one element. reset_state and same_drawing go
 * through the whole state whatever the element's kind, while element_json picks the values that
 * the kind uses. Nothing is kept between calls: each function works from its arguments alone.
 */
#include "host/core/state.h"

#include "host/core/json_text.h"

namespace panelhost {
namespace {

// -0 prints as 0: the sign of a zero carries nothing a reader needs.
double num(double v) { return v == 0 ? 0.0 : v; }

} // namespace

const char* kind_name(gauge::ElementKind kind) {
    switch (kind) {
    case gauge::kStaticImage: return "static";
    case gauge::kNeedle: return "needle";
    case gauge::kString: return "string";
    case gauge::kSlider: return "slider";
    case gauge::kIcon: return "icon";
    case gauge::kMovingImage: return "moving";
    case gauge::kSprite: return "sprite";
    }
    return "unknown";
}

// The version-700 update writes only the fields of an element's own kind, so a value left over
// from another kind would linger and still count in same_drawing. The static kind set here is a
// placeholder there: the caller puts in the real one next.
void reset_state(ElementState& e) {
    e.kind = gauge::kStaticImage;
    e.bitmap = 0;
    e.flags = 0;
    e.drawn = true;
    e.position = {0, 0};
    e.pivot = {0, 0};
    e.value = e.x = e.y = e.r = 0;
    e.rotation = e.dx = e.dy = e.fx = e.fy = 0;
    e.image.reset();
    e.text.clear();
    e.box_w = e.box_h = 0;
    e.text_colour = e.background_colour = 0;
    e.font.clear();
    e.texture_scale_x = e.texture_scale_y = 1;
}

// Doubles are compared by value, so 0 and -0 count as the same, as they do in the JSON. Two empty
// images are equal, but an empty one differs from image 0.
bool same_drawing(const ElementState& a, const ElementState& b) {
    return a.kind == b.kind && a.bitmap == b.bitmap && a.flags == b.flags && a.drawn == b.drawn &&
           a.position.x == b.position.x && a.position.y == b.position.y && a.pivot.x == b.pivot.x &&
           a.pivot.y == b.pivot.y && a.value == b.value && a.x == b.x && a.y == b.y && a.r == b.r &&
           a.rotation == b.rotation && a.dx == b.dx && a.dy == b.dy && a.fx == b.fx && a.fy == b.fy &&
           a.image == b.image && a.text == b.text && a.box_w == b.box_w && a.box_h == b.box_h &&
           a.text_colour == b.text_colour && a.background_colour == b.background_colour && a.font == b.font &&
           a.texture_scale_x == b.texture_scale_x && a.texture_scale_y == b.texture_scale_y;
}

Json element_json(const ElementState& e, int index) {
    Json j;
    j["index"] = index;
    j["kind"] = kind_name(e.kind);
    j["bitmap"] = e.bitmap;
    j["flags"] = e.flags;
    j["drawn"] = e.drawn;
    // Values the kind does not use are left out, not printed as 0: a slider gives x, y, dx and dy
    // but no rotation.
    switch (e.kind) {
    case gauge::kStaticImage: break;
    case gauge::kNeedle:
        j["value"] = num(e.value);
        j["rotation"] = num(e.rotation);
        break;
    case gauge::kString:
        j["text"] = json_text(e.text);  // the bytes as the gauge wrote them, escaped
        j["value"] = num(e.value);
        break;
    case gauge::kSlider:
        j["x"] = num(e.x);
        j["y"] = num(e.y);
        j["dx"] = num(e.dx);
        j["dy"] = num(e.dy);
        break;
    case gauge::kIcon:
        j["value"] = num(e.value);
        // Null tells an icon without an image from one showing image 0.
        j["image"] = e.image ? Json(*e.image) : Json(nullptr);
        break;
    case gauge::kMovingImage:
        j["x"] = num(e.x);
        j["y"] = num(e.y);
        j["fx"] = num(e.fx);
        j["fy"] = num(e.fy);
        break;
    case gauge::kSprite:
        j["x"] = num(e.x);
        j["y"] = num(e.y);
        j["r"] = num(e.r);
        j["dx"] = num(e.dx);
        j["dy"] = num(e.dy);
        j["rotation"] = num(e.rotation);
        break;
    }
    return j;
}

} // namespace panelhost
