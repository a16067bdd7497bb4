// The catalogue of host variables: every variable that a gauge of either
// module reads (as an element's source variable or through lookup_var), with
// a name, the unit in which the host delivers it and, where that unit is not
// one a pilot thinks in, a friendly unit with its conversion. Beside it, the
// gauges of both modules: native size, variables read, key events sent and
// parameter keys. Plain data; `panelhost vars`, the scripts, the README's
// gauge table and the flight timeline all read it from here.
//
// Names. Each variable has one lower_snake name, and where it has a friendly
// unit also an alias, NAME_SUFFIX (`radio_height_ft`, `vertical_speed_fpm`,
// `elevator_trim_deg`):
//   - the plain name, like the decimal id, takes and gives the value in the
//     host's unit, exactly as the host delivers it (`radio_height` in metres);
//   - the alias takes and gives the value in the friendly unit, converted:
//     host = friendly × scale + offset (`radio_height_ft 500` is 152.4 m).
// A variable whose host unit is already friendly (`airspeed` in knots) has
// only its plain name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

struct VariableInfo {
    std::int32_t id;
    std::string_view name;       // lower_snake
    std::string_view host_unit;  // as the host delivers it
    std::string_view unit;       // friendly unit (the host unit where that is friendly already)
    double scale;                // host = friendly × scale + offset
    double offset;
    bool integer;                // delivered as a signed 32-bit integer in the value's first four bytes
    double min, max;             // typical range, in the friendly unit
    std::string_view description;
    std::string_view suffix;     // alias NAME_SUFFIX in the friendly unit; empty: no alias
};

// A key event a gauge sends (a mouse rectangle's event word, or
// trigger_key_event): the id, written in hex as the gauges write it, and one
// lower_snake name, the one the live page shows. The effects table and the
// gauge table below name events only by these constants.
struct KeyEventInfo {
    std::uint32_t id;
    std::string_view name;
};

// Every key event of both modules; key_event_catalogue() lists each once, by id.
// The ids lie in 0x10000 to 0x1FFFF, where the host's key events are.
namespace key_event {
// Clock and Timer: the digit halves and the VOLTS readout's halves.
inline constexpr KeyEventInfo clock_hours_dec{0x10079, "clock_hours_dec"};
inline constexpr KeyEventInfo clock_hours_inc{0x1007A, "clock_hours_inc"};
inline constexpr KeyEventInfo clock_minutes_dec{0x1007B, "clock_minutes_dec"};
inline constexpr KeyEventInfo clock_minutes_inc{0x1007C, "clock_minutes_inc"};
inline constexpr KeyEventInfo clock_seconds_zero{0x1007D, "clock_seconds_zero"};
inline constexpr KeyEventInfo volts_readout_inc{0x100FD, "volts_readout_inc"};
inline constexpr KeyEventInfo volts_readout_dec{0x100FE, "volts_readout_dec"};
// HSI: the course knob; the heading knob, and the course setter's knob.
inline constexpr KeyEventInfo course_dec{0x1007E, "course_dec"};
inline constexpr KeyEventInfo course_inc{0x1007F, "course_inc"};
inline constexpr KeyEventInfo heading_bug_inc{0x10157, "heading_bug_inc"};
inline constexpr KeyEventInfo heading_bug_dec{0x10158, "heading_bug_dec"};
// Thrust_Controls and Vertical_Trim: absolute positions in the event's value.
inline constexpr KeyEventInfo throttle_set{0x100A1, "throttle_set"};
inline constexpr KeyEventInfo propeller_set{0x100E7, "propeller_set"};
inline constexpr KeyEventInfo mixture_set{0x100ED, "mixture_set"};
inline constexpr KeyEventInfo elevator_trim_set{0x100AA, "elevator_trim_set"};
// Flaps, Landing_Gear, Cowl_Flaps, Rudder_Trim, Fuel Selector.
inline constexpr KeyEventInfo flaps_down{0x100DE, "flaps_down"};
inline constexpr KeyEventInfo flaps_up{0x100DF, "flaps_up"};
inline constexpr KeyEventInfo gear_up{0x1021F, "gear_up"};
inline constexpr KeyEventInfo gear_down{0x10220, "gear_down"};
inline constexpr KeyEventInfo cowl_flaps_open{0x102C3, "cowl_flaps_open"};
inline constexpr KeyEventInfo cowl_flaps_close{0x102C4, "cowl_flaps_close"};
inline constexpr KeyEventInfo rudder_trim_left{0x102E6, "rudder_trim_left"};
inline constexpr KeyEventInfo rudder_trim_right{0x102E7, "rudder_trim_right"};
inline constexpr KeyEventInfo fuel_selector_both{0x101A4, "fuel_selector_both"};
inline constexpr KeyEventInfo fuel_selector_left{0x101A5, "fuel_selector_left"};
inline constexpr KeyEventInfo fuel_selector_right{0x101A6, "fuel_selector_right"};
// Altimeter, Airspeed and Radio_Alt setting knobs.
inline constexpr KeyEventInfo kohlsman_inc{0x1015B, "kohlsman_inc"};
inline constexpr KeyEventInfo kohlsman_dec{0x1015C, "kohlsman_dec"};
inline constexpr KeyEventInfo tas_ring_inc{0x1015D, "tas_ring_inc"};
inline constexpr KeyEventInfo tas_ring_dec{0x1015E, "tas_ring_dec"};
inline constexpr KeyEventInfo decision_height_inc{0x10311, "decision_height_inc"};
inline constexpr KeyEventInfo decision_height_dec{0x10312, "decision_height_dec"};
} // namespace key_event

