// The seven routines that every version-700 header carries. The host of
// Flight Simulator 2000 manages version-700 element lists itself, so nothing
// depends on these being called; when they are, each takes the first header of
// the gauge table, its element list and the list's first entry afresh and hands
// that root to the matching element-list service, returning its result.
#include "module/module_frame.h"

namespace vandor {
namespace {

void* first_root() {
    const gauge::GaugeHeader* first = Linkage.gauges[0];
    return first->elements[0];
}

} // namespace

gauge::HostWord GAUGE_CALL shared_query_routine() { return panel().element_list_query(first_root()); }

gauge::HostWord GAUGE_CALL shared_install_routine(gauge::HostWord word) {
    return panel().element_list_install(first_root(), word);
}

gauge::HostWord GAUGE_CALL shared_initialize_routine() {
    return panel().element_list_initialize(first_root());
}

gauge::HostWord GAUGE_CALL shared_update_routine() { return panel().element_list_update(first_root()); }

gauge::HostWord GAUGE_CALL shared_generate_routine(gauge::HostWord word) {
    return panel().element_list_generate(first_root(), word);
}

gauge::HostWord GAUGE_CALL shared_draw_routine() { return panel().element_list_plot(first_root()); }

gauge::HostWord GAUGE_CALL shared_kill_routine() { return panel().element_list_kill(first_root()); }

} // namespace vandor
