// What the live panel's host does with the key events the gauges send: one
// table of our own, event -> variable, with a step, a set value, a toggle or
// the event's own value, limits, and a travel time for parts that move over
// seconds (gear legs, flaps, cowl flaps). Values are in the host's units.
// An event may have several rows (the altimeter knob sets both pressure
// variables; the gear lever moves the handle at once and the legs slowly).
// Events are the catalogue's (host/core/catalogue.h), id and name together.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "host/core/catalogue.h"

namespace panelhost {

enum class EffectKind {
    step,    // target += amount
    set,     // target = amount
    toggle,  // target = (target == 0) ? amount : 0
    value,   // target = event value * amount (absolute-position events)
};

struct KeyEffect {
    KeyEventInfo event;     // a key_event:: constant; its name is what the page shows
    std::int32_t variable;
    EffectKind kind;
    double amount;
    double min, max;        // the target is held within [min, max]
    bool wraps;             // instead: the target wraps round in [min, max) (headings, clock digits)
    double seconds;         // 0: the variable takes the target at once; else the time
                            // it takes to travel the whole range min..max
};

// The bench's table, in event order.
std::span<const KeyEffect> key_effects();

// The table's name for an event; empty when the table has none.
std::string_view key_event_name(std::uint32_t event, std::span<const KeyEffect> table = key_effects());

// Host variable values by id, in host units.
using HostValues = std::map<std::int32_t, double>;

// Where the effects read and write the variables, in host units: the live
// panel's one store (which delivers each variable as the host does).
class EffectValues {
public:
    virtual ~EffectValues() = default;
    virtual double get(std::int32_t variable) const = 0;
    virtual void set(std::int32_t variable, double value) = 0;
};

// A HostValues map as the effects' store (a variable not in it reads 0).
class MapValues final : public EffectValues {
public:
    explicit MapValues(HostValues& values) : values_(values) {}
    double get(std::int32_t variable) const override {
        const auto it = values_.find(variable);
        return it == values_.end() ? 0.0 : it->second;
    }
    void set(std::int32_t variable, double value) override { values_[variable] = value; }

private:
    HostValues& values_;
};

class EffectEngine {
public:
    explicit EffectEngine(std::span<const KeyEffect> table = key_effects()) : table_(table) {}

    // Applies every row of `event`; false when the table has none.
    bool apply(std::uint32_t event, std::int32_t value, EffectValues& values);
    bool apply(std::uint32_t event, std::int32_t value, HostValues& values) {
        MapValues map(values);
        return apply(event, value, map);
    }
    // Moves travelling variables on by `seconds` towards their targets.
    void advance(double seconds, EffectValues& values);
    void advance(double seconds, HostValues& values) {
        MapValues map(values);
        advance(seconds, map);
    }
    // The variable was set by hand (or by a flight): it stops travelling.
    void stop(std::int32_t variable) { motions_.erase(variable); }
    void clear() { motions_.clear(); }
    bool moving() const { return !motions_.empty(); }

private:
    struct Motion {
        double target;
        double rate;      // host units per second
        double position;  // where the part is: kept here, since the store may
                          // deliver the variable as a whole number
    };
    std::span<const KeyEffect> table_;
    std::map<std::int32_t, Motion> motions_;
};

} // namespace panelhost
