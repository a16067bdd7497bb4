// "HSI": horizontal situation indicator. A compass card turned by the heading
// (host variable 84) carries the heading bug (855), the course pointer (854)
// with its deviation bar (849) and the TO/FROM triangle (853); NAV and HDG
// flags (851, 282, 279, 285, 755, 848), glide-slope pointers (850, 852), and
// course and heading knobs (45, 855) whose halves send key events.
#include "gauges/flight/hsi_geometry.h"
#include "module/gauges.h"
#include "module/host_lookup.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = hsi_geometry;  // bitmaps, points and boxes, shared with the artwork

// --- Host variables --------------------------------------------------------------
enum : std::int32_t {
    hsi_var_course_knob = 45,     // course knob angle, degrees
    hsi_var_heading = 84,         // the card's heading, degrees
    hsi_var_flags_on = 279,       // integer: non-zero puts NAV and HDG in view
    hsi_var_hdg_fault = 282,      // integer: non-zero puts HDG in view
    hsi_var_nav_fault = 285,      // integer: non-zero puts NAV in view (while 848 is 0)
    hsi_var_nav_strength = 755,   // below 10 puts NAV in view (while 848 is 0)
    hsi_var_nav_checks_off = 848, // exactly 0: 285 and 755 apply
    hsi_var_deviation = 849,      // course deviation, units of 36 pixels
    hsi_var_glideslope = 850,     // glide-slope deviation, units of 34 pixels
    hsi_var_nav_signal = 851,     // above 0.5: NAV out of view
    hsi_var_glideslope_on = 852,  // 0.5 or more: glide-slope pointers shown
    hsi_var_to_from = 853,        // 0 hidden, -1 FROM, else TO
    hsi_var_course = 854,         // selected course, degrees
    hsi_var_heading_bug = 855,    // heading bug, degrees
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    hsi_event_heading_left = 0x10158,  // left half of the heading knob
    hsi_event_heading_right = 0x10157, // right half of the heading knob
    hsi_event_course_left = 0x1007E,   // left half of the course knob
    hsi_event_course_right = 0x1007F,  // right half of the course knob
};

// --- Callbacks -------------------------------------------------------------------
// Card: turned against the heading (the source value, 84), so that its N mark
// stays towards north.
static double GAUGE_CALL hsi_card_cb(NeedleElement* element) {
    return -element->source.value.number;
}

// Heading bug and course pointer: their own angle (855, 854) on the turned card.
static double GAUGE_CALL hsi_relative_cb(NeedleElement* element) {
    return element->source.value.number - lookup_number(hsi_var_heading);
}

// TO/FROM triangle: along the course on the card; turned half round for FROM
// (the source value, 853, exactly -1.0) and hidden while that value is 0.
static double GAUGE_CALL hsi_to_from_cb(NeedleElement* element) {
    const double heading = lookup_number(hsi_var_heading);
    const double course = lookup_number(hsi_var_course);
    const double to_from = element->source.value.number;
    if (to_from == 0.0) element->head.image_flags |= kImageHidden;
    else element->head.image_flags &= ~kImageHidden;
    if (to_from == -1.0) return course - heading + 180.0;
    return course - heading;
}

// Deviation bar, rotation: the course (its rotation source, 854) on the card;
// the rotation scale -1.0 turns it with the course pointer.
static double GAUGE_CALL hsi_deviation_bar_cb(SpriteElement* element) {
    return element->rotation.source.value.number - lookup_number(hsi_var_heading);
}

// NAV flag: in view (1.0) without a usable signal (851 at 0.5 or less), while
// 279 is set, and, only while 848 is exactly 0, while 285 is set or the
// strength 755 is below 10; out of view (-1.0) otherwise.
static double GAUGE_CALL hsi_nav_flag_cb(IconElement* element) {
    double signal = element->source.value.number;
    if (lookup_integer(hsi_var_flags_on) != 0) signal = 0;
    if (lookup_number(hsi_var_nav_checks_off) == 0.0) {
        if (lookup_integer(hsi_var_nav_fault) != 0) signal = 0;
        if (lookup_number(hsi_var_nav_strength) < 10.0) return 1.0;
    }
    return signal > 0.5 ? -1.0 : 1.0;
}

