#include "host/variables.h"

namespace panelhost {

void VariableStore::fill(gauge::VarRecord& record) const {
    if (record.id == 0) {
        record.value.number = 0;
        return;
    }
    fill(record.id, &record.value);
}

} // namespace panelhost
