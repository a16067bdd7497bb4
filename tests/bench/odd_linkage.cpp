// Modules whose Linkage symbol is not what a host can read, to test the
// loader: ODD_LINKAGE_ONE_BYTE exports a Linkage of one byte (the module id's
// first byte); ODD_LINKAGE_ENDLESS a linkage whose gauge table has no null
// entry within the record. Both export a proper ImportTable.
#include "module/gauge_records.h"

#define ODD_EXPORT __attribute__((visibility("default")))

extern "C" {

#if defined(ODD_LINKAGE_ONE_BYTE)
ODD_EXPORT unsigned char Linkage = 0x13;
#elif defined(ODD_LINKAGE_ENDLESS)
static gauge::GaugeHeader odd_header = {};
ODD_EXPORT gauge::LinkageRecord<1> Linkage = {
    .module_id = gauge::kModuleId,
    .init = nullptr,
    .deinit = nullptr,
    .flags = 0,
    .priority = 0,
    .version = 0,
    .gauges = {&odd_header, &odd_header},  // no null entry
};
#endif

ODD_EXPORT gauge::ImportTable ImportTable = {
    .panel_services = {.id = gauge::kImportPanelServices, .pointer = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};

} // extern "C"
