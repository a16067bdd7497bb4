// The FlightGear datagram reader with any bytes: either one refusal with a
// reason, or a datagram whose host values are all finite and whose key
// events, for every aircraft of the controls table, become finite property
// values; never a crash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/flight/flightgear.h"

namespace {

[[noreturn]] void fail(const char* what, double value) {
    std::fprintf(stderr, "%s (%g)\n", what, value);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelhost;
    const DatagramRead read = parse_datagram(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.datagram) {
        if (read.error.empty()) fail("a refusal without a reason", 0);
        return 0;
    }
    std::vector<std::string> missing;
    for (const FeedValue& v : map_datagram(*read.datagram, &missing))
        if (v.variable == nullptr || !std::isfinite(v.host)) fail("a host value that is not finite", v.host);
    for (const AircraftControls& aircraft : flightgear_aircraft())
        for (const KeyEventInfo& e : key_event_catalogue())
            for (const std::int32_t value : {0, 16383, -16384, 2147483647})
                for (const PropertySet& s : control_action(aircraft, e.id, value, *read.datagram).sets)
                    if (!std::isfinite(s.value) || s.property.empty()) fail("a property value that is not finite", s.value);
    return 0;
}
