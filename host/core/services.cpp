// Panel services served by panelhost, by slot:
//   24-29, 31  element_list_query/install/initialize/update/generate/plot/kill:
//              recorded, then handed to the version-610 driver while it runs
//              its gauge's routines; 0 otherwise.
//   32-34      mouse_list_install/register/unregister: likewise.
//   36         trigger_key_event: recorded for the `events` command.
//   40         lookup_var: fills the record from the variable store.
// Refused: every other slot (0-23, 30, 35, 37-39). The modules never call them;
// one that does ends the run with a message naming the slot, since its
// argument count (which a standard-call callee must remove) is unknown.
//
// Nothing here may throw: these functions are called from module code.
#include "host/core/services.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/host.h"

namespace panelhost {
namespace {

using gauge::HostWord;

void log_call(int slot, const void* first, HostWord second, HostWord third) {
    Host* host = Host::current();
    if (!host->logs_service_calls()) return;
    try {
        host->service_calls().push_back({slot, first, second, third});
    } catch (...) {
    }
}

template <int Slot>
HostWord GAUGE_CALL element_list(void* root) {
    log_call(Slot, root, 0, 0);
    ListServices* s = Host::current()->list_services();
    return s ? s->element_list(Slot, root, 0) : 0;
}

template <int Slot>
HostWord GAUGE_CALL element_list_word(void* root, HostWord word) {
    log_call(Slot, root, word, 0);
    ListServices* s = Host::current()->list_services();
    return s ? s->element_list(Slot, root, word) : 0;
}

HostWord GAUGE_CALL mouse_list_install(const void* list, gauge::GaugeHeader* gauge, void* address) {
    log_call(gauge::kSlotMouseListInstall, list, reinterpret_cast<HostWord>(gauge),
             reinterpret_cast<HostWord>(address));
    ListServices* s = Host::current()->list_services();
    return s ? s->mouse_list(gauge::kSlotMouseListInstall, list, gauge, address) : 0;
}

template <int Slot>
HostWord GAUGE_CALL mouse_list(const void* list, gauge::GaugeHeader* gauge) {
    log_call(Slot, list, reinterpret_cast<HostWord>(gauge), 0);
    ListServices* s = Host::current()->list_services();
    return s ? s->mouse_list(Slot, list, gauge, nullptr) : 0;
}

HostWord GAUGE_CALL trigger_key_event(std::uint32_t event, std::int32_t value) {
    Host::current()->trigger_key_event(event, value);
    return 0;
}

HostWord GAUGE_CALL lookup_var(void* record) {
    if (record != nullptr) Host::current()->variables().fill(*static_cast<gauge::VarRecord*>(record));
    return 0;
}

template <int Slot>
HostWord GAUGE_CALL refused() {
    std::fprintf(stderr, "panelhost: the module called panel service slot %d, which the host does not serve\n",
                 Slot);
    std::fflush(stderr);
    std::_Exit(70);
}

template <int... Slots>
void fill_refused(void** table, std::integer_sequence<int, Slots...>) {
    ((table[Slots] = reinterpret_cast<void*>(&refused<Slots>)), ...);
}

} // namespace

void fill_services_table(void** table) {
    fill_refused(table, std::make_integer_sequence<int, gauge::kServiceSlotCount>{});
    table[gauge::kSlotElementListQuery] = reinterpret_cast<void*>(&element_list<gauge::kSlotElementListQuery>);
    table[gauge::kSlotElementListInstall] =
        reinterpret_cast<void*>(&element_list_word<gauge::kSlotElementListInstall>);
    table[gauge::kSlotElementListInitialize] =
        reinterpret_cast<void*>(&element_list<gauge::kSlotElementListInitialize>);
    table[gauge::kSlotElementListUpdate] = reinterpret_cast<void*>(&element_list<gauge::kSlotElementListUpdate>);
    table[gauge::kSlotElementListGenerate] =
        reinterpret_cast<void*>(&element_list_word<gauge::kSlotElementListGenerate>);
    table[gauge::kSlotElementListPlot] = reinterpret_cast<void*>(&element_list<gauge::kSlotElementListPlot>);
    table[gauge::kSlotElementListKill] = reinterpret_cast<void*>(&element_list<gauge::kSlotElementListKill>);
    table[gauge::kSlotMouseListInstall] = reinterpret_cast<void*>(&mouse_list_install);
    table[gauge::kSlotMouseListRegister] = reinterpret_cast<void*>(&mouse_list<gauge::kSlotMouseListRegister>);
    table[gauge::kSlotMouseListUnregister] =
        reinterpret_cast<void*>(&mouse_list<gauge::kSlotMouseListUnregister>);
    table[gauge::kSlotTriggerKeyEvent] = reinterpret_cast<void*>(&trigger_key_event);
    table[gauge::kSlotLookupVar] = reinterpret_cast<void*>(&lookup_var);
}

} // namespace panelhost
