/*
 * Walks the rows once with a stack of open groups, their boxes already absolute, so a row needs
 * only the top one. A hit does not end the walk: the remaining rows are still read, because a
 * missing end row or unbalanced group must turn even a found child into no result.
 */
#include "host/core/mouse.h"

#include <vector>

namespace panelhost {
namespace {

struct Group {
    gauge::PixelBox box;  // absolute
    bool whole;           // (0, 0, 0, 0) outermost: the whole gauge
    bool holds;           // the point lies inside this group and all outer ones
    const gauge::MouseRect* row;
};

bool inside(const gauge::PixelBox& b, gauge::PixelPoint p) {
    return p.x >= b.x && p.x < b.x + b.w && p.y >= b.y && p.y < b.y + b.h;
}

} // namespace

std::optional<MouseHit> hit_test(const gauge::MouseRect* list, gauge::PixelPoint point) {
    // A null list is a plain miss, not a malformed list.
    if (list == nullptr) return MouseHit{};
    MouseHit hit;
    std::vector<Group> open;
    bool found = false;
    for (int i = 0; i < kMaxMouseRows; ++i) {
        const gauge::MouseRect& row = list[i];
        const gauge::PixelBox origin = open.empty() ? gauge::PixelBox{0, 0, 0, 0} : open.back().box;
        switch (row.kind) {
        case gauge::kMouseEnd:
            if (!open.empty()) return std::nullopt;
            return hit;
        case gauge::kMouseParent: {
            const gauge::PixelBox box{origin.x + row.box.x, origin.y + row.box.y, row.box.w, row.box.h};
            // An all-zero box holds no point under inside(), so this flag lets the group through.
            const bool whole = open.empty() && row.box.x == 0 && row.box.y == 0 && row.box.w == 0 && row.box.h == 0;
            const bool outer_holds = open.empty() || open.back().holds;
            const bool holds = outer_holds && (whole || inside(box, point));
            open.push_back({box, whole, holds, &row});
            // After a hit, later groups are still pushed for balance but must not replace the
            // child's cursor or help id.
            if (holds && !found) {
                if (row.help_id != 0) hit.help_id = row.help_id;
                hit.cursor = row.cursor;
            }
            break;
        }
        case gauge::kMouseChild: {
            if (found || (!open.empty() && !open.back().holds)) break;
            // With the group at (100, 50), a child at (10, 5) starts at (110, 55), so point (115,
            // 60) becomes local (5, 5).
            const gauge::PixelBox box{origin.x + row.box.x, origin.y + row.box.y, row.box.w, row.box.h};
            if (inside(box, point)) {
                found = true;
                hit.child = &row;
                hit.row = i;
                hit.local = {point.x - box.x, point.y - box.y};
                hit.cursor = row.cursor;
                if (row.help_id != 0) hit.help_id = row.help_id;
            }
            break;
        }
        case gauge::kMouseEndParent:
            if (open.empty()) return std::nullopt;
            open.pop_back();
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace panelhost
