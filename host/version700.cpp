// Version-700 gauges: the host manages the element lists itself and never calls
// the header's seven routines. Show: gauge callback code 2 (extra word: the
// module's handle), then 14. Update: code 6, then every element in draw order
// (an element before its children, children in list order): source variables
// filled from the store, the element's callbacks called, the drawing state
// computed by the host rules. Hide: code 12.
#include <cstring>

#include "host/host.h"
#include "host/host_rules.h"

namespace panelhost {
namespace {

using namespace gauge;

// String text buffers: the element's character count, the terminator, then
// guard bytes that must still hold their pattern after the callback.
constexpr std::size_t kGuardBytes = 16;
constexpr char kGuard = '\x5A';

class Version700Driver final : public GaugeDriver {
public:
    void show(Host& host, Instance& instance) override {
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
        cycle_ = Cycle{};
        auto* root = static_cast<ElementHeader*>(instance.header->elements ? instance.header->elements[0] : nullptr);
        if (root != nullptr) visit(host, instance, root, 0);
        instance.state.resize(cycle_.elements);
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

    // The tree in draw order: an element before its children, children in
    // list order. Each element's state is computed in place in the next
    // state of the instance.
    void visit(Host& host, Instance& instance, ElementHeader* element, int depth) {
        if (depth > kMaxDepth) throw HostError("the element tree of \"" + instance.name + "\" is too deep");
        if (cycle_.elements == instance.state.size()) instance.state.emplace_back();
        ElementState& s = instance.state[cycle_.elements++];
        // Each kind writes all of its own fields every cycle; the others
        // keep their defaults from the last reset, when the kind changed.
        if (s.kind != element->kind) reset_state(s);
        s.kind = element->kind;
        s.bitmap = element->bitmap;
        s.position = element->position;
        s.pivot = element->pivot;
        s.drawn = true;
        switch (element->kind) {
        case kStaticImage: break;
        case kNeedle: needle(host, reinterpret_cast<NeedleElement*>(element), s); break;
        case kString: text(host, instance, reinterpret_cast<StringElement*>(element), s); break;
        case kSlider: slider(host, reinterpret_cast<SliderElement*>(element), s); break;
        case kIcon: icon(host, reinterpret_cast<IconElement*>(element), s); break;
        case kMovingImage: moving(host, reinterpret_cast<MovingElement*>(element), s); break;
        case kSprite: sprite(host, reinterpret_cast<SpriteElement*>(element), s); break;
        default:
            throw HostError("an element of \"" + instance.name + "\" has unknown kind " +
                            std::to_string(static_cast<int>(element->kind)));
        }
        // Read after the callbacks, which may change their own flags.
        s.flags = element->image_flags;
        if (element->image_flags & kImageHidden) s.drawn = false;
        if (element->children == nullptr) return;
        for (int i = 0; element->children[i] != nullptr; ++i) {
            if (i >= kMaxChildren) throw HostError("a child list of \"" + instance.name + "\" has no end");
            visit(host, instance, element->children[i], depth + 1);
        }
    }

    // One axis: its source filled, then the callback that the element names
    // for that axis (in its own word after the host's), if any.
    template <class Element, class Axis>
    static double axis_value(Host& host, Element* element, Axis& axis, ElementCallback<Element> callback) {
        host_fill(host, axis.source);
        double v = axis.source.value.number;
        if (callback != nullptr) v = callback(element);
        return v;
    }

    static void host_fill(Host& host, VarRecord& record) { host.variables().fill(record); }

    // The next of the driver's own text buffers, or needle directions, in draw order.
    template <class T>
    static T& next(std::vector<T>& kept, std::size_t& used) {
        if (used == kept.size()) kept.emplace_back();
        return kept[used++];
    }

    void needle(Host& host, NeedleElement* e, ElementState& s) {
        host_fill(host, e->source);
        s.value = e->source.value.number;
        if (e->callback != nullptr) s.value = e->callback(e);
        s.rotation = next(needles_, cycle_.needles).rotation(e->head.position, e->table, e->table_rows, s.value);
    }

    void text(Host& host, Instance& instance, StringElement* e, ElementState& s) {
        for (VarRecord& source : e->sources) host_fill(host, source);
        const std::size_t count = e->char_count > 0 ? static_cast<std::size_t>(e->char_count) : 0;
        std::vector<char>& buffer = next(texts_, cycle_.texts);
        buffer.assign(count + 1 + kGuardBytes, kGuard);
        std::memset(buffer.data(), 0, count + 1);
        e->text = buffer.data();
        s.value = 0;
        if (e->callback != nullptr) s.value = e->callback(e);
        e->text = nullptr;
        static constexpr char kGuards[kGuardBytes] = {kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard,
                                                      kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard};
        if (std::memcmp(buffer.data() + count + 1, kGuards, kGuardBytes) != 0)
            host.report_fault("string element of \"" + instance.name + "\" wrote past its text buffer of " +
                              std::to_string(count) + " characters");
        keep_text(s.text, buffer.data(), strnlen(buffer.data(), count));
        if (buffer[count] != '\0')
            host.report_fault("string element of \"" + instance.name + "\" overwrote its text terminator");
        s.box_w = e->box_w;
        s.box_h = e->box_h;
        s.text_colour = e->text_colour;
        s.background_colour = e->background_colour;
        keep_text(s.font, e->font, strnlen(e->font, sizeof e->font));
    }

    // A text of the state, written only when it changed (mostly it has not).
    static void keep_text(std::string& kept, const char* text, std::size_t length) {
        if (kept.size() != length || std::memcmp(kept.data(), text, length) != 0) kept.assign(text, length);
    }

    static void slider(Host& host, SliderElement* e, ElementState& s) {
        s.x = axis_value(host, e, e->x, e->callback_x);
        s.y = axis_value(host, e, e->y, e->callback_y);
        s.dx = s.x * e->x.scale;
        s.dy = s.y * e->y.scale;
    }

    static void icon(Host& host, IconElement* e, ElementState& s) {
        host_fill(host, e->source);
        s.value = e->source.value.number;
        if (e->callback != nullptr) s.value = e->callback(e);
        s.image = icon_image(s.value, e->icon_scale, e->image_count);
        if (!s.image) s.drawn = false;
    }

    static void moving(Host& host, MovingElement* e, ElementState& s) {
        s.x = axis_value(host, e, e->x, e->callback_x);
        s.y = axis_value(host, e, e->y, e->callback_y);
        s.fx = moving_fraction(s.x, e->x.minimum, e->x.maximum);
        s.fy = moving_fraction(s.y, e->y.minimum, e->y.maximum);
    }

    static void sprite(Host& host, SpriteElement* e, ElementState& s) {
        s.x = axis_value(host, e, e->x, e->callback_x);
        s.y = axis_value(host, e, e->y, e->callback_y);
        s.r = axis_value(host, e, e->rotation, e->callback_rotation);
        s.dx = s.x * e->x.scale;
        s.dy = s.y * e->y.scale;
        s.rotation = sprite_rotation(s.r, e->rotation.scale);
        s.texture_scale_x = e->texture_scale_x;
        s.texture_scale_y = e->texture_scale_y;
    }

    // What the cycle has used so far.
    struct Cycle {
        std::size_t elements = 0;
        std::size_t texts = 0;
        std::size_t needles = 0;
    };
    Cycle cycle_;
    std::vector<std::vector<char>> texts_;     // string elements' text buffers
    std::vector<NeedleDirections> needles_;    // needles' table directions
};

} // namespace

std::unique_ptr<GaugeDriver> make_version700_driver() { return std::make_unique<Version700Driver>(); }

} // namespace panelhost