// HDG flag: in view (1.0) while 279 or the source value (282) is non-zero as an
// integer, out of view (-1.0) otherwise.
static double GAUGE_CALL hsi_hdg_flag_cb(IconElement* element) {
    const std::int32_t fault = element->source.value.integer;
    if (lookup_integer(hsi_var_flags_on) != 0) return 1.0;
    return fault != 0 ? 1.0 : -1.0;
}

// Glide-slope pointers, y axis: hidden while the x source (852) is below 0.5,
// each pointer in its own image flags; the offset is the y source (850) as is.
static double GAUGE_CALL hsi_glideslope_cb(SliderElement* element) {
    if (element->x.source.value.number < 0.5) element->head.image_flags |= kImageHidden;
    else element->head.image_flags &= ~kImageHidden;
    return element->y.source.value.number;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    hsi_bmp_background = geo::kCase.id,              // bezel, instrument centre geo::kCentre
    hsi_bmp_card = geo::kCard.id,                    // compass card, pivot geo::kCardPivot
    hsi_bmp_to_from = geo::kToFrom.id,               // triangle pointing up, pivot geo::kToFromPivot
    hsi_bmp_bug = geo::kBug.id,                      // heading bug, pivot geo::kBugPivot
    hsi_bmp_pointer = geo::kPointer.id,              // course pointer with the dots, pivot geo::kPointerPivot
    hsi_bmp_deviation_bar = geo::kBar.id,            // bar; mask geo::kBarMask with lubber line and aircraft
    hsi_bmp_glideslope_right = geo::kGlideRight.id,  // pointing left
    hsi_bmp_glideslope_left = geo::kGlideLeft.id,    // pointing right
    hsi_bmp_nav_flag = geo::kNavFlag.id,
    hsi_bmp_heading_knob = geo::kHeadingKnob.id,     // pivot geo::kKnobPivot
    hsi_bmp_course_knob = geo::kCourseKnob.id,       // pivot geo::kKnobPivot
    hsi_bmp_hdg_flag = geo::kHdgFlag.id,             // 24 bits per pixel
};

// --- Lookup tables -----------------------------------------------------------------
// Card and bug: failure systems 20 and 11 (key -> action).
static FailureRow hsi_card_failures[] = {
    {.key = 20, .action = 1},
    {.key = 11, .action = 1},
    kFailureEnd,
};

// Course pointer, triangle and deviation bar.
static FailureRow hsi_course_failures[] = {
    {.key = 20, .action = 1},
    {.key = 21, .action = 2},
    {.key = 11, .action = 1},
    {.key = 14, .action = 2},
    kFailureEnd,
};

// Glide-slope pointers.
static FailureRow hsi_glideslope_failures[] = {
    {.key = 21, .action = 3},
    {.key = 14, .action = 3},
    kFailureEnd,
};

// --- Elements, drawn 1 to 12 -------------------------------------------------------
// 12: heading knob, turned with the heading bug.
static NeedleElement hsi_heading_knob = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_heading_knob,
        .position = {geo::kHeadingKnobAt.x, geo::kHeadingKnobAt.y},
        .pivot = {geo::kKnobPivot.x, geo::kKnobPivot.y},
        .gauge = &hsi_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80,
        .special_flags = 2,
    },
    .source = {.id = hsi_var_heading_bug},
    .table = nullptr,
    .table_rows = 0,
    .callback = nullptr,
};
static ElementHeader* const hsi_course_knob_children[] = {&hsi_heading_knob.head, nullptr};

// 11: course knob.
static NeedleElement hsi_course_knob = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_course_knob,
        .position = {geo::kCourseKnobAt.x, geo::kCourseKnobAt.y},
        .pivot = {geo::kKnobPivot.x, geo::kKnobPivot.y},
        .gauge = &hsi_header,
        .children = hsi_course_knob_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_course_knob},
    .table = nullptr,
    .table_rows = 0,
    .callback = nullptr,
};
static ElementHeader* const hsi_glideslope_right_children[] = {&hsi_course_knob.head, nullptr};