struct GaugeInfo {
    std::string_view module;  // "Vandor_Gauges", "ORVANTA.Dialcomp2.Setter"
    std::string_view name;    // as panel.cfg names it
    int width, height;        // native size: the background bitmap, in pixels
    std::span<const std::int32_t> variables;       // ids read, in catalogue order
    std::span<const std::uint32_t> key_events;     // sent by its mouse rectangles or functions
    std::span<const std::string_view> parameter_keys;
};

// Every variable, ordered by id.
std::span<const VariableInfo> variable_catalogue();
// Every gauge of both modules, in the order of their gauge tables.
std::span<const GaugeInfo> gauge_catalogue();
// Every key event of both modules, ordered by id.
std::span<const KeyEventInfo> key_event_catalogue();
// The catalogued key event with that id; null when there is none.
const KeyEventInfo* find_key_event(std::uint32_t id);

// By plain name, alias (NAME_SUFFIX) or decimal id; null when not catalogued.
const VariableInfo* find_variable(std::string_view name_or_id);
const VariableInfo* find_variable_id(std::int32_t id);

// Conversions between the friendly unit and the host's.
inline double to_host(const VariableInfo& variable, double friendly) { return friendly * variable.scale + variable.offset; }
inline double from_host(const VariableInfo& variable, double host) { return (host - variable.offset) / variable.scale; }
// NAME_SUFFIX, or empty when the variable has no friendly alias.
std::string alias_name(const VariableInfo& variable);

// Levenshtein distance between two names, case ignored.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The catalogued name or alias closest to `text` (edit distance, case ignored).
std::string nearest_variable_name(std::string_view text);

// A gauge by its exact name; an optional "MODULE!" in front must match too.
const GaugeInfo* find_gauge_info(std::string_view name);
// The gauge name closest to `text` (edit distance, case ignored).
std::string nearest_gauge_name(std::string_view text);
std::vector<const VariableInfo*> variables_of_gauge(std::string_view gauge);
// Names of the gauges that read variable `id`, in gauge-table order.
std::vector<std::string_view> gauges_reading(std::int32_t id);

// A variable as a script or a timeline names it: a decimal or 0x id (any id,
// catalogued or not), a plain name or an alias.
struct VariableName {
    std::int32_t id = 0;
    const VariableInfo* info = nullptr;  // null for an uncatalogued id
    bool by_name = false;                // named (plain or alias), not by number
    bool friendly = false;               // the alias: values are in the friendly unit
};
// None when `text` is neither a number nor a catalogued name; a number that
// does not fit in 32 bits is none too.
std::optional<VariableName> resolve_variable(std::string_view text);
// The same for a plain name or an alias alone (a number is none).
std::optional<VariableName> find_variable_name(std::string_view text);
// The message for a text that resolve_variable refused, naming the nearest name.
std::string unknown_variable_message(std::string_view text);
// The value the host holds for `value` given in the name's unit.
inline double host_value(const VariableName& name, double value) {
    return name.friendly && name.info != nullptr ? to_host(*name.info, value) : value;
}

} // namespace panelhost
