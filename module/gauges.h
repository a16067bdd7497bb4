// Headers of the gauges of Vandor_Gauges, each defined in its gauge's file.
// The gauge table (module/linkage.cpp) lists them in the host-facing order.
#pragma once

#include "module/gauge_records.h"

namespace vandor {

extern gauge::GaugeHeader radio_alt_header;
extern gauge::GaugeHeader radio_alt_switch_header;
extern gauge::GaugeHeader vertical_speed_header;
extern gauge::GaugeHeader attitude_indicator_header;
extern gauge::GaugeHeader tachometer_header;
extern gauge::GaugeHeader airspeed_header;
extern gauge::GaugeHeader flaps_header;
// Not thrust_controls_header: that name is the gauge's stored header pointer.
extern gauge::GaugeHeader thrust_controls_gauge_header;
extern gauge::GaugeHeader turn_coordinator_header;
extern gauge::GaugeHeader whiskey_compass_header;
extern gauge::GaugeHeader altimeter_header;
extern gauge::GaugeHeader clock_header;
extern gauge::GaugeHeader timer_header;
extern gauge::GaugeHeader oat_indicator_header;
extern gauge::GaugeHeader landing_gear_header;
extern gauge::GaugeHeader rudder_trim_header;
extern gauge::GaugeHeader vertical_trim_header;
extern gauge::GaugeHeader cowl_flaps_header;
extern gauge::GaugeHeader fuel_quantity_header;
extern gauge::GaugeHeader fuel_selector_header;
extern gauge::GaugeHeader registration_header;
extern gauge::GaugeHeader hsi_header;

} // namespace vandor
