// The words of a module's records that belong to the host, written as the
// simulator writes them, so that a record in read-only memory fails here, with
// a message naming the gauge and the record, before it faults in the simulator.
//
//   at install   every record the host writes into must be writable memory:
//                the gauge header, each element, each nonlinearity table,
//                failure list and mouse row. Then each table row's angle (the
//                direction from its needle's position toward the row's point,
//                degrees clockwise from pointing right), each failure row's
//                third word (0: the system works) and each mouse row's word 40
//                (the row's 1-based number in its list) are written.
//   as it draws  each element's previous position (where it was drawn) and
//                previous element (the one drawn before it, 0 for the root),
//                after the element is drawn (draw_words).
//   as it fills  a variable record's previous value (VariableStore::fill).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "module/gauge_records.h"

namespace panelhost {

// Install of a version-700 gauge: the header, its element tree (from the
// header's root) and its mouse rectangle list. Install of a version-610 gauge:
// the tree at element_list_install (header null), the mouse list at
// mouse_list_install (root null). Returns what is not writable ("the
// nonlinearity table of element 2 (needle) is in read-only memory ..."), in
// which case nothing is written; empty when every word was written. Never throws.
std::string install_host_words(gauge::GaugeHeader* header, gauge::ElementHeader* root, gauge::MouseRect* mouse);

// After an element is drawn: its previous position and previous element.
inline void draw_words(gauge::ElementHeader* element, gauge::ElementHeader*& previous) {
    element->host_previous_position = element->position;
    element->host_previous = reinterpret_cast<gauge::HostWord>(previous);
    previous = element;
}

} // namespace panelhost
