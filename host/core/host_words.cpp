#include "host/core/host_words.h"

#include <cstdio>
#include <string>

#include "host/core/host_rules.h"
#include "host/core/platform.h"
#include "host/core/mouse.h"
#include "host/core/state.h"

namespace panelhost {
namespace {

using namespace gauge;

constexpr int kMaxDepth = 64;
constexpr int kMaxChildren = 256;
constexpr int kMaxRows = 4096;

// The record's size by its kind; 0 for a kind the host does not know.
std::size_t element_bytes(ElementKind kind) {
    switch (kind) {
    case kStaticImage: return sizeof(StaticElement);
    case kNeedle: return sizeof(NeedleElement);
    case kString: return sizeof(StringElement);
    case kSlider: return sizeof(SliderElement);
    case kIcon: return sizeof(IconElement);
    case kMovingImage: return sizeof(MovingElement);
    case kSprite: return sizeof(SpriteElement);
    }
    return 0;
}

// Rows of a failure list, its end row included; 0 for a list without an end.
int failure_rows(const FailureRow* rows) {
    for (int n = 0; n < kMaxRows; ++n)
        if (rows[n].key == 0) return n + 1;
    return 0;
}

// Rows of a mouse rectangle list, its end row included; 0 without an end.
int mouse_rows(const MouseRect* rows) {
    for (int n = 0; n < kMaxMouseRows; ++n)
        if (rows[n].kind == kMouseEnd) return n + 1;
    return 0;
}

std::string address_text(const void* p) {
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The gauge's records in draw order, each checked, then (second pass) its
// install-time words written. The element's number is its place in draw
// order, as `state` numbers it. A malformed tree (an unknown kind, too deep,
// a child list without an end) is left where it goes wrong: the drivers
// report it.
class Walk {
public:
    explicit Walk(bool write) : write_(write) {}

    // False, with the problem, at the first record that is not writable.
    bool element(ElementHeader* e, int depth) {
        if (depth > kMaxDepth || element_bytes(e->kind) == 0) return true;
        const int number = ++elements_;
        if (!record(e, element_bytes(e->kind), "", e, number)) return false;
        if (e->kind == kNeedle) {
            auto* needle = reinterpret_cast<NeedleElement*>(e);
            const int rows = needle->table_rows;
            if (needle->table != nullptr && rows > 0 && rows <= kMaxRows) {
                if (!record(needle->table, rows * sizeof(NonlinearityRow), "the nonlinearity table of ", e, number))
                    return false;
                if (write_)
                    for (int i = 0; i < rows; ++i)
                        needle->table[i].angle = direction_degrees(e->position, needle->table[i].point);
            }
        }
        if (e->failures != nullptr) {
            const int rows = failure_rows(e->failures);
            if (rows > 0) {
                if (!record(e->failures, rows * sizeof(FailureRow), "the failure rows of ", e, number)) return false;
                if (write_)
                    for (int i = 0; i < rows; ++i) e->failures[i].host8 = 0;
            }
        }
        if (e->children == nullptr) return true;
        for (int i = 0; i < kMaxChildren && e->children[i] != nullptr; ++i)
            if (!element(e->children[i], depth + 1)) return false;
        return true;
    }

    bool header(GaugeHeader* h) { return record(h, sizeof *h, "the gauge header", nullptr, 0); }

    bool mouse(MouseRect* list) {
        const int rows = mouse_rows(list);
        if (rows == 0) return true;
        if (!record(list, rows * sizeof(MouseRect), "the mouse rectangle list", nullptr, 0)) return false;
        if (write_)
            for (int i = 0; i < rows; ++i) list[i].host40 = static_cast<HostWord>(i + 1);
        return true;
    }

    const std::string& problem() const { return problem_; }

private:
    // `what` names the record; an element's record adds "element N (kind)".
    bool record(const void* address, std::size_t bytes, const char* what, const ElementHeader* e, int number) {
        if (write_ || writable_memory(address, bytes)) return true;
        problem_ = what;
        if (e != nullptr) problem_ += "element " + std::to_string(number) + " (" + kind_name(e->kind) + ")";
        problem_ += " (" + std::to_string(bytes) + " bytes at " + address_text(address) +
                    ") is in read-only memory, but the host writes its words there: records the host writes "
                    "into must be writable data, not const";
        return false;
    }

    bool write_;
    int elements_ = 0;
    std::string problem_;
};

} // namespace

std::string install_host_words(GaugeHeader* header, ElementHeader* root, MouseRect* mouse) {
    for (const bool write : {false, true}) {
        Walk walk(write);
        if (header != nullptr && !walk.header(header)) return walk.problem();
        if (root != nullptr && !walk.element(root, 0)) return walk.problem();
        if (mouse != nullptr && !walk.mouse(mouse)) return walk.problem();
    }
    return {};
}

} // namespace panelhost
