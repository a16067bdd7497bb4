#include "host/core/host.h"

#include <algorithm>

#include "host/core/platform.h"
#include "host/core/services.h"

namespace panelhost {
namespace {

Host* g_current = nullptr;

} // namespace

Host::Host(LoadedModule& module, VariableStore* values)
    : module_(module), variables_(values != nullptr ? values : &own_variables_) {
    fill_services_table(services_table_);
    module_.imports()->panel_services.pointer = services_table_;
    g_current = this;
}

Host::~Host() {
    if (g_current == this) g_current = nullptr;
}

Host* Host::current() { return g_current; }

void Host::make_current() { g_current = this; }

std::vector<gauge::GaugeHeader*> Host::gauges() const {
    std::vector<gauge::GaugeHeader*> out;
    for (gauge::GaugeHeader* const* g = module_.gauge_table(); *g != nullptr; ++g) out.push_back(*g);
    return out;
}

gauge::GaugeHeader* Host::find_gauge(const std::string& name) const {
    for (gauge::GaugeHeader* g : gauges())
        if (g->name != nullptr && name == g->name) return g;
    return nullptr;
}

Instance& Host::show(gauge::GaugeHeader* header, const std::string* parameters) {
    auto instance = std::make_unique<Instance>();
    instance->id = next_id_++;
    instance->header = header;
    instance->name = header->name;
    if (parameters != nullptr) {
        instance->has_parameters = true;
        instance->parameters = *parameters;
    }
    // The first show sees the module's word.
    instance->module_parameters = module_parameters_.emplace(header, header->parameters).first->second;
    instance->driver = header->version == gauge::kVersion610 ? make_version610_driver() : make_version700_driver();
    if (!instance->driver) throw HostError("gauge \"" + instance->name + "\" has header version " +
                                           std::to_string(header->version) + ", which this host does not run");
    Instance& ref = *instance;
    instances_[ref.id] = std::move(instance);
    order_.push_back(&ref);
    try {
        ref.driver->show(*this, ref);
    } catch (...) {
        // Not shown: a gauge whose records the host cannot install.
        order_.pop_back();
        instances_.erase(ref.id);
        throw;
    }
    std::vector<int> checked;
    for (int id : ref.bitmaps) {
        if (std::find(checked.begin(), checked.end(), id) != checked.end()) continue;
        checked.push_back(id);
        if (!bitmap_resource(module_, id))
            warn("gauge \"" + ref.name + "\" names bitmap " + std::to_string(id) + ", which the module does not have");
    }
    return ref;
}

void Host::hide(int id) {
    Instance* inst = instance(id);
    if (inst == nullptr) return;
    inst->driver->hide(*this, *inst);
    inst->header->parameters = inst->module_parameters;  // the text dies with the instance
    order_.erase(std::find(order_.begin(), order_.end(), inst));
    instances_.erase(id);
}

void Host::update_all() {
    for (Instance* inst : order_) update(*inst);
}

Instance* Host::instance(int id) {
    auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : it->second.get();
}

MouseHit Host::click(Instance& instance, gauge::PixelPoint point, std::uint32_t flags) {
    MouseHit hit = help(instance, point);
    if (hit.child == nullptr) return hit;
    // The host acts on a row only for an action that shares a bit with the
    // row's mouse flags: a row for a click ignores a drag or a release.
    hit.acted = (flags & hit.child->flags) != 0;
    if (!hit.acted) return hit;
    if (hit.child->function != nullptr) {
        set_parameters(instance);
        // The host hands over the address of its mouse record, which starts
        // with the point relative to the child's box.
        gauge::MouseEventRecord record{};
        record.point = hit.local;
        hit.child->function(&record.point, flags);
    } else if (hit.child->event != 0) {
        trigger_key_event(hit.child->event, 0);
    }
    return hit;
}

MouseHit Host::help(const Instance& instance, gauge::PixelPoint point) const {
    std::optional<MouseHit> hit = hit_test(instance.driver->mouse(instance), point);
    if (!hit) throw HostError("the mouse rectangle list of \"" + instance.name + "\" is malformed");
    return *hit;
}

} // namespace panelhost
