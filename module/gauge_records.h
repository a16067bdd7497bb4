// Records that the panel host reads from a gauge module, and the signatures of
// every function those records name.
//
// Two forms live here:
//  - the version-700 records (Flight Simulator 2000 form). Their byte layout is
//    ours: the host in this project (panelhost) reads exactly these structs. The
//    field order follows the host's notation: common element fields first, then
//    the kind's parameters, axis by axis.
//  - the gauge header, linkage and import records, shared by both forms. The
//    version-610 element records (Flight Simulator 98 form), whose layout the
//    FS98 host fixes word by word, are in course_setter/setter_records.h, with
//    static_assert on every word offset in the 32-bit build.
//
// Everything is plain data: records are static objects of the module, one copy
// per loaded module, shared by every instance of a gauge. Elements are writable
// because the host fills their source variables and string text buffers, and a
// few callbacks change their own image flags; tables and mouse lists are const.
//
// Every function that a record names uses the Win32 standard calling convention
// (GAUGE_CALL): the callee removes its arguments.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define GAUGE_CALL __stdcall
#define GAUGE_RECORDS_32BIT 1
#else
#define GAUGE_CALL
#define GAUGE_RECORDS_32BIT 0
#endif

#if defined(_WIN32)
#define GAUGE_EXPORT extern "C"
#else
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace gauge {

// A host word: 32 bits on the real host; pointer-sized natively so that handles
// and addresses pass through unchanged.
using HostWord = std::uintptr_t;

// ---------------------------------------------------------------------------
// Shared small types

// Pixel coordinates on the gauge's background bitmap, x right, y down.
struct PixelPoint {
    std::int32_t x;
    std::int32_t y;
};

// (x, y, width, height); a child's box is relative to its parent's.
struct PixelBox {
    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
};

// A host variable: its id, then room that the host fills. The value is a double;
// for a few variables the first 32 bits of it hold an integer instead.
struct VarRecord {
    std::int32_t id;       // host variable id; 0 = no source variable
    std::int32_t reserved; // host
    union {
        double number;
        std::int32_t integer;
    } value;               // host: filled before a callback or by lookup_var
};

// Image flags: host drawing options. The only bit the modules give meaning to:
constexpr std::uint32_t kImageHidden = 0x40000000u; // element not drawn

enum ElementKind : std::int32_t {
    kStaticImage = 0,
    kNeedle = 1,
    kString = 2,
    kSlider = 3,
    kIcon = 4,
    kMovingImage = 5,
    kSprite = 6,
};

// (failure key, action); a list ends with a row whose key is 0.
struct FailureRow {
    std::int32_t key;
    std::int32_t action;
};

// (point, value, angle): when the needle's value equals `value` it points from
// its position toward `point`. The angle belongs to the host; modules leave it 0.
struct NonlinearityRow {
    PixelPoint point;
    double value;
    double angle;
};

// Characters first..last of a string are highlighted while host selection `id`
// is active; a list ends with a row whose id is 0.
struct HighlightRow {
    std::int32_t id;
    std::int32_t first;
    std::int32_t last;
};

struct GaugeHeader;
struct ElementHeader;
struct NeedleElement;
struct StringElement;
struct SliderElement;
struct IconElement;
struct MovingElement;
struct SpriteElement;

// Element callbacks: the host passes the element itself (its source variables
// already filled) and uses the result in place of the source value.
template <class Element>
using ElementCallback = double(GAUGE_CALL*)(Element*);

// ---------------------------------------------------------------------------
// Version-700 elements. Every kind starts with the common fields.

struct ElementHeader {
    ElementKind kind;
    std::int32_t bitmap;          // resource id; -1 for strings
    PixelPoint position;          // top left of the bitmap (of the mask for
                                  // sprite and moving image); pivot point for a needle
    PixelPoint pivot;             // needle pivot / sprite texture centre, in the
                                  // element's own bitmap; 0 for other kinds
    const GaugeHeader* gauge;     // the gauge the element belongs to
    ElementHeader* const* children; // null-ended list, or null
    const FailureRow* failures;   // key-0-ended list, or null
    std::uint32_t image_flags;
    std::uint32_t special_flags;  // special-instrumentation flags
};

struct StaticElement {
    ElementHeader head;
};

struct NeedleElement {
    ElementHeader head;
    VarRecord source;
    const NonlinearityRow* table; // rows in increasing value, or null
    std::int32_t table_rows;
    ElementCallback<NeedleElement> callback; // or null
};

struct StringElement {
    ElementHeader head;
    VarRecord sources[3];
    std::int32_t box_w;
    std::int32_t box_h;
    std::uint32_t text_colour;       // 0x00BBGGRR
    std::uint32_t background_colour; // 0x00BBGGRR
    std::uint32_t highlight_colour;  // 0x00BBGGRR
    char font[32];                   // face name, at most 31 characters
    std::int32_t font_weight;
    std::int32_t char_set;
    std::uint32_t draw_flags;        // Win32 DrawText flags
    std::int32_t char_count;         // characters the text may hold
    const HighlightRow* highlights;  // id-0-ended list, or null
    ElementCallback<StringElement> callback;
    char* text;                      // host: buffer of char_count + 1 bytes
};

struct SliderAxis {
    VarRecord source;
    double scale;                    // pixels per unit
    ElementCallback<SliderElement> callback;
};

struct SliderElement {
    ElementHeader head;
    SliderAxis x;
    SliderAxis y;
};

struct IconElement {
    ElementHeader head;
    VarRecord source;
    ElementCallback<IconElement> callback;
    std::int32_t image_count;        // images at bitmap, bitmap + 1, ...
    double icon_scale;               // 1.0 in every gauge
};

struct MovingAxis {
    VarRecord source;
    double minimum;                  // value showing the first edge
    double maximum;                  // value showing the last edge
    ElementCallback<MovingElement> callback;
};

struct MovingElement {
    ElementHeader head;
    MovingAxis x;
    MovingAxis y;
};

struct SpriteAxis {
    VarRecord source;
    double scale;                    // pixels (x, y) or degrees (rotation) per unit
    ElementCallback<SpriteElement> callback;
};

struct SpriteElement {
    ElementHeader head;
    SpriteAxis x;
    SpriteAxis y;
    SpriteAxis rotation;
    float texture_scale_x;           // 1.0 = as drawn
    float texture_scale_y;
};

// ---------------------------------------------------------------------------
// Mouse rectangles

enum MouseRowKind : std::int32_t {
    kMouseEnd = 0,       // ends the list
    kMouseParent = 1,    // opens a group; box relative to the enclosing parent
    kMouseChild = 2,     // clickable box relative to its parent
    kMouseEndParent = 3, // closes the most recent open parent
};

// Mouse function: the click's point relative to the child's box, and the flags
// of the action. Every mouse function of the modules returns 0.
using MouseFunction = std::int32_t(GAUGE_CALL*)(PixelPoint* point, std::uint32_t flags);

constexpr std::uint32_t kMouseLeftSingle = 0x20000000u; // default action flags
constexpr std::uint32_t kMouseRepeat = 0x00200000u;     // the bit the modules test

struct MouseRect {
    MouseRowKind kind;
    PixelBox box;
    std::int32_t cursor;     // -1 none; 1, 2 halves of two-way controls; 5 levers
    std::int32_t help_id;    // on parents; 0 none
    std::uint32_t flags;     // mouse flags
    std::uint32_t event;     // host key event performed on a click, or 0
    MouseFunction function;  // or null
};

// Rows that close a group and the list; all their other words are 0.
constexpr MouseRect kMouseRowEndParent = {
    .kind = kMouseEndParent, .box = {0, 0, 0, 0}, .cursor = 0, .help_id = 0, .flags = 0, .event = 0, .function = nullptr};
constexpr MouseRect kMouseRowEnd = {
    .kind = kMouseEnd, .box = {0, 0, 0, 0}, .cursor = 0, .help_id = 0, .flags = 0, .event = 0, .function = nullptr};

// ---------------------------------------------------------------------------
// Gauge header (22 words on the real host; the same word positions serve both
// versions: the version-700 form uses words 12 to 14 for its mouse list, gauge
// callback and parameter text, which the version-610 form leaves 0).

using QueryRoutine = HostWord(GAUGE_CALL*)();
using WordRoutine = HostWord(GAUGE_CALL*)(HostWord word);
using GaugeCallback = void(GAUGE_CALL*)(GaugeHeader* gauge, std::int32_t code, HostWord extra);

constexpr std::int32_t kVersion610 = 610;
constexpr std::int32_t kVersion700 = 700;

// Service codes of the host's gauge life that the modules act on.
constexpr std::int32_t kServiceInstall = 2;
constexpr std::int32_t kServiceUpdate = 6;
constexpr std::int32_t kServiceKill = 12;
constexpr std::int32_t kServiceConnected = 14;

struct GaugeHeader {
    std::int32_t version;           // word 0
    const char* name;               // word 1: the name panel.cfg asks for
    void* const* elements;          // word 2: list whose first entry is the root
    QueryRoutine query;             // word 3
    WordRoutine install;            // word 4
    QueryRoutine initialize;        // word 5
    QueryRoutine update;            // word 6
    WordRoutine generate;           // word 7
    QueryRoutine draw;              // word 8
    QueryRoutine kill;              // word 9
    HostWord reserved10;            // word 10
    std::int32_t size;              // word 11: default size word
    const MouseRect* mouse;         // word 12 (700)
    GaugeCallback callback;         // word 13 (700)
    const char* parameters;         // word 14 (700): set by the host
    HostWord host[7];               // words 15 to 21: host
};

// ---------------------------------------------------------------------------
// Module linkage and import records

struct Linkage {
    std::int32_t module_id;         // 0x13
    void(GAUGE_CALL* init)();
    void(GAUGE_CALL* deinit)();
    HostWord flags;
    HostWord priority;
    HostWord version;
    GaugeHeader* const* gauges;     // gauge table, null-ended
    HostWord reserved[2];
};

constexpr std::int32_t kModuleId = 0x13;

struct ImportEntry {
    std::int32_t id;
    void* pointer;
};

constexpr std::int32_t kImportPanelServices = 0x0F;

struct ImportTable {
    ImportEntry panel_services;     // id 0x0F; the host writes its table address
    ImportEntry end;                // id 0, null
};

#if GAUGE_RECORDS_32BIT
static_assert(sizeof(GaugeHeader) == 22 * 4, "gauge header is 22 words");
static_assert(sizeof(VarRecord) == 16, "variable record: id, room, double");
static_assert(sizeof(ImportTable) == 16, "import table: two (id, pointer) entries");
#endif

} // namespace gauge
