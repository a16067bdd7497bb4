// Records that the panel host reads from a gauge module, and the signatures of
// every function those records name.
//
// The byte layout is the host's: the simulator reads these records at fixed
// offsets, so a module laid out any other way cannot be loaded by it. Both
// forms live here:
//  - version 610 (Flight Simulator 98): the static image and the needle;
//  - version 700 (Flight Simulator 2000): every kind. The host grew its records
//    only by appending, so a version-610 static image or needle is a prefix of
//    the version-700 record of the same kind, and one declaration serves both.
//    Declaring the whole record is harmless for an older host, which reads a
//    prefix of it.
//
// Rules of the layout (32-bit build, checked by the static_asserts at the end):
//  - packing is 4 bytes: a double inside a record starts at the next multiple
//    of 4, not 8;
//  - words named `host...` belong to the host, which writes them at run time
//    (so element records are writable data); a module leaves them 0, and it
//    leaves 0 every word that it does not name (`zero...`);
//  - the native 64-bit build keeps the same declarations with its own pointer
//    size and natural alignment; there only panelhost reads them.
//
// Everything is plain data: records are static objects of the module, one copy
// per loaded module, shared by every instance of a gauge.
//
// Records the host writes into are not `const`, although their content never
// changes: a `const` record lands in a read-only section, and the simulator
// writes its own words into them while it installs and draws a gauge (each
// nonlinearity row's angle, a mouse row's word 40, a failure row's third word,
// an element's previous position and previous element, a variable record's
// words after its id), so a read-only record faults inside the host and the
// panel does not come up. Gauge headers, elements, nonlinearity tables,
// failure rows, mouse rows and variable records are therefore writable data;
// only what the host never writes (child lists, element lists, highlight rows,
// name and parameter literals) may be `const`. panelhost writes the same
// words at the same moments, so a read-only record fails its tests first.
//
// Every function that a record names uses the Win32 standard calling convention
// (GAUGE_CALL): the callee removes its arguments.
#pragma once

#include <cstddef>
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

#if GAUGE_RECORDS_32BIT
#pragma pack(push, 4)
#endif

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

// A host variable (28 bytes): its id, then room that the host fills. The value
// is a double; for a few variables the first 32 bits of it hold an integer.
struct VarRecord {
    std::int32_t id;         // 0: host variable id, or kNoVariable
    std::int32_t host4;      // 4: host
    std::int32_t host8;      // 8: host
    union {
        double number;
        std::int32_t integer;
    } value;                 // 12: host: filled before a callback or by lookup_var
    double host_previous;    // 20: host: the value before
};

// An element axis or a string source that reads no variable.
constexpr std::int32_t kNoVariable = 0;

// Image flags: host drawing options. The modules place these bits; what they
// do is the host's, except kImageHidden, which the modules themselves set and
// clear.
//
//   bit   mask        name                in the modules
//   0     0x00000001  kImageTransparent   every element: pure black shows through
//   1     0x00000002  kImageErase         all but the setter's index and card
//   2     0x00000004  kImageBright        string readouts; the setter's crank
//   7     0x00000080  kImageOption80      moving parts under glass
//   14    0x00004000  kImageOption4000    faces and moving parts
//   15    0x00008000  kImageOption8000    two faces
//   30    0x40000000  kImageHidden        element not drawn (set by callbacks)
constexpr std::uint32_t kImageTransparent = 0x00000001u;
constexpr std::uint32_t kImageErase = 0x00000002u;
constexpr std::uint32_t kImageBright = 0x00000004u;
constexpr std::uint32_t kImageOption80 = 0x00000080u;
constexpr std::uint32_t kImageOption4000 = 0x00004000u;
constexpr std::uint32_t kImageOption8000 = 0x00008000u;
constexpr std::uint32_t kImageHidden = 0x40000000u;

enum ElementKind : std::int32_t {
    kStaticImage = 0,
    kNeedle = 1,
    kString = 2,
    kSlider = 3,
    kIcon = 4,
    kMovingImage = 5,
    kSprite = 6,
};

