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

} // namespace vandor

// The gauge table is inline in the record, in the order that is part of the
// module's interface: the 22 gauges, then the null word.
gauge::LinkageRecord<vandor::kGaugeCount> Linkage = {
    .module_id = gauge::kModuleId,
    .init = vandor::module_init_deinit,
    .deinit = vandor::module_init_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0,
    .gauges = {
        &vandor::radio_alt_header,
        &vandor::radio_alt_switch_header,
        &vandor::vertical_speed_header,
        &vandor::attitude_indicator_header,
        &vandor::tachometer_header,
        &vandor::airspeed_header,
        &vandor::flaps_header,
        &vandor::thrust_controls_gauge_header,
        &vandor::turn_coordinator_header,
        &vandor::whiskey_compass_header,
        &vandor::altimeter_header,
        &vandor::clock_header,
        &vandor::timer_header,
        &vandor::oat_indicator_header,
        &vandor::landing_gear_header,
        &vandor::rudder_trim_header,
        &vandor::vertical_trim_header,
        &vandor::cowl_flaps_header,
        &vandor::fuel_quantity_header,
        &vandor::fuel_selector_header,
        &vandor::registration_header,
        &vandor::hsi_header,
        nullptr,
    },
};

gauge::ImportTable ImportTable = {
    .panel_services = {.id = gauge::kImportPanelServices, .pointer = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};
