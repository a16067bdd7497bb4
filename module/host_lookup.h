// Reading one host variable outside an element's own source variables: a
// fresh record holding only the id, filled by the host's lookup_var service.
#pragma once

#include <cstdint>

#include "module/module_frame.h"

namespace vandor {

// The variable's value as a double.
inline double lookup_number(std::int32_t id) {
    gauge::VarRecord record = {.id = id};
    panel().lookup_var(&record);
    return record.value.number;
}

// The variable's value read as a signed 32-bit integer: the first four bytes
// of the value, for the variables that the host delivers so.
inline std::int32_t lookup_integer(std::int32_t id) {
    gauge::VarRecord record = {.id = id};
    panel().lookup_var(&record);
    return record.value.integer;
}

} // namespace vandor
