// The live panel flown by FlightGear: the session's hooks to the link of
// host/flight/flightgear.h. At each tick the newest datagram's values go
// into the store (the gauges hold the last ones while none come, and the
// page is told the data is stale); key events the aircraft takes go to
// FlightGear instead of the bench's own effects, the others are listed on
// the page with the reason.
#include "host/serve/session.h"

#include <iostream>

namespace panelhost {

bool Session::open_flightgear(std::string& error) {
    if (options_.flightgear.empty()) return true;
    FlightGearAddress address;
    if (!parse_flightgear_address(options_.flightgear, address, error)) {
        error = "--flightgear " + error;
        return false;
    }
    flightgear_ = std::make_unique<FlightGearLink>(address);
    return flightgear_->open(error);
}

std::string Session::flightgear_message() {
    return R"({"type":"flightgear","flightgear":)" + flightgear_->status_json() + "}";
}

void Session::flightgear_tick() {
    if (!flightgear_) return;
    if (const auto values = flightgear_->tick())
        for (const FeedValue& v : *values) {
            tracked_.insert(v.variable->id);
            effects_.stop(v.variable->id);
            set_value(*v.variable, v.host);
        }
    // The command says it too, once a change: not running, live, stale, malformed data.
    if (flightgear_->status_changed()) {
        std::cerr << "panelhost serve: " << flightgear_->status_text() << std::endl;
        broadcast_.message(flightgear_message());
    }
}

bool Session::forward_to_flightgear(const KeyEvent& event, Json& message) {
    if (!flightgear_) return false;
    std::string why;
    const bool taken = flightgear_->forward(event.event, event.value, why);
    message["flightgear"] = taken ? (why.empty() ? "sent" : why) : "not taken: " + why;
    return taken;
}

} // namespace panelhost