// (failure key, action), 12 bytes; a list ends with kFailureEnd (key 0).
struct FailureRow {
    std::int32_t key;        // 0
    std::int32_t action;     // 4
    std::int32_t host8;      // 8: host (0 in the module)
};
constexpr FailureRow kFailureEnd = {.key = 0, .action = 0, .host8 = 0};

// (point, value, angle), 24 bytes: when the needle's value equals `value` it
// points from its position toward `point`. The angle belongs to the host.
struct NonlinearityRow {
    PixelPoint point;        // 0
    double value;            // 8
    double angle;            // 16: host
};

// Characters first..last of a string are highlighted while host selection `id`
// is active (12 bytes); a list ends with kHighlightEnd (id 0).
struct HighlightRow {
    std::int32_t id;         // 0
    std::int32_t first;      // 4
    std::int32_t last;       // 8
};
constexpr HighlightRow kHighlightEnd = {.id = 0, .first = 0, .last = 0};

struct GaugeHeader;
struct ElementHeader;
struct NeedleElement;
struct StringElement;
struct SliderElement;
struct IconElement;
struct MovingElement;
struct SpriteElement;

// Element callbacks (version 700): the host passes the element itself (its
// source variables already filled) and uses the result in place of the source
// value of the axis that names the callback.
template <class Element>
using ElementCallback = double(GAUGE_CALL*)(Element*);

// Needle callback of version 610: it receives the needle's source variable
// record instead of the element; the result is the needle's angle in degrees.
using VariableCallback = double(GAUGE_CALL*)(VarRecord* source);

// ---------------------------------------------------------------------------
// Elements. Every kind starts with the same 60-byte common part.

struct ElementHeader {
    ElementKind kind;               // 0
    std::int32_t bitmap;            // 4: resource id; -1 for strings
    PixelPoint position;            // 8: top left of the bitmap (of the mask for
                                    //    sprite and moving image); pivot's place for a needle
    PixelPoint host_previous_position; // 16: host
    PixelPoint pivot;               // 24: needle pivot / sprite texture centre, in
                                    //     the element's own bitmap; 0 for other kinds
    const GaugeHeader* gauge;       // 32: the gauge the element belongs to
    HostWord host_previous;         // 36: host: previous element
    ElementHeader* const* children; // 40: null-ended list, or null
    FailureRow* failures;           // 44: kFailureEnd-ended list, or null
    std::uint32_t image_flags;      // 48
    std::uint32_t special_flags;    // 52: special-instrumentation flags
    std::int32_t zero56;            // 56
};

// Static image, 96 bytes. The version-610 host keeps, in the word at 60, the
// address that its element_list_install stored in the root.
struct StaticElement {
    ElementHeader head;             // 0
    void* host_list;                // 60: host
    HostWord host64[8];             // 64 ... 95: host
};

// Needle, 236 bytes. Version 610 reads 0 ... 223, version 700 all of it.
struct NeedleElement {
    ElementHeader head;                   // 0
    VarRecord source;                     // 60
    VariableCallback variable_callback;   // 88: version 610 only; null in 700
    std::int32_t zero92[3];               // 92, 96, 100
    PixelPoint tip;                       // 104: version 610: the far end in its bitmap
    NonlinearityRow* table;               // 112: rows in increasing value, or null
    std::int32_t table_rows;              // 116
    std::int32_t zero120;                 // 120
    HostWord host124[25];                 // 124 ... 223: host
    ElementCallback<NeedleElement> callback; // 224: version 700, or null
    HostWord host228[2];                  // 228 ... 235: host
};

