#include "host/variables.h"

#include <cstring>

namespace panelhost {

void VariableStore::fill(std::int32_t id, void* out) const {
    if (read_log_ != nullptr) read_log_->insert(id);
    unsigned char bytes[8] = {};
    auto it = values_.find(id);
    if (it != values_.end()) {
        if (it->second.is_integer)
            std::memcpy(bytes, &it->second.integer, sizeof(std::int32_t));
        else
            std::memcpy(bytes, &it->second.number, sizeof(double));
    }
    std::memcpy(out, bytes, sizeof bytes);
}

void VariableStore::fill(gauge::VarRecord& record) const {
    if (record.id == 0) {
        record.value.number = 0;
        return;
    }
    fill(record.id, &record.value);
}

} // namespace panelhost
