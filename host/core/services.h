// The panel services table that the host writes into a module's ImportTable.
#pragma once

#include "module/panel_services.h"

namespace panelhost {

// Fills `table` (kServiceSlotCount slots) with the host's entry points.
void fill_services_table(void** table);

} // namespace panelhost
