// Element records of the Flight Simulator 98 host (gauge header version 610),
// as far as the course setter uses them: the static image and the needle, and
// the needle's source variable record.
//
// The FS98 host reads these records word by word, so their layout is fixed:
// 32-bit words, the double of a variable record on a 4-byte boundary, host
// words zero in the module. On the 32-bit build every word offset is checked
// below. The native build keeps the same fields in the same order with its own
// pointer size and alignment; there only the bench reads them.
//
// Static image, 20 words          Needle, 56 words
//   0      kind 0                   0      kind 1
//   1      bitmap id                1      bitmap id
//   2, 3   position x, y            2, 3   position x, y (where the pivot goes)
//   4, 5   0                        4, 5   0
//   6, 7   0                        6, 7   pivot x, y in the needle's bitmap
//   8      gauge header             8      gauge header
//   9      0                        9      0
//   10     child list or null       10     child list or null
//   11     failure list or null     11     failure list
//   12     image flags              12     image flags
//   13     special flags            13     special flags
//   14     0                        14     0
//   15     host: pointer stored     15-21  source variable record: id at 15,
//          by element_list_install         host words 16-21, value at 18-19
//   16-19  host                     22     callback (source record) -> double
//                                   23-25  0
//                                   26, 27 tip point x, y in the needle's bitmap
//                                   28-55  host
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/gauge_records.h"

namespace gauge {

// The FS98 host keeps a record's double on a 4-byte boundary; the native
// build has no host of that form and keeps its natural alignment.
#if GAUGE_RECORDS_32BIT
#pragma pack(push, 4)
#endif

// Words 0 to 14, common to both kinds; the child list holds either kind.
struct Element610 {
    ElementKind kind;
    std::int32_t bitmap;              // resource id
    PixelPoint position;              // top left (static); pivot's place (needle)
    std::int32_t reserved4[2];        // 0
    PixelPoint pivot;                 // needle only; 0 on a static image
    const GaugeHeader* gauge;
    std::int32_t reserved9;           // 0
    Element610* const* children;      // null-ended list, or null
    const FailureRow* failures;       // key-0-ended list, or null
    std::uint32_t image_flags;
    std::uint32_t special_flags;      // special-instrumentation flags
    std::int32_t reserved14;          // 0
};

// A needle's source variable record: the id, then seven words of the host's
// in which it leaves the variable's value as a double at words 3 and 4.
struct VarRecord610 {
    std::int32_t id;                  // host variable id
    std::int32_t host1[2];            // host
    double value;                     // host: filled before the callback
    std::int32_t host5[2];            // host
};

// Needle callbacks of this version receive the source variable record, not
// the element; the result is the needle's angle in degrees.
using NeedleCallback610 = double(GAUGE_CALL*)(VarRecord610* source);

struct StaticImage610 {
    Element610 head;
    void* host_list;                  // host: stored by element_list_install
    std::int32_t host16[4];           // host
};

struct Needle610 {
    Element610 head;
    VarRecord610 source;
    NeedleCallback610 callback;       // or null
    std::int32_t reserved23[3];       // 0
    PixelPoint tip;                   // the needle's far end, in its bitmap
    std::int32_t host28[28];          // host
};

#if GAUGE_RECORDS_32BIT
#pragma pack(pop)
#endif

#if GAUGE_RECORDS_32BIT
#define GAUGE610_AT_WORD(type, member, word) \
    static_assert(offsetof(type, member) == (word) * 4, #type "." #member " is word " #word)

GAUGE610_AT_WORD(Element610, kind, 0);
GAUGE610_AT_WORD(Element610, bitmap, 1);
GAUGE610_AT_WORD(Element610, position.x, 2);
GAUGE610_AT_WORD(Element610, position.y, 3);
GAUGE610_AT_WORD(Element610, reserved4, 4);
GAUGE610_AT_WORD(Element610, pivot.x, 6);
GAUGE610_AT_WORD(Element610, pivot.y, 7);
GAUGE610_AT_WORD(Element610, gauge, 8);
GAUGE610_AT_WORD(Element610, reserved9, 9);
GAUGE610_AT_WORD(Element610, children, 10);
GAUGE610_AT_WORD(Element610, failures, 11);
GAUGE610_AT_WORD(Element610, image_flags, 12);
GAUGE610_AT_WORD(Element610, special_flags, 13);
GAUGE610_AT_WORD(Element610, reserved14, 14);
static_assert(sizeof(Element610) == 15 * 4, "the common words are 0 to 14");

GAUGE610_AT_WORD(StaticImage610, host_list, 15);
GAUGE610_AT_WORD(StaticImage610, host16, 16);
static_assert(sizeof(StaticImage610) == 20 * 4, "a static image is 20 words");

GAUGE610_AT_WORD(Needle610, source.id, 15);
GAUGE610_AT_WORD(Needle610, source.host1, 16);
GAUGE610_AT_WORD(Needle610, source.value, 18);
GAUGE610_AT_WORD(Needle610, source.host5, 20);
GAUGE610_AT_WORD(Needle610, callback, 22);
GAUGE610_AT_WORD(Needle610, reserved23, 23);
GAUGE610_AT_WORD(Needle610, tip.x, 26);
GAUGE610_AT_WORD(Needle610, tip.y, 27);
GAUGE610_AT_WORD(Needle610, host28, 28);
static_assert(sizeof(Needle610) == 56 * 4, "a needle is 56 words");

GAUGE610_AT_WORD(GaugeHeader, version, 0);
GAUGE610_AT_WORD(GaugeHeader, name, 1);
GAUGE610_AT_WORD(GaugeHeader, elements, 2);
GAUGE610_AT_WORD(GaugeHeader, query, 3);
GAUGE610_AT_WORD(GaugeHeader, install, 4);
GAUGE610_AT_WORD(GaugeHeader, initialize, 5);
GAUGE610_AT_WORD(GaugeHeader, update, 6);
GAUGE610_AT_WORD(GaugeHeader, generate, 7);
GAUGE610_AT_WORD(GaugeHeader, draw, 8);
GAUGE610_AT_WORD(GaugeHeader, kill, 9);
GAUGE610_AT_WORD(GaugeHeader, reserved10, 10);
GAUGE610_AT_WORD(GaugeHeader, size, 11);
GAUGE610_AT_WORD(GaugeHeader, host, 15);

#undef GAUGE610_AT_WORD
#endif

} // namespace gauge
