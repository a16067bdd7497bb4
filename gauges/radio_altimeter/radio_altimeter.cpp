// "Radio_Alt": radio altimeter. A pointer shows the height above the ground in
// feet up to 2,500 ft (host variable 614, metres), a DH index the decision
// height (615, metres) and a lamp its state (616). While the power flag is off
// the pointer rests on the OFF mark and the lamp is dark; the DH index moves
// whatever the power. The knob's halves send key events that the host
// performs. The gauge callback (voice callouts) is in callouts.cpp.
#include <iterator>

#include "gauges/radio_altimeter/radio_altimeter.h"
#include "gauges/radio_altimeter/radio_altimeter_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = radio_altimeter_geometry;  // bitmaps, points and boxes, shared with the artwork

std::int32_t radio_alt_power = 1;

// --- Callbacks -----------------------------------------------------------------
// Needle of element 2: the radio altitude while powered, else the OFF mark
// (value 0, row 1 of the table).
static double GAUGE_CALL radio_alt_pointer_cb(NeedleElement* element) {
    return radio_alt_power ? element->source.value.number : 0.0;
}

// Lamp of element 4: image 0 (yellow) or 1 (red) as variable 616 selects while
// powered; -1 (not drawn: the face's unlit lamp shows) while off.
static double GAUGE_CALL radio_alt_lamp_cb(IconElement* element) {
    return radio_alt_power ? element->source.value.number : -1.0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    radio_alt_bmp_face = geo::kFace.id,         // dial face with the unlit DH lamp
    radio_alt_bmp_pointer = geo::kPointer.id,   // pointing right, pivot geo::kNeedlePivot
    radio_alt_bmp_dh_index = geo::kDhIndex.id,  // bracket at the right end, pivot geo::kNeedlePivot
    radio_alt_bmp_lamp = geo::kLampYellow.id,   // lit yellow; the next (geo::kLampRed) lit red
    radio_alt_bmp_bezel = geo::kBezel.id,       // black inside the glass
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    radio_alt_var_height = 614, // radio altitude, metres
    radio_alt_var_dh = 615,     // decision height set on the DH index, metres
    radio_alt_var_lamp = 616,   // DH lamp: 0 lit yellow, 1 lit red
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    radio_alt_event_knob_left = 0x10312,  // left half of the knob at the lower left
    radio_alt_event_knob_right = 0x10311, // right half of the knob at the lower left
};

// --- Lookup tables -------------------------------------------------------------
// Marks of the dial, in metres (feet / 3.28084). From 2,500 ft the scale ends;
// the last row lets the pointer creep on toward 99,999 ft (geo::kScale).
static NonlinearityRow radio_alt_needle_table[] = {
    {.point = {geo::kOff.at.x, geo::kOff.at.y}, .value = geo::kOff.value / radio_alt_feet_per_metre, .angle = 0}, // OFF, straight up
    {.point = {geo::kFeet50.at.x, geo::kFeet50.at.y}, .value = geo::kFeet50.value / radio_alt_feet_per_metre, .angle = 0}, // 50'
    {.point = {geo::kFeet100.at.x, geo::kFeet100.at.y}, .value = geo::kFeet100.value / radio_alt_feet_per_metre, .angle = 0}, // 1
    {.point = {geo::kFeet200.at.x, geo::kFeet200.at.y}, .value = geo::kFeet200.value / radio_alt_feet_per_metre, .angle = 0}, // 2
    {.point = {geo::kFeet300.at.x, geo::kFeet300.at.y}, .value = geo::kFeet300.value / radio_alt_feet_per_metre, .angle = 0}, // 3
    {.point = {geo::kFeet400.at.x, geo::kFeet400.at.y}, .value = geo::kFeet400.value / radio_alt_feet_per_metre, .angle = 0}, // 4
    {.point = {geo::kFeet500.at.x, geo::kFeet500.at.y}, .value = geo::kFeet500.value / radio_alt_feet_per_metre, .angle = 0}, // 5
    {.point = {geo::kFeet1000.at.x, geo::kFeet1000.at.y}, .value = geo::kFeet1000.value / radio_alt_feet_per_metre, .angle = 0}, // 10
    {.point = {geo::kFeet1500.at.x, geo::kFeet1500.at.y}, .value = geo::kFeet1500.value / radio_alt_feet_per_metre, .angle = 0}, // 15
    {.point = {geo::kFeet2000.at.x, geo::kFeet2000.at.y}, .value = geo::kFeet2000.value / radio_alt_feet_per_metre, .angle = 0}, // 20
    {.point = {geo::kFeet2500.at.x, geo::kFeet2500.at.y}, .value = geo::kFeet2500.value / radio_alt_feet_per_metre, .angle = 0}, // 25
    {.point = {geo::kPastEnd.at.x, geo::kPastEnd.at.y}, .value = geo::kPastEnd.value / radio_alt_feet_per_metre, .angle = 0}, // just past 25
};

