// The host's variable store: every variable reads 0 until a script sets it.
// A variable holds either a double or a signed 32-bit integer, which the host
// delivers in the first four bytes of the value (the rest zero).
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "module/gauge_records.h"

namespace panelhost {

class VariableStore {
public:
    void set_number(std::int32_t id, double value) { values_[id] = Value{false, value, 0}; }
    void set_integer(std::int32_t id, std::int32_t value) { values_[id] = Value{true, 0, value}; }

    // From now on every id that is filled (source variables and lookup_var)
    // is added to `log`; null stops that. For tests of what the gauges read.
    void set_read_log(std::set<std::int32_t>* log) { read_log_ = log; }

    // Writes the variable's value into the 8 bytes at `out`.
    void fill(std::int32_t id, void* out) const;
    // Fills the value of a version-700 variable record (id 0: left as 0).
    void fill(gauge::VarRecord& record) const;

private:
    struct Value {
        bool is_integer;
        double number;
        std::int32_t integer;
    };
    std::map<std::int32_t, Value> values_;
    std::set<std::int32_t>* read_log_ = nullptr;
};

} // namespace panelhost
