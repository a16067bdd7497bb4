// ORVANTA.Dialcomp2.Setter: the course setter of a remote compass, a gauge
// module for Flight Simulator 98 with one gauge. Host variable 107 turns a
// compass card behind the face's window and a crank over the face 36 times as
// fast; the left and right parts of a band across the face send key events
// 65879 and 65880.
//
// How it runs. The FS98 host reads the header (version 610) and calls its
// seven routines; each hands the face, the first entry of the element list,
// to the matching element-list service. The install routine also hands over
// the mouse rectangle list: element_list_install leaves a pointer of the
// host's in word 15 (byte 60) of the face, and mouse_list_install wants the address four
// bytes past it. The kill routine unregisters the list before the elements go.
// At every update the host fills each needle's source variable record and
// calls the needle's callback with that record; the result is the needle's
// angle in degrees, clockwise.
//
// Drawn in this order: face, card, face again (which leaves only the part of
// the card behind its black window in sight), index mark, crank.
#include <cstdint>
#include <iterator>

#include "course_setter/course_setter_geometry.h"
#include "module/gauge_records.h"
#include "module/panel_services.h"

GAUGE_EXPORT gauge::LinkageRecord<1> Linkage;
GAUGE_EXPORT gauge::ImportTable ImportTable;

namespace setter {

using namespace gauge;
namespace geo = course_setter_geometry;  // bitmaps, points and boxes, shared with the artwork

extern GaugeHeader setter_header;

// The panel services, through ImportTable at every call.
static PanelServices panel() { return PanelServices(::ImportTable); }

// --- Bitmaps (resources of the module, 8 bits per pixel) -------------------
enum : std::int32_t {
    setter_bmp_face = geo::kFace.id,   // bezel, black window in the upper half
    setter_bmp_card = geo::kCard.id,   // compass rose, pivot at its centre
    setter_bmp_crank = geo::kCrank.id, // hub at the upper left, grip lower right
    setter_bmp_index = geo::kIndex.id, // triangle pointing down
};

// --- Host variables --------------------------------------------------------
enum : std::int32_t {
    setter_var_course = 107, // the course set, degrees
};

// --- Key events ------------------------------------------------------------
enum : std::uint32_t {
    setter_event_left = 0x10157,  // left part of the band (65879)
    setter_event_right = 0x10158, // right part of the band (65880)
};

// --- Needle callbacks --------------------------------------------------------
// The host passes the needle's source variable record (variable 107, degrees)
// and takes the result as the needle's angle. Neither wraps nor clamps.

// The card turns against the value, so that the value stands under the index.
static double GAUGE_CALL setter_card_cb(VarRecord* source) { return -source->value.number; }

// One full turn of the crank for every 10 degrees of the card.
static double GAUGE_CALL setter_crank_cb(VarRecord* source) { return source->value.number * -36.0; }

// --- Tables ------------------------------------------------------------------
// The needles' failure list: its first row is already the end row.
static FailureRow setter_no_failures[] = {
    kFailureEnd,
};

// Two parts of a band across the face at the height of its centre (geo::kBand):
// the left part sends 65879, the right part 65880; the 40 pixels between them
// send nothing.
static MouseRect setter_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xA037, .flags = 0, .event = 0, .function = nullptr},
    // the band
    {.kind = kMouseParent, .box = {geo::kBand.x, geo::kBand.y, geo::kBand.width, geo::kBand.height}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // right part
    {.kind = kMouseChild, .box = {geo::kBandRight.x, geo::kBandRight.y, geo::kBandRight.width, geo::kBandRight.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = setter_event_right, .function = nullptr},
    // left part
    {.kind = kMouseChild, .box = {geo::kBandLeft.x, geo::kBandLeft.y, geo::kBandLeft.width, geo::kBandLeft.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = setter_event_left, .function = nullptr},
    kMouseRowEndParent, // closes the band
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Elements, drawn 1 to 5 ----------------------------------------------------
// Words the host owns start zero and are left to it.

// 5: crank, turning about the card's centre.
static NeedleElement setter_crank = {
    .head = {
        .kind = kNeedle,
        .bitmap = setter_bmp_crank,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kCrankPivot.x, geo::kCrankPivot.y},
        .gauge = &setter_header,
        .children = nullptr,
        .failures = setter_no_failures,
        .image_flags = kImageTransparent,
        .special_flags = 2,
    },
    .source = {.id = setter_var_course},
    .variable_callback = setter_crank_cb,
    .tip = {geo::kCrankTip.x, geo::kCrankTip.y}, // on the arm, at the outer side of the ball
};

// 4: index mark over the top of the window.
static StaticElement setter_index = {
    .head = {
        .kind = kStaticImage,
        .bitmap = setter_bmp_index,
        .position = {geo::kIndexAt.x, geo::kIndexAt.y},
        .pivot = {0, 0},
        .gauge = &setter_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .host_list = nullptr,
};

static ElementHeader* const setter_face_again_children[] = {&setter_index.head, &setter_crank.head, nullptr};

// 3: the face again, over the card.
static StaticElement setter_face_again = {
    .head = {
        .kind = kStaticImage,
        .bitmap = setter_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &setter_header,
        .children = setter_face_again_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .host_list = nullptr,
};

static ElementHeader* const setter_card_children[] = {&setter_face_again.head, nullptr};

// 2: compass card, its centre under the window.
static NeedleElement setter_card = {
    .head = {
        .kind = kNeedle,
        .bitmap = setter_bmp_card,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kCardPivot.x, geo::kCardPivot.y},
        .gauge = &setter_header,
        .children = setter_card_children,
        .failures = setter_no_failures,
        .image_flags = kImageTransparent | kImageBright,
        .special_flags = 2,
    },
    .source = {.id = setter_var_course},
    .variable_callback = setter_card_cb,
    .tip = {geo::kCardTip.x, geo::kCardTip.y}, // straight above the pivot, at the card's top edge
};

static ElementHeader* const setter_face_children[] = {&setter_card.head, nullptr};

// 1: the face, the gauge's background.
static StaticElement setter_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = setter_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &setter_header,
        .children = setter_face_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .host_list = nullptr,
};

static void* const setter_elements[] = {&setter_face, nullptr};

// --- Gauge routines ------------------------------------------------------------
// Called by the host in its phases of the gauge's life; each returns what its
// last service returned.

static HostWord GAUGE_CALL setter_query() { return panel().element_list_query(&setter_face); }

static HostWord GAUGE_CALL setter_install(HostWord word) {
    const PanelServices services = panel();
    services.element_list_install(&setter_face, word);
    // The host's pointer is in word 15 now; the mouse list goes four bytes past
    // it. Integer arithmetic: the address is the host's, never dereferenced here.
    const std::uintptr_t stored = reinterpret_cast<std::uintptr_t>(setter_face.host_list);
    services.mouse_list_install(setter_mouse, &setter_header, reinterpret_cast<void*>(stored + 4));
    return services.mouse_list_register(setter_mouse, &setter_header);
}

static HostWord GAUGE_CALL setter_initialize() { return panel().element_list_initialize(&setter_face); }

static HostWord GAUGE_CALL setter_update() { return panel().element_list_update(&setter_face); }

static HostWord GAUGE_CALL setter_generate(HostWord word) {
    return panel().element_list_generate(&setter_face, word);
}

static HostWord GAUGE_CALL setter_draw() { return panel().element_list_plot(&setter_face); }

static HostWord GAUGE_CALL setter_kill() {
    const PanelServices services = panel();
    services.mouse_list_unregister(setter_mouse, &setter_header);
    return services.element_list_kill(&setter_face);
}

// --- Header --------------------------------------------------------------------
// No mouse list, gauge callback or parameter text in the header: the mouse list
// reaches the host through the install routine only.
GaugeHeader setter_header = {
    .version = kVersion610,
    .name = "ORVANTA.Dialcomp2.Setter",
    .elements = setter_elements,
    .query = setter_query,
    .install = setter_install,
    .initialize = setter_initialize,
    .update = setter_update,
    .generate = setter_generate,
    .draw = setter_draw,
    .kill = setter_kill,
    .size = 59,
    .mouse = nullptr,
    .callback = nullptr,
    .parameters = nullptr,
};

// --- Module --------------------------------------------------------------------
// Init and deinit of the linkage: no work.
static void GAUGE_CALL module_init() {}
static void GAUGE_CALL module_deinit() {}

} // namespace setter

// The gauge table is inline in the record: the one header, then the null word.
gauge::LinkageRecord<1> Linkage = {
    .module_id = gauge::kModuleId,
    .init = setter::module_init,
    .deinit = setter::module_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0,
    .gauges = {&setter::setter_header, nullptr},
};

gauge::ImportTable ImportTable = {
    .panel_services = {.id = gauge::kImportPanelServices, .pointer = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};
