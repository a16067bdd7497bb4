// Linkage and import records of Vandor_Gauges, and its gauge table.
//
// The host reads Linkage after loading the module: module id 0x13, the init
// and deinit routine (one routine doing nothing) and the gauge table, a
// null-ended list of headers in which it finds gauges by their name literals.
// It writes the address of its panel services table into ImportTable.
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

void GAUGE_CALL module_init_deinit() {}

// The order is part of the module's interface: the 22 gauges, then the end.
static gauge::GaugeHeader* const vandor_gauge_table[] = {
    &radio_alt_header,
    &radio_alt_switch_header,
    &vertical_speed_header,
    &attitude_indicator_header,
    &tachometer_header,
    &airspeed_header,
    &flaps_header,
    &thrust_controls_gauge_header,
    &turn_coordinator_header,
    &whiskey_compass_header,
    &altimeter_header,
    &clock_header,
    &timer_header,
    &oat_indicator_header,
    &landing_gear_header,
    &rudder_trim_header,
    &vertical_trim_header,
    &cowl_flaps_header,
    &fuel_quantity_header,
    &fuel_selector_header,
    &registration_header,
    &hsi_header,
    nullptr,
};

} // namespace vandor

gauge::Linkage Linkage = {
    .module_id = gauge::kModuleId,
    .init = vandor::module_init_deinit,
    .deinit = vandor::module_init_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0,
    .gauges = vandor::vandor_gauge_table,
    .reserved = {0, 0},
};

gauge::ImportTable ImportTable = {
    .panel_services = {.id = gauge::kImportPanelServices, .pointer = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};