// Failure system 21 (key -> action).
static FailureRow radio_alt_pointer_failures[] = {
    {.key = 21, .action = 2},
    kFailureEnd,
};
static FailureRow radio_alt_lamp_failures[] = {
    {.key = 21, .action = 3},
    kFailureEnd,
};

// --- Elements, drawn 1 to 5 ------------------------------------------------------
// 5: bezel over everything.
static StaticElement radio_alt_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = radio_alt_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &radio_alt_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const radio_alt_lamp_children[] = {&radio_alt_bezel.head, nullptr};

// 4: DH lamp, two images (40 yellow, 41 red) chosen by variable 616.
static IconElement radio_alt_lamp = {
    .head = {
        .kind = kIcon,
        .bitmap = radio_alt_bmp_lamp,
        .position = {geo::kLampAt.x, geo::kLampAt.y},
        .pivot = {0, 0},
        .gauge = &radio_alt_header,
        .children = radio_alt_lamp_children,
        .failures = radio_alt_lamp_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .source = {.id = radio_alt_var_lamp},
    .icon_scale = 1.0,
    .image_count = 2,
    .callback = radio_alt_lamp_cb,
};
static ElementHeader* const radio_alt_dh_index_children[] = {&radio_alt_lamp.head, nullptr};

// 3: DH index, variable 615 on the pointer's table, whatever the power.
static NeedleElement radio_alt_dh_index = {
    .head = {
        .kind = kNeedle,
        .bitmap = radio_alt_bmp_dh_index,
        .position = {geo::kPivot.x, geo::kPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &radio_alt_header,
        .children = radio_alt_dh_index_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = radio_alt_var_dh},
    .table = radio_alt_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(radio_alt_needle_table)),
    .callback = nullptr,
};
static ElementHeader* const radio_alt_pointer_children[] = {&radio_alt_dh_index.head, nullptr};

// 2: pointer, variable 614 while powered.
static NeedleElement radio_alt_pointer = {
    .head = {
        .kind = kNeedle,
        .bitmap = radio_alt_bmp_pointer,
        .position = {geo::kPivot.x, geo::kPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &radio_alt_header,
        .children = radio_alt_pointer_children,
        .failures = radio_alt_pointer_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = radio_alt_var_height},
    .table = radio_alt_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(radio_alt_needle_table)),
    .callback = radio_alt_pointer_cb,
};
static ElementHeader* const radio_alt_face_children[] = {&radio_alt_pointer.head, nullptr};

// 1: root, the dial face.
static StaticElement radio_alt_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = radio_alt_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &radio_alt_header,
        .children = radio_alt_face_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const radio_alt_elements[] = {&radio_alt_face, nullptr};

// --- Mouse rectangles ----------------------------------------------------------
// The knob at the lower left: the host performs the two key events itself.
static MouseRect radio_alt_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAA14, .flags = 0, .event = 0, .function = nullptr},
    // left half of the knob
    {.kind = kMouseChild, .box = {geo::kKnobLeft.x, geo::kKnobLeft.y, geo::kKnobLeft.width, geo::kKnobLeft.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = radio_alt_event_knob_left, .function = nullptr},
    // right half of the knob
    {.kind = kMouseChild, .box = {geo::kKnobRight.x, geo::kKnobRight.y, geo::kKnobRight.width, geo::kKnobRight.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = radio_alt_event_knob_right, .function = nullptr},
    kMouseRowEndParent,
    kMouseRowEnd,
};

// The parameter text is the module's empty text until the host sets it; the
// callout manager reads the key "s" from it.
static const char radio_alt_no_parameters[] = "";

// --- Header --------------------------------------------------------------------
GaugeHeader radio_alt_header = {
    .version = kVersion700,
    .name = "Radio_Alt",
    .elements = radio_alt_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 90,
    .mouse = radio_alt_mouse,
    .callback = radio_alt_gauge_cb,
    .parameters = radio_alt_no_parameters,
};

} // namespace vandor
