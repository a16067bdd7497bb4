// "Whiskey Compass": standby magnetic compass. A card strip slides behind a
// window with a lubber line as the heading in degrees changes (host variable
// 83). Records only: the host moves the strip from its own variable.
#include "gauges/flight/whiskey_compass_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = whiskey_compass_geometry;  // bitmaps and points, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    compass_bmp_housing = geo::kHousing.id, // grey housing
    compass_bmp_card = geo::kCard.id,       // card strip, labels descending left to right; mask geo::kCardMask
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    compass_var_heading = 83, // magnetic heading, degrees
};

// --- Lookup tables ---------------------------------------------------------------
// Failure system 12 (key -> action).
static FailureRow compass_card_failures[] = {
    {.key = 12, .action = 0},
    kFailureEnd,
};

// --- Elements, drawn 1 to 2 ------------------------------------------------------
// 2: card strip behind the window. The strip's labels run from 360 down to 0
// left to right, so the range is reversed: at 360 its left end shows (the
// first N under the lubber line), at 0 its right end (the second N). The strip
// is 415 pixels wider than the window.
static MovingElement compass_card = {
    .head = {
        .kind = kMovingImage,
        .bitmap = compass_bmp_card,
        .position = {geo::kHousingAt.x, geo::kHousingAt.y},
        .pivot = {0, 0},
        .gauge = &whiskey_compass_header,
        .children = nullptr,
        .failures = compass_card_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = compass_var_heading}, .minimum = 360, .maximum = 0},
    .y = {.source = {.id = kNoVariable}, .minimum = 360, .maximum = 360},
};
static ElementHeader* const compass_root_children[] = {&compass_card.head, nullptr};

// 1: root, the housing.
static StaticElement compass_housing = {
    .head = {
        .kind = kStaticImage,
        .bitmap = compass_bmp_housing,
        .position = {geo::kHousingAt.x, geo::kHousingAt.y},
        .pivot = {0, 0},
        .gauge = &whiskey_compass_header,
        .children = compass_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const compass_elements[] = {&compass_housing, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect compass_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB77, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader whiskey_compass_header = {
    .version = kVersion700,
    .name = "Whiskey Compass",
    .elements = compass_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = compass_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