// 10: right glide-slope pointer; 34 pixels down per unit of 850, 1 pixel
// sideways per unit of 852.
static SliderElement hsi_glideslope_right = {
    .head = {
        .kind = kSlider,
        .bitmap = hsi_bmp_glideslope_right,
        .position = {geo::kGlideRightRest.x, geo::kGlideRightRest.y},
        .pivot = {0, 0},
        .gauge = &hsi_header,
        .children = hsi_glideslope_right_children,
        .failures = hsi_glideslope_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = hsi_var_glideslope_on}, .scale = 1.0},
    .y = {.source = {.id = hsi_var_glideslope}, .scale = geo::kGlideTravel},
    .callback_y = hsi_glideslope_cb,
};
static ElementHeader* const hsi_glideslope_left_children[] = {&hsi_glideslope_right.head, nullptr};

// 9: left glide-slope pointer, as the right one.
static SliderElement hsi_glideslope_left = {
    .head = {
        .kind = kSlider,
        .bitmap = hsi_bmp_glideslope_left,
        .position = {geo::kGlideLeftRest.x, geo::kGlideLeftRest.y},
        .pivot = {0, 0},
        .gauge = &hsi_header,
        .children = hsi_glideslope_left_children,
        .failures = hsi_glideslope_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = hsi_var_glideslope_on}, .scale = 1.0},
    .y = {.source = {.id = hsi_var_glideslope}, .scale = geo::kGlideTravel},
    .callback_y = hsi_glideslope_cb,
};
static ElementHeader* const hsi_hdg_flag_children[] = {&hsi_glideslope_left.head, nullptr};

// 8: HDG flag, one image shown for 1.0, none for -1.0.
static IconElement hsi_hdg_flag = {
    .head = {
        .kind = kIcon,
        .bitmap = hsi_bmp_hdg_flag,
        .position = {geo::kHdgFlagAt.x, geo::kHdgFlagAt.y},
        .pivot = {0, 0},
        .gauge = &hsi_header,
        .children = hsi_hdg_flag_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_hdg_fault},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = hsi_hdg_flag_cb,
};
static ElementHeader* const hsi_nav_flag_children[] = {&hsi_hdg_flag.head, nullptr};

// 7: NAV flag, as the HDG flag.
static IconElement hsi_nav_flag = {
    .head = {
        .kind = kIcon,
        .bitmap = hsi_bmp_nav_flag,
        .position = {geo::kNavFlagAt.x, geo::kNavFlagAt.y},
        .pivot = {0, 0},
        .gauge = &hsi_header,
        .children = hsi_nav_flag_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_nav_signal},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = hsi_nav_flag_cb,
};
static ElementHeader* const hsi_deviation_bar_children[] = {&hsi_nav_flag.head, nullptr};

// 6: deviation bar behind the round window; -36 pixels per unit of 849 (the
// outermost dot), turned with the course about the instrument centre.
static SpriteElement hsi_deviation_bar = {
    .head = {
        .kind = kSprite,
        .bitmap = hsi_bmp_deviation_bar,
        .position = {0, 0},
        .pivot = {geo::kCentre.x, geo::kCentre.y},
        .gauge = &hsi_header,
        .children = hsi_deviation_bar_children,
        .failures = hsi_course_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = hsi_var_deviation}, .scale = -geo::kDeviationTravel},
    .y = {.source = {.id = kNoVariable}, .scale = 1.0},
    .rotation = {.source = {.id = hsi_var_course}, .scale = -1.0},
    .texture_scale_x = 1.0f,
    .texture_scale_y = 1.0f,
    .callback_rotation = hsi_deviation_bar_cb,
};
static ElementHeader* const hsi_to_from_children[] = {&hsi_deviation_bar.head, nullptr};