// String, 324 bytes.
struct StringElement {
    ElementHeader head;              // 0
    VarRecord sources[3];            // 60, 88, 116
    HostWord host144[6];             // 144 ... 167: host
    std::int32_t zero168[4];         // 168 ... 183
    char* text;                      // 184: host: buffer of char_count + 1 bytes
    HostWord host_previous_text;     // 188: host
    std::int32_t box_w;              // 192
    std::int32_t box_h;              // 196
    HostWord host200[2];             // 200, 204: host
    std::uint32_t text_colour;       // 208: 0x00BBGGRR
    std::uint32_t background_colour; // 212: 0x00BBGGRR
    std::uint32_t highlight_colour;  // 216: 0x00BBGGRR
    HostWord host220[7];             // 220 ... 247: host
    char font[32];                   // 248: face name, at most 31 characters
    std::int32_t font_weight;        // 280
    std::uint8_t char_set;           // 284, then 3 bytes 0
    std::uint8_t zero285[3];
    std::uint32_t draw_flags;        // 288: Win32 DrawText flags
    std::uint16_t char_count;        // 292: characters the text may hold
    std::uint16_t host294;           // 294: host
    std::uint32_t host296;           // 296: host
    const HighlightRow* highlights;  // 300: kHighlightEnd-ended list, or null
    HostWord host304;                // 304: host
    std::int32_t font_size;          // 308: 0: the host takes it from the box
    ElementCallback<StringElement> callback; // 312
    HostWord host316[2];             // 316, 320: host
};

// Slider axis, 44 bytes.
struct SliderAxis {
    VarRecord source;                // +0
    std::int32_t zero28;             // +28
    double scale;                    // +32: pixels per unit
    std::int32_t zero40;             // +40
};

// Slider, 192 bytes.
struct SliderElement {
    ElementHeader head;              // 0
    SliderAxis x;                    // 60
    SliderAxis y;                    // 104
    HostWord host148[5];             // 148 ... 167: host
    ElementCallback<SliderElement> callback_x; // 168
    ElementCallback<SliderElement> callback_y; // 172
    HostWord host176[4];             // 176 ... 191: host
};

// Icon, 140 bytes.
struct IconElement {
    ElementHeader head;              // 0
    VarRecord source;                // 60
    std::int32_t zero88;             // 88
    std::int32_t switch_kind;        // 92: 0
    std::int32_t switch_count;       // 96: 0
    double icon_scale;               // 100: 1.0 in every gauge
    std::int32_t offset;             // 108: 0
    std::int32_t image_count;        // 112: images at bitmap, bitmap + 1, ...
    HostWord host116[4];             // 116 ... 131: host
    ElementCallback<IconElement> callback; // 132
    std::int32_t zero136;            // 136
};

// Moving-image axis, 52 bytes.
struct MovingAxis {
    VarRecord source;                // +0
    std::int32_t zero28;             // +28
    double minimum;                  // +32: value showing the first edge
    double maximum;                  // +40: value showing the last edge
    std::int32_t zero48;             // +48
};

// Moving image, 268 bytes.
struct MovingElement {
    ElementHeader head;              // 0
    MovingAxis x;                    // 60
    MovingAxis y;                    // 112
    HostWord host164[20];            // 164 ... 243: host
    ElementCallback<MovingElement> callback_x; // 244
    ElementCallback<MovingElement> callback_y; // 248
    HostWord host252[4];             // 252 ... 267: host
};

// Sprite axis, 40 bytes.
struct SpriteAxis {
    VarRecord source;                // +0
    std::int32_t zero28;             // +28
    double scale;                    // +32: pixels (x, y) or degrees (rotation) per unit
};

// Sprite, 352 bytes.
struct SpriteElement {
    ElementHeader head;              // 0
    SpriteAxis x;                    // 60
    SpriteAxis y;                    // 100
    SpriteAxis rotation;             // 140
    float texture_scale_x;           // 180: 1.0 = as drawn
    float texture_scale_y;           // 184
    HostWord host188[32];            // 188 ... 315: host
    ElementCallback<SpriteElement> callback_x;        // 316
    ElementCallback<SpriteElement> callback_y;        // 320
    ElementCallback<SpriteElement> callback_rotation; // 324
    HostWord host328[6];             // 328 ... 351: host
};

