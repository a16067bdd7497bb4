// Version-700 gauges: the host manages the element lists itself and never calls
// the header's seven routines. Show: gauge callback code 2 (extra word: the
// module's handle), then 14. Update: code 6, then every element in draw order
// (an element before its children, children in list order): source variables
// filled from the store, the element's callbacks called, the drawing state
// computed by the host rules. Hide: code 12.
//
// The tree is walked once, at the first update, into a flat list in draw
// order (records are static data of the module, and a gauge never changes an
// element's kind or child list); every cycle runs down that list. A malformed
// tree (too deep, a child list without an end, an unknown kind) is listed up
// to the element where it goes wrong: every cycle the elements drawn before
// it get their state, then the problem is reported as a gauge fault.
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/core/host.h"
#include "host/core/host_rules.h"
#include "host/core/host_words.h"

namespace panelhost {
namespace {

using namespace gauge;

// String text buffers: the element's character count, the terminator, then
// guard bytes that must still hold their pattern after the callback.
constexpr std::size_t kGuardBytes = 16;
constexpr char kGuard = '\x5A';

// The few bytes of a readout's text, cleared and compared in 8-byte words and
// fixed-size pieces: in the Windows build memset and memcmp of a length only
// known at run time are calls into Wine's C library, several a cycle for every
// string element.
void clear_bytes(char* p, std::size_t n) {
    const std::uint64_t zero = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(p + i, &zero, 8);
    if (n - i >= 4) {
        std::memcpy(p + i, &zero, 4);
        i += 4;
    }
    if (n - i >= 2) {
        std::memcpy(p + i, &zero, 2);
        i += 2;
    }
    if (n - i >= 1) p[i] = 0;
}

bool same_bytes(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

class Version700Driver final : public GaugeDriver {
public:
    void show(Host& host, Instance& instance) override {
        const std::string problem = install_host_words(instance.header, root_of(instance), instance.header->mouse);
        if (!problem.empty()) throw HostError("gauge \"" + instance.name + "\": " + problem);
        collect_bitmaps(instance);
        host.call_gauge(instance, kServiceInstall, host.module().handle());
        host.call_gauge(instance, kServiceConnected, 0);
    }

    // The instance's state is filled in place, element by element, and the
    // text buffers and needle directions are the driver's own from one cycle
    // to the next: after the first cycles an update allocates nothing.
    void update(Host& host, Instance& instance) override {
        host.call_gauge(instance, kServiceUpdate, 0);
        host.set_parameters(instance);
        if (!flattened_) flatten(instance);
        run(host, instance);
        if (!problem_.empty()) host.report_fault(problem_);
    }

    void hide(Host& host, Instance& instance) override { host.call_gauge(instance, kServiceKill, 0); }

    const MouseRect* mouse(const Instance& instance) const override { return instance.header->mouse; }

private:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxChildren = 256;

    // The ids the host loads for the tree: an icon's images follow its id,
    // a sprite's or moving image's mask is at id + 1.
    static void collect_bitmaps(Instance& instance) {
        std::vector<const ElementHeader*> pending;
        if (instance.header->elements && instance.header->elements[0])
            pending.push_back(static_cast<const ElementHeader*>(instance.header->elements[0]));
        for (int guard = 0; !pending.empty() && guard < kMaxChildren * kMaxDepth; ++guard) {
            const ElementHeader* e = pending.back();
            pending.pop_back();
            switch (e->kind) {
            case kString: break;
            case kIcon: {
                const int n = reinterpret_cast<const IconElement*>(e)->image_count;
                for (int i = 0; i < n && i < kMaxChildren; ++i) instance.bitmaps.push_back(e->bitmap + i);
                break;
            }
            case kSprite:
            case kMovingImage:
                instance.bitmaps.push_back(e->bitmap);
                instance.bitmaps.push_back(e->bitmap + 1);
                break;
            default: instance.bitmaps.push_back(e->bitmap); break;
            }
            for (int i = 0; e->children && e->children[i] && i < kMaxChildren; ++i) pending.push_back(e->children[i]);
        }
    }

    static ElementHeader* root_of(Instance& instance) {
        return static_cast<ElementHeader*>(instance.header->elements ? instance.header->elements[0] : nullptr);
    }

    // One element of the flat list: its record, and the index of its text
    // buffer (strings) or needle directions (needles).
    struct Slot {
        ElementHeader* element;
        ElementKind kind;
        std::uint32_t kept;
    };

    // The tree into slots_, in draw order, with the state of each element
    // set to its kind. A malformed tree is listed up to the element where it
    // goes wrong, and problem_ says what and where.
    void flatten(Instance& instance) {
        flattened_ = true;
        slots_.clear();
        std::size_t texts = 0, needles = 0;
        ElementHeader* root = root_of(instance);
        if (root != nullptr && !flatten(root, 0, texts, needles))
            problem_ = "the element tree of \"" + instance.name + "\" " + problem_;
        if (texts_.size() < texts) texts_.resize(texts);
        if (needles_.size() < needles) needles_.resize(needles);
        fonts_.assign(texts, FontSeen{});
        instance.state.resize(slots_.size());
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            ElementState& s = instance.state[i];
            if (s.kind != slots_[i].kind) reset_state(s);
            s.kind = slots_[i].kind;
        }
    }

    // The element and the elements below it, appended to slots_; false at
    // the first malformed element, with problem_ naming it and the listed
    // element it comes after or below.
    bool flatten(ElementHeader* element, int depth, std::size_t& texts, std::size_t& needles) {
        if (depth > kMaxDepth) {
            problem_ = "is deeper than " + std::to_string(kMaxDepth) + " levels below " + listed(slots_.size());
            return false;
        }
        Slot slot{element, element->kind, 0};
        switch (element->kind) {
        case kString: slot.kept = static_cast<std::uint32_t>(texts++); break;
        case kNeedle: slot.kept = static_cast<std::uint32_t>(needles++); break;
        case kStaticImage:
        case kSlider:
        case kIcon:
        case kMovingImage:
        case kSprite: break;
        default:
            problem_ = "has an element of unknown kind " + std::to_string(static_cast<int>(element->kind)) +
                       (slots_.empty() ? std::string(" as its root") : " after " + listed(slots_.size()));
            return false;
        }
        slots_.push_back(slot);
        const std::size_t number = slots_.size();
        if (element->children == nullptr) return true;
        for (int i = 0; element->children[i] != nullptr; ++i) {
            if (i >= kMaxChildren) {
                problem_ = "has a child list without an end within " + std::to_string(kMaxChildren) +
                           " entries: that of " + listed(number);
                return false;
            }
            if (!flatten(element->children[i], depth + 1, texts, needles)) return false;
        }
        return true;
    }

    // "element N (kind)": the Nth element of the list (1-based, as `state` numbers it).
    std::string listed(std::size_t number) const {
        return "element " + std::to_string(number) + " (" + kind_name(slots_[number - 1].kind) + ")";
    }

    // One cycle down the flat list. Each element's state is written in place:
    // its kind is set already, and each kind writes its own fields.
    void run(Host& host, Instance& instance) {
        const VariableStore& vars = host.variables();
        ElementState* s = instance.state.data();
        ElementHeader* previous = nullptr;
        for (const Slot& slot : slots_) {
            ElementHeader* element = slot.element;
            s->bitmap = element->bitmap;
            s->position = element->position;
            s->pivot = element->pivot;
            bool drawn = true;
            switch (slot.kind) {
            case kStaticImage: break;
            case kNeedle: {
                auto* e = reinterpret_cast<NeedleElement*>(element);
                s->value = axis_value(vars, e, e->source, e->callback);
                s->rotation = needles_[slot.kept].rotation(e->head.position, e->table, e->table_rows, s->value);
                break;
            }
            case kString:
                string_text(host, instance, reinterpret_cast<StringElement*>(element), slot.kept, *s);
                break;
            case kSlider: {
                auto* e = reinterpret_cast<SliderElement*>(element);
                const auto [x, y] = axes(vars, e, *s);
                s->dx = x * e->x.scale;
                s->dy = y * e->y.scale;
                break;
            }
            case kIcon: {
                auto* e = reinterpret_cast<IconElement*>(element);
                s->value = axis_value(vars, e, e->source, e->callback);
                s->image = icon_image(s->value, e->icon_scale, e->image_count);
                drawn = s->image.has_value();
                break;
            }
            case kMovingImage: {
                auto* e = reinterpret_cast<MovingElement*>(element);
                const auto [x, y] = axes(vars, e, *s);
                s->fx = moving_fraction(x, e->x.minimum, e->x.maximum);
                s->fy = moving_fraction(y, e->y.minimum, e->y.maximum);
                break;
            }
            case kSprite: {
                auto* e = reinterpret_cast<SpriteElement*>(element);
                const auto [x, y] = axes(vars, e, *s);
                s->r = axis_value(vars, e, e->rotation.source, e->callback_rotation);
                s->dx = x * e->x.scale;
                s->dy = y * e->y.scale;
                s->rotation = sprite_rotation(s->r, e->rotation.scale);
                s->texture_scale_x = e->texture_scale_x;
                s->texture_scale_y = e->texture_scale_y;
                break;
            }
            }
            // Read after the callbacks, which may change their own flags.
            const std::uint32_t flags = element->image_flags;
            s->flags = flags;
            s->drawn = drawn && !(flags & kImageHidden);
            draw_words(element, previous);
            ++s;
        }
    }

    // A value: its source filled, then the element's callback for it, if any.
    template <class Element>
    static double axis_value(const VariableStore& vars, Element* element, VarRecord& source,
                             ElementCallback<Element> callback) {
        vars.fill(source);
        const double v = source.value.number;
        return callback != nullptr ? callback(element) : v;
    }

    // The x and y axes of a slider, moving image or sprite, into the state.
    template <class Element>
    static std::pair<double, double> axes(const VariableStore& vars, Element* e, ElementState& s) {
        s.x = axis_value(vars, e, e->x.source, e->callback_x);
        s.y = axis_value(vars, e, e->y.source, e->callback_y);
        return {s.x, s.y};
    }

    // A string element: its sources filled, then its callback writes into the
    // driver's text buffer, laid out once for its character count (zeros,
    // terminator, guard bytes) with only its text part cleared each cycle;
    // guard bytes that a gauge overwrote are put back once the fault is
    // reported.
    void string_text(Host& host, Instance& instance, StringElement* e, std::uint32_t kept_index, ElementState& s) {
        std::vector<char>& buffer = texts_[kept_index];
        const VariableStore& vars = host.variables();
        vars.fill(e->sources[0]);
        vars.fill(e->sources[1]);
        vars.fill(e->sources[2]);
        // A negative count is none: the callback gets the terminator alone.
        const std::size_t count = e->char_count > 0 ? static_cast<std::size_t>(e->char_count) : 0;
        if (buffer.size() != count + 1 + kGuardBytes) buffer.assign(count + 1 + kGuardBytes, kGuard);
        char* text = buffer.data();
        clear_bytes(text, count + 1);
        e->text = text;
        s.value = 0;
        if (e->callback != nullptr) s.value = e->callback(e);
        e->text = nullptr;
        if (!guards_hold(text + count + 1)) {
            report_overrun(host, instance, count);
            std::memset(text + count + 1, kGuard, kGuardBytes);
        }
        // The kept text is unchanged when the buffer holds it and ends there
        // (it holds no zero byte of its own).
        const std::size_t kept = s.text.size();
        if (!(kept <= count && (kept == count || text[kept] == '\0') && same_bytes(s.text.data(), text, kept)))
            s.text.assign(text, strnlen(text, count));
        if (text[count] != '\0') report_terminator(host, instance);
        text_box(e, s);
        // The face name, taken again only when its bytes changed.
        FontSeen& seen = fonts_[kept_index];
        if (!seen.known || !same_font(seen.bytes, e->font)) {
            keep_text(s.font, e->font, strnlen(e->font, sizeof e->font));
            std::memcpy(seen.bytes, e->font, sizeof seen.bytes);
            seen.known = true;
        }
    }

    // A string element's font field as the driver last took it.
    struct FontSeen {
        char bytes[sizeof StringElement::font] = {};
        bool known = false;
    };

    static bool same_font(const char (&seen)[sizeof StringElement::font], const char* font) {
        static_assert(sizeof seen == 32);
        std::uint64_t a[4], b[4];
        std::memcpy(a, seen, sizeof a);
        std::memcpy(b, font, sizeof b);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
    }

    static bool guards_hold(const char* guards) {
        static_assert(kGuardBytes == 16);
        std::uint64_t a, b;
        std::memcpy(&a, guards, 8);
        std::memcpy(&b, guards + 8, 8);
        constexpr std::uint64_t kPattern = 0x5A5A5A5A5A5A5A5Aull;
        return (a ^ kPattern) == 0 && (b ^ kPattern) == 0;
    }

    static void report_overrun(Host& host, const Instance& instance, std::size_t count) {
        host.report_fault("string element of \"" + instance.name + "\" wrote past its text buffer of " +
                          std::to_string(count) + " characters");
    }
    static void report_terminator(Host& host, const Instance& instance) {
        host.report_fault("string element of \"" + instance.name + "\" overwrote its text terminator");
    }
    // The string's drawing parameters besides its text and font.
    static void text_box(const StringElement* e, ElementState& s) {
        s.box_w = e->box_w;
        s.box_h = e->box_h;
        s.text_colour = e->text_colour;
        s.background_colour = e->background_colour;
    }

    // A text of the state, written only when it changed (mostly it has not).
    static void keep_text(std::string& kept, const char* text, std::size_t length) {
        if (kept.size() != length || std::memcmp(kept.data(), text, length) != 0) kept.assign(text, length);
    }

    bool flattened_ = false;                   // the first update has listed the tree
    std::vector<Slot> slots_;                  // the tree in draw order (up to a malformed element)
    std::string problem_;                      // what is malformed, and where; empty for a good tree
    std::vector<FontSeen> fonts_;              // string elements' fonts
    std::vector<std::vector<char>> texts_;     // string elements' text buffers
    std::vector<NeedleDirections> needles_;    // needles' table directions
};

} // namespace

std::unique_ptr<GaugeDriver> make_version700_driver() { return std::make_unique<Version700Driver>(); }

} // namespace panelhost
