// Hit-testing of a mouse rectangle list. Parent boxes nest; a child's box is
// relative to its parent's; boxes are half-open ([x, x + w) by [y, y + h)); the
// outermost parent's (0, 0, 0, 0) stands for the whole gauge. The first child
// in list order that holds the point is hit.
#pragma once

#include <optional>

#include "module/gauge_records.h"

namespace panelhost {

struct MouseHit {
    const gauge::MouseRect* child = nullptr; // null: no child holds the point
    int row = -1;                            // 0-based row of the child
    gauge::PixelPoint local{0, 0};           // the point relative to the child's box
    int cursor = -1;                         // the child's, else the innermost parent's
    int help_id = 0;                         // innermost enclosing parent with a help id
    bool acted = false;                      // a click: the child's flags took the action
};

// Rows past this count without an end row make the list malformed.
constexpr int kMaxMouseRows = 4096;

// Returns none for a malformed list (no end row, unbalanced groups).
std::optional<MouseHit> hit_test(const gauge::MouseRect* list, gauge::PixelPoint point);

} // namespace panelhost