// ---------------------------------------------------------------------------
// Mouse rectangles

enum MouseRowKind : std::int32_t {
    kMouseEnd = 0,       // ends the list
    kMouseParent = 1,    // opens a group; box relative to the enclosing parent
    kMouseChild = 2,     // clickable box relative to its parent
    kMouseEndParent = 3, // closes the most recent open parent
};

// What the host hands a mouse function: the address of a record of its own that
// starts with the click's point relative to the child's box. Modules read the
// point only.
struct MouseEventRecord {
    PixelPoint point;        // 0
    HostWord host8[4];       // 8: host
};

// Mouse function: the click's record (point first) and the flags of the action.
// Every mouse function of the modules returns 0.
using MouseFunction = std::int32_t(GAUGE_CALL*)(PixelPoint* point, std::uint32_t flags);

// Mouse flags: the actions a child rectangle answers to, and the action the
// host reports; the host acts on a row only for an action whose flags share a
// bit with the row's. The host's meaning; the modules test only kMouseRepeat,
// and no row of theirs asks for the release.
constexpr std::uint32_t kMouseLeftSingle = 0x20000000u;  // the left button goes down; the default action
constexpr std::uint32_t kMouseRepeat = 0x00200000u;      // repeats while held (knobs, wheels)
constexpr std::uint32_t kMouseLeftDrag = 0x00800000u;    // follows the pointer (the levers)
constexpr std::uint32_t kMouseLeftRelease = 0x00080000u; // the left button comes up

// Mouse rectangle row, 44 bytes.
struct MouseRect {
    MouseRowKind kind;       // 0
    PixelBox box;            // 4
    std::int32_t cursor;     // 20: -1 none; 1, 2 halves of two-way controls; 5 levers
    std::int32_t help_id;    // 24: on parents; 0 none
    std::uint32_t flags;     // 28: mouse flags
    std::uint32_t event;     // 32: host key event performed on a click, or 0
    MouseFunction function;  // 36: or null
    HostWord host40;         // 40: host
};

// Rows that close a group and the list; all their other words are 0.
constexpr MouseRect kMouseRowEndParent = {.kind = kMouseEndParent};
constexpr MouseRect kMouseRowEnd = {.kind = kMouseEnd};

// ---------------------------------------------------------------------------
// Gauge header, 252 bytes. The version-610 form leaves the version-700 words
// (mouse list, gauge callback, parameter text) 0.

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
    std::int32_t version;           // 0: kVersion610 or kVersion700
    const char* name;               // 4: the name panel.cfg asks for
    void* const* elements;          // 8: list whose first entry is the root
    QueryRoutine query;             // 12
    WordRoutine install;            // 16
    QueryRoutine initialize;        // 20
    QueryRoutine update;            // 24
    WordRoutine generate;           // 28
    QueryRoutine draw;              // 32
    QueryRoutine kill;              // 36
    std::int32_t zero40;            // 40
    std::int32_t size;              // 44: default size word
    HostWord host_size;             // 48: host: second size
    float host_adjust[2];           // 52, 56: host
    std::int32_t zero60[2];         // 60, 64
    PixelPoint host_position;       // 68: host
    std::int32_t zero76;            // 76
    MouseRect* mouse;               // 80: version 700
    GaugeCallback callback;         // 84: version 700
    HostWord host_user;             // 88: host: user word
    const char* parameters;         // 92: version 700: set by the host
    HostWord host96[39];            // 96 ... 251: host
};

// ---------------------------------------------------------------------------
// Module linkage and import records

constexpr std::int32_t kModuleId = 0x13;

// The module-linkage record: the gauge headers' addresses follow the fixed
// words inline, in table order, then a null word. N is the number of gauges.
template <std::size_t N>
struct LinkageRecord {
    std::int32_t module_id;         // 0: kModuleId
    void(GAUGE_CALL* init)();       // 4
    void(GAUGE_CALL* deinit)();     // 8
    HostWord flags;                 // 12: 0
    HostWord priority;              // 16: 0
    HostWord version;               // 20: 0
    GaugeHeader* gauges[N + 1];     // 24: the table, null-ended
};

