/*
 * Reads a variable as a double, whichever form its bytes hold.
 */
#include "host/variables.h"

namespace panelhost {

double VariableStore::value(std::int32_t id, bool* is_integer) const {
    const bool integer = integer_ids_.count(id) != 0;
    if (is_integer != nullptr) *is_integer = integer;
    const Bytes& b = find(id);
    if (integer) {
        std::int32_t v;
        // The first four bytes are the integer; every 32-bit value converts to double exactly.
        std::memcpy(&v, b.data(), sizeof v);
        return v;
    }
    double v;
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}

} // namespace panelhost
