// The radio altimeter's module-wide state and the functions its two gauges
// share: the power flag that the switch toggles and the gauge callback that
// runs the voice callouts.
#pragma once

#include <cstdint>

#include "module/gauge_records.h"

namespace vandor {

// Feet in one metre: the dial is graduated in feet, host variables 614 and
// 615 are metres.
constexpr double radio_alt_feet_per_metre = 3.28084;

// 1 (on) when the module is loaded; only radio_alt_switch_mf changes it. Read
// by both gauges and by the callout manager; shared by every instance.
extern std::int32_t radio_alt_power;

// Gauge callback of "Radio_Alt": sound set-up at install (code 2), callout
// decisions before every update (6), release at kill (12), the first radio
// altitude reading at connection (14).
void GAUGE_CALL radio_alt_gauge_cb(gauge::GaugeHeader* header, std::int32_t code, gauge::HostWord extra);

} // namespace vandor
