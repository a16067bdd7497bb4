// "Attitude Indicator": artificial horizon with flight-director command bars.
// Ball and pitch ladder turn with bank (host variable 80), the ladder slides
// with pitch (78); the bars show pitch and bank minus the commanded ones (793,
// 794) while the command switch (792) is on, and are parked out of sight else.
#include "gauges/flight/attitude_indicator_geometry.h"
#include "module/gauges.h"
#include "module/host_lookup.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = attitude_indicator_geometry;  // bitmaps and points, shared with the artwork

// --- Host variables --------------------------------------------------------------
enum : std::int32_t {
    attitude_var_pitch = 78,        // pitch attitude
    attitude_var_bank = 80,         // bank attitude
    attitude_var_bars_on = 792,     // command-bars switch, 0 = off
    attitude_var_bars_pitch = 793,  // commanded pitch, unit of 78
    attitude_var_bars_bank = 794,   // commanded bank, unit of 80
};

// --- Callbacks -------------------------------------------------------------------
// Pitch travel of ladder and bars: -43 to 43, the bounds themselves unchanged.
// With the ladder's scale 1.5 that is at most 64.5 pixels either way.
static double attitude_pitch_limit(double v) {
    if (v > 43.0) return 43.0;
    if (v < -43.0) return -43.0;
    return v;
}

// Ladder, y axis: its source value (variable 78), limited.
static double GAUGE_CALL attitude_ladder_pitch_cb(SpriteElement* element) {
    return attitude_pitch_limit(element->y.source.value.number);
}

// Bars, y axis: pitch minus commanded pitch (the source value, 793), limited.
// Switched off they go 90 pixels down (scale 1.0), out of the mask's window;
// the pitch is then not looked up.
static double GAUGE_CALL attitude_bars_pitch_cb(SpriteElement* element) {
    const double commanded = element->y.source.value.number;
    if (lookup_number(attitude_var_bars_on) == 0.0) return 90.0;
    return attitude_pitch_limit(lookup_number(attitude_var_pitch) - commanded);
}

// Bars, rotation: bank minus commanded bank (the source value, 794), not
// limited; 0 while switched off, and the bank is then not looked up.
static double GAUGE_CALL attitude_bars_bank_cb(SpriteElement* element) {
    const double commanded = element->rotation.source.value.number;
    if (lookup_number(attitude_var_bars_on) == 0.0) return 0.0;
    return lookup_number(attitude_var_bank) - commanded;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    attitude_bmp_background = geo::kCase.id, // case with the round window
    attitude_bmp_ball = geo::kBall.id,       // horizon ball with bank scale; mask geo::kBallMask
    attitude_bmp_ladder = geo::kLadder.id,   // pitch ladder; mask geo::kLadderMask with the miniature aircraft
    attitude_bmp_bars = geo::kBars.id,       // yellow inverted V; mask geo::kBarsMask
    attitude_bmp_index = geo::kIndex.id,     // fixed bank index
};

// --- Lookup tables -----------------------------------------------------------------
// Shared by the three sprites: failure systems 8, 2 and 4 (key -> action).
static FailureRow attitude_sprite_failures[] = {
    {.key = 8, .action = 0},
    {.key = 2, .action = 0},
    {.key = 4, .action = 0},
    kFailureEnd,
};

// --- Elements, drawn 1 to 5 --------------------------------------------------------
// 5: fixed bank index over the sprites.
static StaticElement attitude_index = {
    .head = {
        .kind = kStaticImage,
        .bitmap = attitude_bmp_index,
        .position = {geo::kIndexAt.x, geo::kIndexAt.y},
        .pivot = {0, 0},
        .gauge = &attitude_indicator_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static ElementHeader* const attitude_bars_children[] = {&attitude_index.head, nullptr};

// 4: command bars. The x axis reads 792 with scale 0: never moves sideways.
static SpriteElement attitude_bars = {
    .head = {
        .kind = kSprite,
        .bitmap = attitude_bmp_bars,
        .position = {geo::kBallAt.x, geo::kBallAt.y},
        .pivot = {geo::kCentre.x, geo::kCentre.y},
        .gauge = &attitude_indicator_header,
        .children = attitude_bars_children,
        .failures = attitude_sprite_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = attitude_var_bars_on}, .scale = 0},
    .y = {.source = {.id = attitude_var_bars_pitch}, .scale = 1.0},
    .rotation = {.source = {.id = attitude_var_bars_bank}, .scale = -1.0},
    .texture_scale_x = 1.0f,
    .texture_scale_y = 1.0f,
    .callback_y = attitude_bars_pitch_cb,
    .callback_rotation = attitude_bars_bank_cb,
};
static ElementHeader* const attitude_ladder_children[] = {&attitude_bars.head, nullptr};

// 3: pitch ladder, 1.5 pixels per unit of pitch, turned with bank. Texture
// scales are the floats 0x3F8CCCCD and 0x3F6D40E8.
static SpriteElement attitude_ladder = {
    .head = {
        .kind = kSprite,
        .bitmap = attitude_bmp_ladder,
        .position = {geo::kLadderAt.x, geo::kLadderAt.y},
        .pivot = {geo::kCentre.x, geo::kCentre.y},
        .gauge = &attitude_indicator_header,
        .children = attitude_ladder_children,
        .failures = attitude_sprite_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 0},
    .y = {.source = {.id = attitude_var_pitch}, .scale = 1.5},
    .rotation = {.source = {.id = attitude_var_bank}, .scale = -1.0},
    .texture_scale_x = 1.1f,
    .texture_scale_y = 0.92677164f,
    .callback_y = attitude_ladder_pitch_cb,
};
static ElementHeader* const attitude_ball_children[] = {&attitude_ladder.head, nullptr};

// 2: horizon ball, turned with bank only.
static SpriteElement attitude_ball = {
    .head = {
        .kind = kSprite,
        .bitmap = attitude_bmp_ball,
        .position = {geo::kBallAt.x, geo::kBallAt.y},
        .pivot = {geo::kCentre.x, geo::kCentre.y},
        .gauge = &attitude_indicator_header,
        .children = attitude_ball_children,
        .failures = attitude_sprite_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 0},
    .y = {.source = {.id = kNoVariable}, .scale = 1.0},
    .rotation = {.source = {.id = attitude_var_bank}, .scale = -1.0},
    .texture_scale_x = 1.0f,
    .texture_scale_y = 1.0f,
};
static ElementHeader* const attitude_root_children[] = {&attitude_ball.head, nullptr};

// 1: root, the case.
static StaticElement attitude_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = attitude_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &attitude_indicator_header,
        .children = attitude_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const attitude_elements[] = {&attitude_background, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
static MouseRect attitude_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB0D, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader attitude_indicator_header = {
    .version = kVersion700,
    .name = "Attitude Indicator",
    .elements = attitude_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = attitude_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
