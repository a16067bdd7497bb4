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

    void update(Host& host, Instance& instance) override {
        host.call_gauge(instance, kServiceUpdate, 0);
        host.set_parameters(instance);
        instance.state.clear();
        auto* root = static_cast<ElementHeader*>(instance.header->elements ? instance.header->elements[0] : nullptr);
        if (root != nullptr) visit(host, instance, root, 0);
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

    void visit(Host& host, Instance& instance, ElementHeader* element, int depth) {
        if (depth > kMaxDepth) throw HostError("the element tree of \"" + instance.name + "\" is too deep");
        instance.state.push_back(compute(host, instance, element));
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

    ElementState compute(Host& host, Instance& instance, ElementHeader* element) {
        ElementState s;
        s.kind = element->kind;
        s.bitmap = element->bitmap;
        s.position = element->position;
        s.pivot = element->pivot;
        switch (element->kind) {
        case kStaticImage: break;
        case kNeedle: {
            auto* e = reinterpret_cast<NeedleElement*>(element);
            host_fill(host, e->source);
            s.value = e->source.value.number;
            if (e->callback != nullptr) s.value = e->callback(e);
            s.rotation = needle_rotation(element->position, e->table, e->table_rows, s.value);
            break;
        }
        case kString: {
            auto* e = reinterpret_cast<StringElement*>(element);
            for (VarRecord& source : e->sources) host_fill(host, source);
            const std::size_t count = e->char_count > 0 ? static_cast<std::size_t>(e->char_count) : 0;
            std::vector<char> buffer(count + 1 + kGuardBytes, kGuard);
            std::memset(buffer.data(), 0, count + 1);
            e->text = buffer.data();
            if (e->callback != nullptr) s.value = e->callback(e);
            e->text = nullptr;
            for (std::size_t i = count + 1; i < buffer.size(); ++i) {
                if (buffer[i] != kGuard) {
                    host.report_fault("string element of \"" + instance.name + "\" wrote past its text buffer of " +
                                      std::to_string(count) + " characters");
                    break;
                }
            }
            s.text.assign(buffer.data(), strnlen(buffer.data(), count));
            if (buffer[count] != '\0')
                host.report_fault("string element of \"" + instance.name + "\" overwrote its text terminator");
            s.box_w = e->box_w;
            s.box_h = e->box_h;
            s.text_colour = e->text_colour;
            s.background_colour = e->background_colour;
            s.font.assign(e->font, strnlen(e->font, sizeof e->font));
            break;
        }
        case kSlider: {
            auto* e = reinterpret_cast<SliderElement*>(element);
            s.x = axis_value(host, e, e->x, e->callback_x);
            s.y = axis_value(host, e, e->y, e->callback_y);
            s.dx = s.x * e->x.scale;
            s.dy = s.y * e->y.scale;
            break;
        }
        case kIcon: {
            auto* e = reinterpret_cast<IconElement*>(element);
            host_fill(host, e->source);
            s.value = e->source.value.number;
            if (e->callback != nullptr) s.value = e->callback(e);
            s.image = icon_image(s.value, e->icon_scale, e->image_count);
            if (!s.image) s.drawn = false;
            break;
        }
        case kMovingImage: {
            auto* e = reinterpret_cast<MovingElement*>(element);
            s.x = axis_value(host, e, e->x, e->callback_x);
            s.y = axis_value(host, e, e->y, e->callback_y);
            s.fx = moving_fraction(s.x, e->x.minimum, e->x.maximum);
            s.fy = moving_fraction(s.y, e->y.minimum, e->y.maximum);
            break;
        }
        case kSprite: {
            auto* e = reinterpret_cast<SpriteElement*>(element);
            s.x = axis_value(host, e, e->x, e->callback_x);
            s.y = axis_value(host, e, e->y, e->callback_y);
            s.r = axis_value(host, e, e->rotation, e->callback_rotation);
            s.dx = s.x * e->x.scale;
            s.dy = s.y * e->y.scale;
            s.rotation = sprite_rotation(s.r, e->rotation.scale);
            s.texture_scale_x = e->texture_scale_x;
            s.texture_scale_y = e->texture_scale_y;
            break;
        }
        default:
            throw HostError("an element of \"" + instance.name + "\" has unknown kind " +
                            std::to_string(static_cast<int>(element->kind)));
        }
        // Read after the callbacks, which may change their own flags.
        s.flags = element->image_flags;
        if (element->image_flags & kImageHidden) s.drawn = false;
        return s;
    }
};

} // namespace

std::unique_ptr<GaugeDriver> make_version700_driver() { return std::make_unique<Version700Driver>(); }

} // namespace panelhost
