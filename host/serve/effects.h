// What the live panel's host does with the key events the gauges send: one
// table of our own, event -> variable, with a step, a set value, a toggle or
// the event's own value, limits, and a travel time for parts that move over
// seconds (gear legs, flaps, cowl flaps). Values are in the host's units.
// An event may have several rows (the altimeter knob sets both pressure
// variables; the gear lever moves the handle at once and the legs slowly).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>

namespace panelhost {

enum class EffectKind {
    step,    // target += amount
    set,     // target = amount
    toggle,  // target = (target == 0) ? amount : 0
    value,   // target = event value * amount (absolute-position events)
};

struct KeyEffect {
    std::uint32_t event;
    std::string_view name;  // what the event stands for, as the page shows it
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

class EffectEngine {
public:
    explicit EffectEngine(std::span<const KeyEffect> table = key_effects()) : table_(table) {}

    // Applies every row of `event`; false when the table has none.
    bool apply(std::uint32_t event, std::int32_t value, HostValues& values);
    // Moves travelling variables on by `seconds` towards their targets.
    void advance(double seconds, HostValues& values);
    // The variable was set by hand (or by a flight): it stops travelling.
    void stop(std::int32_t variable) { motions_.erase(variable); }
    void clear() { motions_.clear(); }
    bool moving() const { return !motions_.empty(); }

private:
    struct Motion {
        double target;
        double rate;  // host units per second
    };
    std::span<const KeyEffect> table_;
    std::map<std::int32_t, Motion> motions_;
};

} // namespace panelhost