// 5: TO/FROM triangle.
static NeedleElement hsi_to_from = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_to_from,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kToFromPivot.x, geo::kToFromPivot.y},
        .gauge = &hsi_header,
        .children = hsi_to_from_children,
        .failures = hsi_course_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_to_from},
    .table = nullptr,
    .table_rows = 0,
    .callback = hsi_to_from_cb,
};
static ElementHeader* const hsi_pointer_children[] = {&hsi_to_from.head, nullptr};

// 4: course pointer with the deviation dots.
static NeedleElement hsi_pointer = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_pointer,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kPointerPivot.x, geo::kPointerPivot.y},
        .gauge = &hsi_header,
        .children = hsi_pointer_children,
        .failures = hsi_course_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_course},
    .table = nullptr,
    .table_rows = 0,
    .callback = hsi_relative_cb,
};
static ElementHeader* const hsi_bug_children[] = {&hsi_pointer.head, nullptr};

// 3: heading bug on the card's rim.
static NeedleElement hsi_bug = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_bug,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kBugPivot.x, geo::kBugPivot.y},
        .gauge = &hsi_header,
        .children = hsi_bug_children,
        .failures = hsi_card_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_heading_bug},
    .table = nullptr,
    .table_rows = 0,
    .callback = hsi_relative_cb,
};
static ElementHeader* const hsi_card_children[] = {&hsi_bug.head, nullptr};

// 2: compass card.
static NeedleElement hsi_card = {
    .head = {
        .kind = kNeedle,
        .bitmap = hsi_bmp_card,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kCardPivot.x, geo::kCardPivot.y},
        .gauge = &hsi_header,
        .children = hsi_card_children,
        .failures = hsi_card_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = hsi_var_heading},
    .table = nullptr,
    .table_rows = 0,
    .callback = hsi_card_cb,
};
static ElementHeader* const hsi_root_children[] = {&hsi_card.head, nullptr};

// 1: root, the bezel.
static StaticElement hsi_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = hsi_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &hsi_header,
        .children = hsi_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const hsi_elements[] = {&hsi_background, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
static MouseRect hsi_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB36, .flags = 0, .event = 0, .function = nullptr},
    // the heading knob, centred on geo::kHeadingKnobAt
    {.kind = kMouseParent, .box = {geo::kHeadingKnobBox.x, geo::kHeadingKnobBox.y, geo::kHeadingKnobBox.width, geo::kHeadingKnobBox.height}, .cursor = -1, .help_id = 0xAB33, .flags = 0, .event = 0, .function = nullptr},
    // its left half
    {.kind = kMouseChild, .box = {0, 0, geo::kHeadingKnobBox.width / 2, geo::kHeadingKnobBox.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = hsi_event_heading_left, .function = nullptr},
    // its right half
    {.kind = kMouseChild, .box = {geo::kHeadingKnobBox.width / 2, 0, geo::kHeadingKnobBox.width / 2, geo::kHeadingKnobBox.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = hsi_event_heading_right, .function = nullptr},
    kMouseRowEndParent, // closes the heading knob
    // the course knob, centred on geo::kCourseKnobAt
    {.kind = kMouseParent, .box = {geo::kCourseKnobBox.x, geo::kCourseKnobBox.y, geo::kCourseKnobBox.width, geo::kCourseKnobBox.height}, .cursor = -1, .help_id = 0xAB38, .flags = 0, .event = 0, .function = nullptr},
    // its left half
    {.kind = kMouseChild, .box = {0, 0, geo::kCourseKnobBox.width / 2, geo::kCourseKnobBox.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = hsi_event_course_left, .function = nullptr},
    // its right half
    {.kind = kMouseChild, .box = {geo::kCourseKnobBox.width / 2, 0, geo::kCourseKnobBox.width / 2, geo::kCourseKnobBox.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = hsi_event_course_right, .function = nullptr},
    kMouseRowEndParent, // closes the course knob
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader hsi_header = {
    .version = kVersion700,
    .name = "HSI",
    .elements = hsi_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 90,
    .mouse = hsi_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
