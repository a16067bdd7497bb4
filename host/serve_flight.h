// A flight for the live panel: a CSV whose first column is the time in
// seconds and whose other columns are variables, by catalogue name (values in
// the friendly unit) or by id (values in the host's unit). Values are
// interpolated between rows; integer variables step at each row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/catalogue.h"
#include "host/serve_effects.h"

namespace panelhost {

class Flight {
public:
    // None, with `error` naming the line, for anything malformed: an unknown
    // column, a non-number, a time going backwards, no rows.
    static std::optional<Flight> parse(const std::string& text, const std::string& name, std::string& error);

    double duration() const { return times_.empty() ? 0 : times_.back(); }
    const std::vector<std::int32_t>& variables() const { return ids_; }
    // Every column's value at time t (held at the ends), in host units.
    void sample(double t, HostValues& out) const;

private:
    std::vector<std::int32_t> ids_;
    std::vector<bool> integer_;
    std::vector<double> times_;
    std::vector<std::vector<double>> rows_;  // host units, one per time
};

} // namespace panelhost
