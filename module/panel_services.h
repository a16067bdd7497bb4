// The host's panel services: an array of entry points whose address the host
// writes into ImportTable. A service is reached by its slot number; the module
// reads the table address from ImportTable at every call and never keeps it.
#pragma once

#include "module/gauge_records.h"

namespace gauge {

enum ServiceSlot : int {
    kSlotElementListQuery = 24,
    kSlotElementListInstall = 25,
    kSlotElementListInitialize = 26,
    kSlotElementListUpdate = 27,
    kSlotElementListGenerate = 28,
    kSlotElementListPlot = 29,
    kSlotElementListKill = 31,
    kSlotMouseListInstall = 32,
    kSlotMouseListRegister = 33,
    kSlotMouseListUnregister = 34,
    kSlotTriggerKeyEvent = 36,
    kSlotLookupVar = 40,
    kServiceSlotCount = 41,
};

// Signatures, shared by the module (caller) and the host (callee).
using ElementListFn = HostWord(GAUGE_CALL*)(void* root);
using ElementListWordFn = HostWord(GAUGE_CALL*)(void* root, HostWord word);
using MouseListInstallFn = HostWord(GAUGE_CALL*)(const void* list, GaugeHeader* gauge, void* address);
using MouseListFn = HostWord(GAUGE_CALL*)(const void* list, GaugeHeader* gauge);
using TriggerKeyEventFn = HostWord(GAUGE_CALL*)(std::uint32_t event, std::int32_t value);
using LookupVarFn = HostWord(GAUGE_CALL*)(void* record);

// Module side: typed calls through the table named by `imports`.
class PanelServices {
public:
    explicit PanelServices(const ImportTable& imports) : imports_(imports) {}

    HostWord element_list_query(void* root) const { return slot<ElementListFn>(kSlotElementListQuery)(root); }
    HostWord element_list_install(void* root, HostWord word) const {
        return slot<ElementListWordFn>(kSlotElementListInstall)(root, word);
    }
    HostWord element_list_initialize(void* root) const {
        return slot<ElementListFn>(kSlotElementListInitialize)(root);
    }
    HostWord element_list_update(void* root) const { return slot<ElementListFn>(kSlotElementListUpdate)(root); }
    HostWord element_list_generate(void* root, HostWord word) const {
        return slot<ElementListWordFn>(kSlotElementListGenerate)(root, word);
    }
    HostWord element_list_plot(void* root) const { return slot<ElementListFn>(kSlotElementListPlot)(root); }
    HostWord element_list_kill(void* root) const { return slot<ElementListFn>(kSlotElementListKill)(root); }
    HostWord mouse_list_install(const void* list, GaugeHeader* gauge, void* address) const {
        return slot<MouseListInstallFn>(kSlotMouseListInstall)(list, gauge, address);
    }
    HostWord mouse_list_register(const void* list, GaugeHeader* gauge) const {
        return slot<MouseListFn>(kSlotMouseListRegister)(list, gauge);
    }
    HostWord mouse_list_unregister(const void* list, GaugeHeader* gauge) const {
        return slot<MouseListFn>(kSlotMouseListUnregister)(list, gauge);
    }
    void trigger_key_event(std::uint32_t event, std::int32_t value) const {
        slot<TriggerKeyEventFn>(kSlotTriggerKeyEvent)(event, value);
    }
    void lookup_var(VarRecord* record) const { slot<LookupVarFn>(kSlotLookupVar)(record); }

private:
    template <class Fn>
    Fn slot(int index) const {
        // Read afresh at every call: the host may write the address late.
        auto* table = static_cast<void* const*>(imports_.panel_services.pointer);
        return reinterpret_cast<Fn>(table[index]);
    }

    const ImportTable& imports_;
};

} // namespace gauge
