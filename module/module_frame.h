// The frame of the Vandor_Gauges module: its exported records, the gauge table
// and the shared gauge routines that every version-700 header carries.
#pragma once

#include "module/gauge_records.h"
#include "module/panel_services.h"

namespace vandor {
// The gauges of the module's table (the null word that ends it follows them).
constexpr std::size_t kGaugeCount = 22;
} // namespace vandor

GAUGE_EXPORT gauge::LinkageRecord<vandor::kGaugeCount> Linkage;
GAUGE_EXPORT gauge::ImportTable ImportTable;

namespace vandor {

// The module's panel services, through ImportTable.
inline gauge::PanelServices panel() { return gauge::PanelServices(ImportTable); }

// Init and deinit of the linkage: one routine, no work.
void GAUGE_CALL module_init_deinit();

// The seven routines of every header. Each acts on the root element of the
// first gauge of the table, whichever header it was reached through.
gauge::HostWord GAUGE_CALL shared_query_routine();
gauge::HostWord GAUGE_CALL shared_install_routine(gauge::HostWord word);
gauge::HostWord GAUGE_CALL shared_initialize_routine();
gauge::HostWord GAUGE_CALL shared_update_routine();
gauge::HostWord GAUGE_CALL shared_generate_routine(gauge::HostWord word);
gauge::HostWord GAUGE_CALL shared_draw_routine();
gauge::HostWord GAUGE_CALL shared_kill_routine();

} // namespace vandor

// Designated initialisers for the routine words of a version-700 header.
#define VANDOR_SHARED_ROUTINES                              \
    .query = vandor::shared_query_routine,                  \
    .install = vandor::shared_install_routine,              \
    .initialize = vandor::shared_initialize_routine,        \
    .update = vandor::shared_update_routine,                \
    .generate = vandor::shared_generate_routine,            \
    .draw = vandor::shared_draw_routine,                    \
    .kill = vandor::shared_kill_routine
