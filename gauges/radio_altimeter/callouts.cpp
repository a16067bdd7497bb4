// Voice callouts of "Radio_Alt": the gauge callback.
#include "gauges/radio_altimeter/radio_altimeter.h"

namespace vandor {

void GAUGE_CALL radio_alt_gauge_cb(gauge::GaugeHeader*, std::int32_t, gauge::HostWord) {}

} // namespace vandor
