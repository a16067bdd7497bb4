/*
 * Handles the sets and fills that the header's inline paths pass on, and reads values back as
 * doubles.
 */
#include "host/core/variables.h"

namespace panelhost {

void VariableStore::fill_logged_or_other(gauge::VarRecord& record) const {
    // Id 0 gives 0 and stays out of the read log.
    if (record.id == 0) {
        record.value.number = 0;
        return;
    }
    fill(record.id, &record.value);
}

void VariableStore::set_number_elsewhere(std::int32_t id, double value) {
    Bytes b{};
    std::memcpy(b.data(), &value, sizeof value);
    slot(id) = b;
    // Otherwise value() would take the double's first four bytes for an integer.
    integer_ids_.erase(id);
}

double VariableStore::value(std::int32_t id, bool* is_integer) const {
    const bool integer = integer_ids_.count(id) != 0;
    if (is_integer != nullptr) *is_integer = integer;
    const Bytes& b = find(id);
    if (integer) {
        std::int32_t v;
        std::memcpy(&v, b.data(), sizeof v);
        return v;
    }
    double v;
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}

} // namespace panelhost
