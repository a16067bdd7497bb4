// ORVANTA.Dialcomp2.Setter: the course setter of a remote compass, a gauge
// module for Flight Simulator 98. Its linkage and import records; the gauge
// itself is listed in the gauge table below.
#include "module/gauge_records.h"

GAUGE_EXPORT gauge::Linkage Linkage;
GAUGE_EXPORT gauge::ImportTable ImportTable;

namespace setter {

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

static gauge::GaugeHeader* const setter_gauge_table[] = {
    nullptr,
};

} // namespace setter

gauge::Linkage Linkage = {
    .module_id = gauge::kModuleId,
    .init = setter::module_init,
    .deinit = setter::module_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0,
    .gauges = setter::setter_gauge_table,
    .reserved = {0, 0},
};

gauge::ImportTable ImportTable = {
    .panel_services = {.id = gauge::kImportPanelServices, .pointer = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};
