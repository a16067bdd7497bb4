// panelhost record --flightgear [ADDR:]PORT -o FLIGHT.csv [--seconds N] [--wait S]
// (see record_command.cpp).
#pragma once

namespace panelhost {

int record_main(int argc, char** argv);  // argv[0] is "record"

} // namespace panelhost
