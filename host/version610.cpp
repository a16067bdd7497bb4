// Version-610 gauges: not run yet.
#include "host/host.h"

namespace panelhost {

std::unique_ptr<GaugeDriver> make_version610_driver() { return nullptr; }

} // namespace panelhost
