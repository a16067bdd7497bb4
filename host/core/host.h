// The panel host: the loaded module, its variable store, the shown gauge
// instances and what the gauges sent (key events). One Host serves the panel
// services while it lives (the services table has no context word).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "host/core/loader.h"
#include "host/core/mouse.h"
#include "host/core/state.h"
#include "host/core/variables.h"
#include "module/gauge_records.h"
#include "module/panel_services.h"

namespace panelhost {

class Host;
struct Instance;

// How the host runs one form of records. Version-700 gauges have their element
// lists managed by the host itself; version-610 gauges are run through their
// own seven routines, which call back into the element-list services.
class GaugeDriver {
public:
    virtual ~GaugeDriver() = default;
    virtual void show(Host& host, Instance& instance) = 0;
    virtual void update(Host& host, Instance& instance) = 0;
    virtual void hide(Host& host, Instance& instance) = 0;
    // The mouse rectangle list that clicks on the instance are tested against.
    virtual const gauge::MouseRect* mouse(const Instance& instance) const = 0;
};

std::unique_ptr<GaugeDriver> make_version700_driver();
std::unique_ptr<GaugeDriver> make_version610_driver();

struct Instance {
    int id = 0;
    gauge::GaugeHeader* header = nullptr;
    std::string name;
    bool has_parameters = false;
    std::string parameters;          // kept alive while the instance lives
    const char* module_parameters = nullptr;  // the header's parameter word as the module had it
    std::vector<int> bitmaps;        // every bitmap id the records name (masks, icon images too)
    std::vector<ElementState> state; // at the last update, in draw order
    bool updated = false;
    std::unique_ptr<GaugeDriver> driver;
};

// Serves the element-list and mouse-list services (slots 24 to 34) for the
// gauges that call them: the version-610 driver while it runs its routines.
class ListServices {
public:
    virtual ~ListServices() = default;
    virtual gauge::HostWord element_list(int slot, void* root, gauge::HostWord word) = 0;
    virtual gauge::HostWord mouse_list(int slot, const void* list, gauge::GaugeHeader* gauge,
                                       void* address) = 0;
};

// One call of a panel service, as the host saw it (for tests and diagnostics).
struct ServiceCall {
    int slot;
    const void* first;      // root element or mouse list
    gauge::HostWord second; // word, gauge header or event id
    gauge::HostWord third;  // address or value
};

struct KeyEvent {
    std::uint32_t event;
    std::int32_t value;
};

// A fault of a gauge that the host caught (a string written past its buffer).
struct GaugeFault {
    std::string message;
};

class Host {
public:
    // `values`: a variable store that the host reads instead of its own (a
    // panel whose modules share one), kept alive by the caller.
    explicit Host(LoadedModule& module, VariableStore* values = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    LoadedModule& module() { return module_; }
    VariableStore& variables() { return *variables_; }

    // The gauge table, in order.
    std::vector<gauge::GaugeHeader*> gauges() const;
    // Null when the name is not in the table (matched exactly).
    gauge::GaugeHeader* find_gauge(const std::string& name) const;

    Instance& show(gauge::GaugeHeader* header, const std::string* parameters);
    void hide(int id);
    // One update cycle of an instance: its driver's update (the gauge
    // callback's code 6, then every element in draw order).
    void update(Instance& instance) {
        instance.driver->update(*this, instance);
        instance.updated = true;
    }
    // One update cycle of every shown instance, in the order shown.
    void update_all();
    Instance* instance(int id);

    // Calls the gauge callback of `instance` (if any) with its parameter text in place.
    void call_gauge(Instance& instance, std::int32_t code, gauge::HostWord extra) {
        if (instance.header->callback == nullptr) return;
        set_parameters(instance);
        instance.header->callback(instance.header, code, extra);
    }
    // Headers are shared by every instance of a gauge: each instance's own
    // text (or the module's word, for an instance shown without one) is put
    // in place before each call into it.
    void set_parameters(Instance& instance) {
        instance.header->parameters = instance.has_parameters ? instance.parameters.c_str() : instance.module_parameters;
    }

    // Mouse: performs the hit's event or mouse function.
    MouseHit click(Instance& instance, gauge::PixelPoint point, std::uint32_t flags);
    MouseHit help(const Instance& instance, gauge::PixelPoint point) const;

    // Panel services, as the module reaches them.
    void trigger_key_event(std::uint32_t event, std::int32_t value) { events_.push_back({event, value}); }
    std::vector<KeyEvent> take_events() { return std::exchange(events_, {}); }

    void report_fault(std::string message) { faults_.push_back({std::move(message)}); }
    // Not fatal: a bitmap that the records name and the module lacks.
    void warn(std::string message) { warnings_.push_back(std::move(message)); }
    std::vector<std::string> take_warnings() { return std::exchange(warnings_, {}); }
    std::vector<GaugeFault> take_faults() { return std::exchange(faults_, {}); }
    bool has_warnings() const { return !warnings_.empty(); }
    bool has_faults() const { return !faults_.empty(); }

    void set_list_services(ListServices* services) { list_services_ = services; }
    ListServices* list_services() const { return list_services_; }
    // The panel service calls, kept only while logging is on (off by default:
    // a long run makes millions of them, and only tests read them).
    void log_service_calls(bool on) { log_service_calls_ = on; }
    bool logs_service_calls() const { return log_service_calls_; }
    std::vector<ServiceCall>& service_calls() { return service_calls_; }

    // The host whose services the module reaches now.
    static Host* current();
    // Makes this host the one whose services the modules reach: a panel with
    // gauges of several modules has a host for each, and calls into a module
    // only while its own host is current.
    void make_current();

    // Mouse lists registered through mouse_list_register (version 610).
    std::vector<std::pair<const gauge::MouseRect*, gauge::GaugeHeader*>>& registered_mouse() {
        return registered_mouse_;
    }

private:
    LoadedModule& module_;
    VariableStore own_variables_;
    VariableStore* variables_;  // own_variables_, or the store the caller gave
    std::map<int, std::unique_ptr<Instance>> instances_;
    std::vector<Instance*> order_;  // in the order shown
    int next_id_ = 1;
    std::vector<KeyEvent> events_;
    std::vector<GaugeFault> faults_;
    std::vector<std::string> warnings_;
    ListServices* list_services_ = nullptr;
    bool log_service_calls_ = false;
    std::vector<ServiceCall> service_calls_;
    void* services_table_[gauge::kServiceSlotCount] = {};
    std::vector<std::pair<const gauge::MouseRect*, gauge::GaugeHeader*>> registered_mouse_;
    // Each header's parameter word as the module had it, put back whenever an
    // instance without a text of its own runs, and when one with a text goes.
    std::map<gauge::GaugeHeader*, const char*> module_parameters_;
};

// Raised inside the bench for a malformed list or record (never across module frames).
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace panelhost
