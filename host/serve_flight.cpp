/*
 * Turns the text of a recorded flight into rows of numbers and answers what the values are at a
 * given time. parse reads the header first, settling each column's variable id, whether it is an
 * integer and whether it needs converting to host units; the data lines are then checked and
 * converted against those columns. The first bad line ends the parse with its number in the error,
 * so no half-read flight gets out. sample relies on what parse enforces: times that do not
 * decrease and one value in a row for each id.
 */
#include "host/serve_flight.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace panelhost {
namespace {

constexpr std::size_t kMaxColumns = 256;
constexpr std::size_t kMaxRows = 200000;

// Cells are trimmed of blanks and of the carriage return of a CRLF file. Quotes have no meaning
// here: a comma splits even inside them.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) {
        const auto first = cell.find_first_not_of(" \t\r");
        const auto last = cell.find_last_not_of(" \t\r");
        out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    // getline gives no last cell after a closing comma: "5,1," would count as two cells, not
    // three, and the width check would give the wrong number.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// The whole cell must be the number: "1.5x", an empty cell, "nan" and "inf" all give none.
// from_chars ignores the locale, so the decimal point is a dot everywhere.
std::optional<double> number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string cut(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }
std::string quoted(const std::string& text) {
    std::string out(1, '"');
    out += cut(text);
    out += '"';
    return out;
}

} // namespace

std::optional<Flight> Flight::parse(const std::string& text, const std::string& name, std::string& error) {
    Flight f;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    std::size_t width = 0;
    std::vector<const VariableInfo*> friendly;  // per column: convert from this variable's friendly unit
    const auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(line_no) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        const std::vector<std::string> cells = split(line);
        if (width == 0) {
            if (cells.size() < 2) return fail("the header needs the time column and at least one variable");
            if (cells.size() > kMaxColumns) return fail("more than " + std::to_string(kMaxColumns) + " columns");
            for (std::size_t i = 1; i < cells.size(); ++i) {
                const VariableInfo* info = find_variable(cells[i]);
                std::int32_t id = 0;
                if (info != nullptr) {
                    id = info->id;
                    friendly.push_back(info);  // a named column is in the friendly unit
                } else if (const auto n = number(cells[i]); n && *n >= 1 && *n <= 65535 && *n == std::floor(*n)) {
                    // A column headed by an id keeps its values unconverted. The catalogue is
                    // searched only for the integer flag; an id it lacks is accepted and
                    // interpolated as a plain number.
                    id = static_cast<std::int32_t>(*n);
                    for (const VariableInfo& v : variable_catalogue())
                        if (v.id == id) info = &v;
                    friendly.push_back(nullptr);
                } else {
                    return fail("unknown variable " + quoted(cells[i]) + " in column " + std::to_string(i + 1));
                }
                // Compared by id, so a variable given once by name and once by number is caught
                // too.
                if (std::find(f.ids_.begin(), f.ids_.end(), id) != f.ids_.end())
                    return fail("variable " + quoted(cells[i]) + " has two columns");
                f.ids_.push_back(id);
                f.integer_.push_back(info != nullptr && info->integer);
            }
            width = cells.size();
            continue;
        }
        if (cells.size() != width)
            return fail(std::to_string(cells.size()) + " cells where the header has " + std::to_string(width));
        if (f.times_.size() >= kMaxRows) return fail("more than " + std::to_string(kMaxRows) + " rows");
        const auto t = number(cells[0]);
        if (!t || *t < 0) return fail("time " + quoted(cells[0]) + " is not a number of seconds (0 or more)");
        // Equal times are allowed: two rows at the same second make a jump.
        if (!f.times_.empty() && *t < f.times_.back()) return fail("time goes backwards");
        std::vector<double> row;
        for (std::size_t i = 1; i < cells.size(); ++i) {
            const auto v = number(cells[i]);
            if (!v) return fail(quoted(cells[i]) + " in column " + std::to_string(i + 1) + " is not a number");
            row.push_back(friendly[i - 1] != nullptr ? to_host(*friendly[i - 1], *v) : *v);
        }
        f.times_.push_back(*t);
        f.rows_.push_back(std::move(row));
    }
    if (width == 0) return fail("no header line");
    if (f.times_.empty()) return fail("no rows after the header");
    return f;
}

void Flight::sample(double t, HostValues& out) const {
    if (times_.empty()) return;
    // The first row at or after t.
    const auto next = std::lower_bound(times_.begin(), times_.end(), t);
    // Past the last row the last one is used, which holds the end values.
    const std::size_t b = next == times_.end() ? times_.size() - 1 : static_cast<std::size_t>(next - times_.begin());
    // With rows at 0, 10 and 20 s, t = 15 gives a = 1, b = 2 and w = 0.5. At t = 10 both are row
    // 1, the span is 0 and w is 1; at t = 25 w is clamped to 1, giving row 2.
    const std::size_t a = b == 0 || (next != times_.end() && *next == t) ? b : b - 1;
    const double span = times_[b] - times_[a];
    const double w = span > 0 ? std::clamp((t - times_[a]) / span, 0.0, 1.0) : 1.0;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        const double va = rows_[a][i], vb = rows_[b][i];
        // An integer keeps the earlier row's value until the later row is reached, so no
        // in-between value is made up for a switch.
        out[ids_[i]] = integer_[i] ? (w >= 1 ? vb : va) : va + (vb - va) * w;
    }
}

} // namespace panelhost
