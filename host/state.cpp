/*
 * Turns an element's drawing state into a JSON object. The fields common to every kind come first,
 * then the switch adds the ones its kind uses, so a reader must check "kind" before expecting the
 * rest.
 */
#include "host/state.h"

namespace panelhost {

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
    // Reached by a value outside the cases above; element_json then writes the common fields
    // alone.
    return "unknown";
}

Json element_json(const ElementState& e, int index) {
    Json j;
    j["index"] = index;
    j["kind"] = kind_name(e.kind);
    j["bitmap"] = e.bitmap;
    j["flags"] = e.flags;
    j["drawn"] = e.drawn;
    switch (e.kind) {
    case gauge::kStaticImage: break;
    case gauge::kNeedle:
        j["value"] = e.value;
        j["rotation"] = e.rotation;
        break;
    case gauge::kString:
        j["text"] = e.text;
        j["value"] = e.value;
        break;
    case gauge::kSlider:
        j["x"] = e.x;
        j["y"] = e.y;
        j["dx"] = e.dx;
        j["dy"] = e.dy;
        break;
    case gauge::kIcon:
        j["value"] = e.value;
        // Null means the value selected no image; the key stays present, and image 0 remains
        // distinct from none.
        j["image"] = e.image ? Json(*e.image) : Json(nullptr);
        break;
    case gauge::kMovingImage:
        j["x"] = e.x;
        j["y"] = e.y;
        j["fx"] = e.fx;
        j["fy"] = e.fy;
        break;
    case gauge::kSprite:
        j["x"] = e.x;
        j["y"] = e.y;
        j["r"] = e.r;
        j["dx"] = e.dx;
        j["dy"] = e.dy;
        j["rotation"] = e.rotation;
        break;
    }
    return j;
}

} // namespace panelhost