// The fixed words before the table, as a host reads them from any module.
using LinkageHead = LinkageRecord<0>;
constexpr std::size_t kLinkageTableOffset = offsetof(LinkageHead, gauges);

struct ImportEntry {
    std::int32_t id;
    void* pointer;
};

constexpr std::int32_t kImportPanelServices = 0x0F;

// The import record, 16 bytes.
struct ImportTable {
    ImportEntry panel_services;     // 0: id 0x0F; 4: the host writes its table address
    ImportEntry end;                // 8: id 0, null
};

#if GAUGE_RECORDS_32BIT
#pragma pack(pop)
#endif

// ---------------------------------------------------------------------------
// The host's offsets, checked where the host reads them: the 32-bit build.
#if GAUGE_RECORDS_32BIT
#define GAUGE_AT(type, member, offset) \
    static_assert(offsetof(type, member) == (offset), #type "." #member " is at byte " #offset)
#define GAUGE_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " is " #bytes " bytes")

GAUGE_SIZE(PixelPoint, 8);
GAUGE_SIZE(PixelBox, 16);

GAUGE_AT(VarRecord, id, 0);
GAUGE_AT(VarRecord, host4, 4);
GAUGE_AT(VarRecord, host8, 8);
GAUGE_AT(VarRecord, value, 12);
GAUGE_AT(VarRecord, host_previous, 20);
GAUGE_SIZE(VarRecord, 28);

GAUGE_AT(FailureRow, key, 0);
GAUGE_AT(FailureRow, action, 4);
GAUGE_AT(FailureRow, host8, 8);
GAUGE_SIZE(FailureRow, 12);
GAUGE_AT(NonlinearityRow, point, 0);
GAUGE_AT(NonlinearityRow, value, 8);
GAUGE_AT(NonlinearityRow, angle, 16);
GAUGE_SIZE(NonlinearityRow, 24);
GAUGE_AT(HighlightRow, id, 0);
GAUGE_AT(HighlightRow, first, 4);
GAUGE_AT(HighlightRow, last, 8);
GAUGE_SIZE(HighlightRow, 12);

GAUGE_AT(ElementHeader, kind, 0);
GAUGE_AT(ElementHeader, bitmap, 4);
GAUGE_AT(ElementHeader, position, 8);
GAUGE_AT(ElementHeader, host_previous_position, 16);
GAUGE_AT(ElementHeader, pivot, 24);
GAUGE_AT(ElementHeader, gauge, 32);
GAUGE_AT(ElementHeader, host_previous, 36);
GAUGE_AT(ElementHeader, children, 40);
GAUGE_AT(ElementHeader, failures, 44);
GAUGE_AT(ElementHeader, image_flags, 48);
GAUGE_AT(ElementHeader, special_flags, 52);
GAUGE_AT(ElementHeader, zero56, 56);
GAUGE_SIZE(ElementHeader, 60);

GAUGE_AT(StaticElement, host_list, 60);
GAUGE_AT(StaticElement, host64, 64);
GAUGE_SIZE(StaticElement, 96);

GAUGE_AT(NeedleElement, source, 60);
GAUGE_AT(NeedleElement, source.value, 72);
GAUGE_AT(NeedleElement, variable_callback, 88);
GAUGE_AT(NeedleElement, zero92, 92);
GAUGE_AT(NeedleElement, tip, 104);
GAUGE_AT(NeedleElement, table, 112);
GAUGE_AT(NeedleElement, table_rows, 116);
GAUGE_AT(NeedleElement, zero120, 120);
GAUGE_AT(NeedleElement, host124, 124);
GAUGE_AT(NeedleElement, callback, 224);
GAUGE_AT(NeedleElement, host228, 228);
GAUGE_SIZE(NeedleElement, 236);

GAUGE_AT(StringElement, sources, 60);
GAUGE_AT(StringElement, sources[1], 88);
GAUGE_AT(StringElement, sources[2], 116);
GAUGE_AT(StringElement, host144, 144);
GAUGE_AT(StringElement, zero168, 168);
GAUGE_AT(StringElement, text, 184);
GAUGE_AT(StringElement, host_previous_text, 188);
GAUGE_AT(StringElement, box_w, 192);
GAUGE_AT(StringElement, box_h, 196);
GAUGE_AT(StringElement, host200, 200);
GAUGE_AT(StringElement, text_colour, 208);
GAUGE_AT(StringElement, background_colour, 212);
GAUGE_AT(StringElement, highlight_colour, 216);
GAUGE_AT(StringElement, host220, 220);
GAUGE_AT(StringElement, font, 248);
GAUGE_AT(StringElement, font_weight, 280);
GAUGE_AT(StringElement, char_set, 284);
GAUGE_AT(StringElement, zero285, 285);
GAUGE_AT(StringElement, draw_flags, 288);
GAUGE_AT(StringElement, char_count, 292);
GAUGE_AT(StringElement, host294, 294);
GAUGE_AT(StringElement, host296, 296);
GAUGE_AT(StringElement, highlights, 300);
GAUGE_AT(StringElement, host304, 304);
GAUGE_AT(StringElement, font_size, 308);
GAUGE_AT(StringElement, callback, 312);
GAUGE_AT(StringElement, host316, 316);
GAUGE_SIZE(StringElement, 324);

GAUGE_AT(SliderElement, x.source, 60);
GAUGE_AT(SliderElement, x.zero28, 88);
GAUGE_AT(SliderElement, x.scale, 92);
GAUGE_AT(SliderElement, x.zero40, 100);
GAUGE_AT(SliderElement, y.source, 104);
GAUGE_AT(SliderElement, y.zero28, 132);
GAUGE_AT(SliderElement, y.scale, 136);
GAUGE_AT(SliderElement, y.zero40, 144);
GAUGE_AT(SliderElement, host148, 148);
GAUGE_AT(SliderElement, callback_x, 168);
GAUGE_AT(SliderElement, callback_y, 172);
GAUGE_AT(SliderElement, host176, 176);
GAUGE_SIZE(SliderElement, 192);

GAUGE_AT(IconElement, source, 60);
GAUGE_AT(IconElement, zero88, 88);
GAUGE_AT(IconElement, switch_kind, 92);
GAUGE_AT(IconElement, switch_count, 96);
GAUGE_AT(IconElement, icon_scale, 100);
GAUGE_AT(IconElement, offset, 108);
GAUGE_AT(IconElement, image_count, 112);
GAUGE_AT(IconElement, host116, 116);
GAUGE_AT(IconElement, callback, 132);
GAUGE_AT(IconElement, zero136, 136);
GAUGE_SIZE(IconElement, 140);

GAUGE_AT(MovingElement, x.source, 60);
GAUGE_AT(MovingElement, x.zero28, 88);
GAUGE_AT(MovingElement, x.minimum, 92);
GAUGE_AT(MovingElement, x.maximum, 100);
GAUGE_AT(MovingElement, x.zero48, 108);
GAUGE_AT(MovingElement, y.source, 112);
GAUGE_AT(MovingElement, y.zero28, 140);
GAUGE_AT(MovingElement, y.minimum, 144);
GAUGE_AT(MovingElement, y.maximum, 152);
GAUGE_AT(MovingElement, y.zero48, 160);
GAUGE_AT(MovingElement, host164, 164);
GAUGE_AT(MovingElement, callback_x, 244);
GAUGE_AT(MovingElement, callback_y, 248);
GAUGE_AT(MovingElement, host252, 252);
GAUGE_SIZE(MovingElement, 268);

GAUGE_AT(SpriteElement, x.source, 60);
GAUGE_AT(SpriteElement, x.zero28, 88);
GAUGE_AT(SpriteElement, x.scale, 92);
GAUGE_AT(SpriteElement, y.source, 100);
GAUGE_AT(SpriteElement, y.zero28, 128);
GAUGE_AT(SpriteElement, y.scale, 132);
GAUGE_AT(SpriteElement, rotation.source, 140);
GAUGE_AT(SpriteElement, rotation.zero28, 168);
GAUGE_AT(SpriteElement, rotation.scale, 172);
GAUGE_AT(SpriteElement, texture_scale_x, 180);
GAUGE_AT(SpriteElement, texture_scale_y, 184);
GAUGE_AT(SpriteElement, host188, 188);
GAUGE_AT(SpriteElement, callback_x, 316);
GAUGE_AT(SpriteElement, callback_y, 320);
GAUGE_AT(SpriteElement, callback_rotation, 324);
GAUGE_AT(SpriteElement, host328, 328);
GAUGE_SIZE(SpriteElement, 352);

GAUGE_AT(MouseEventRecord, point, 0);
GAUGE_AT(MouseRect, kind, 0);
GAUGE_AT(MouseRect, box, 4);
GAUGE_AT(MouseRect, cursor, 20);
GAUGE_AT(MouseRect, help_id, 24);
GAUGE_AT(MouseRect, flags, 28);
GAUGE_AT(MouseRect, event, 32);
GAUGE_AT(MouseRect, function, 36);
GAUGE_AT(MouseRect, host40, 40);
GAUGE_SIZE(MouseRect, 44);

GAUGE_AT(GaugeHeader, version, 0);
GAUGE_AT(GaugeHeader, name, 4);
GAUGE_AT(GaugeHeader, elements, 8);
GAUGE_AT(GaugeHeader, query, 12);
GAUGE_AT(GaugeHeader, install, 16);
GAUGE_AT(GaugeHeader, initialize, 20);
GAUGE_AT(GaugeHeader, update, 24);
GAUGE_AT(GaugeHeader, generate, 28);
GAUGE_AT(GaugeHeader, draw, 32);
GAUGE_AT(GaugeHeader, kill, 36);
GAUGE_AT(GaugeHeader, zero40, 40);
GAUGE_AT(GaugeHeader, size, 44);
GAUGE_AT(GaugeHeader, host_size, 48);
GAUGE_AT(GaugeHeader, host_adjust, 52);
GAUGE_AT(GaugeHeader, zero60, 60);
GAUGE_AT(GaugeHeader, host_position, 68);
GAUGE_AT(GaugeHeader, zero76, 76);
GAUGE_AT(GaugeHeader, mouse, 80);
GAUGE_AT(GaugeHeader, callback, 84);
GAUGE_AT(GaugeHeader, host_user, 88);
GAUGE_AT(GaugeHeader, parameters, 92);
GAUGE_AT(GaugeHeader, host96, 96);
GAUGE_SIZE(GaugeHeader, 252);

GAUGE_AT(LinkageHead, module_id, 0);
GAUGE_AT(LinkageHead, init, 4);
GAUGE_AT(LinkageHead, deinit, 8);
GAUGE_AT(LinkageHead, flags, 12);
GAUGE_AT(LinkageHead, priority, 16);
GAUGE_AT(LinkageHead, version, 20);
GAUGE_AT(LinkageHead, gauges, 24);
static_assert(sizeof(LinkageRecord<22>) == 24 + 23 * 4, "22 gauge addresses and the null word follow inline");

GAUGE_AT(ImportTable, panel_services.id, 0);
GAUGE_AT(ImportTable, panel_services.pointer, 4);
GAUGE_AT(ImportTable, end.id, 8);
GAUGE_AT(ImportTable, end.pointer, 12);
GAUGE_SIZE(ImportTable, 16);

#undef GAUGE_AT
#undef GAUGE_SIZE
#endif

} // namespace gauge
