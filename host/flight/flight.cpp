/*
 * Reads a flight's CSV text into tracks of timed host values and a list of clicks, and looks
 * values up by time. Each line that is not skipped is split into cells; the first fixes the
 * tracks, and the rest append to them or to the clicks. Track n takes its values from cell n + 1,
 * since cell 0 is the time. The first fault throws and no partial flight is returned. The closing
 * checks give the lookup what it relies on: keys in time order and at least one for each track.
 */
#include "host/flight/flight.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <sstream>

#include "host/core/catalogue.h"

namespace panelhost {
namespace {

// The longest flight the bench flies, in seconds (four hours: its sound track
// alone is then some 300 MB).
constexpr double kMaxDuration = 4 * 3600;

// Carriage returns go only at the back, which lets files with CRLF line ends read the same. The
// result still points into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Cells of one CSV line; a cell in double quotes may hold commas ("" is a quote).
std::vector<std::string> cells(std::string_view line, int number) {
    std::vector<std::string> out;
    std::size_t i = 0;
    // One pass reads one cell and leaves i on the comma after it, or at npos after the last. A
    // trailing comma therefore yields a final empty cell: "30," gives "30" and "".
    for (;;) {
        std::string cell;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) throw FlightError(number, "unclosed double quote");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            const std::size_t comma = line.find(',', i);
            // Only blanks may stand between the closing quote and the next comma, so "a"b is
            // refused rather than joined or cut.
            if (!trim(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i)).empty())
                throw FlightError(number, "text after a closing double quote");
            i = comma;
        } else {
            const std::size_t comma = line.find(',', i);
            cell = std::string(trim(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i)));
            i = comma;
        }
        out.push_back(std::move(cell));
        if (i == std::string_view::npos) return out;
        ++i;
    }
}

double number(const std::string& cell, int line, const std::string& what) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    const double v = std::strtod(cell.c_str(), &end);
    // The empty test is needed because an empty cell also has end at its end and would pass as 0.
    // The end test refuses trailing text such as "12ft", and isfinite refuses the "inf" and "nan"
    // that strtod accepts.
    if (cell.empty() || end != cell.c_str() + cell.size() || !std::isfinite(v) || errno == ERANGE)
        throw FlightError(line, what + " is not a number: \"" + cell + "\"");
    return v;
}

int pixel(const std::string& cell, int line, const char* what) {
    const double v = number(cell, line, std::string("click ") + what);
    // The range is checked before the cast, so the conversion to int cannot overflow. "1e2" passes
    // as 100; "12.5" does not.
    if (v != std::floor(v) || v < -32768 || v > 32767)
        throw FlightError(line, std::string("click ") + what + " must be a whole pixel from -32768 to 32767: \"" +
                                    cell + "\"");
    return static_cast<int>(v);
}

} // namespace

FlightColumn resolve_flight_column(std::string_view name) {
    FlightColumn c;
    c.name = std::string(name);
    const std::optional<VariableName> v = resolve_variable(name);
    if (!v) throw std::invalid_argument("column \"" + c.name + "\": " + unknown_variable_message(name));
    if (v->id <= 0) throw std::invalid_argument("column \"" + c.name + "\" is no host variable (ids start at 1)");
    c.id = v->id;
    // An id without catalogue details keeps the defaults: a double column, taken unscaled. Scale
    // and offset apply only when the name was the friendly one.
    if (v->info != nullptr) {
        c.integer = v->info->integer;
        if (v->friendly) {
            c.scale = v->info->scale;
            c.offset = v->info->offset;
        }
    }
    return c;
}

double FlightTrack::at(double t) const {
    // Finds the first key strictly after t. Where several keys share a time, the last of them
    // counts from that time on, which lets two rows at one time make a jump.
    auto later = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const FlightKey& k) { return v < k.t; });
    if (later == keys.begin()) return keys.front().value;
    if (later == keys.end()) return keys.back().value;
    const FlightKey& a = *(later - 1);
    const FlightKey& b = *later;
    // Integer tracks step. Otherwise, with keys (0, 600) and (30, 250), t = 15 gives 600 - 350 *
    // 15 / 30 = 425.
    if (column.integer || b.t == a.t) return a.value;
    return a.value + (b.value - a.value) * (t - a.t) / (b.t - a.t);
}

Flight parse_flight(std::istream& in) {
    Flight flight;
    std::string line;
    int number_of_line = 0;
    bool header = false;
    double previous = 0;
    std::string previous_text;
    int rows = 0;
    while (std::getline(in, line)) {
        ++number_of_line;
        std::string_view text = trim(line);
        // A UTF-8 byte order mark must go before the tests below, or it would hide a leading '#'
        // or stick to the header's first cell.
        if (number_of_line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text.empty() || text.front() == '#') continue;
        const std::vector<std::string> row = cells(text, number_of_line);
        if (!header) {
            header = true;
            if (row.size() < 2) throw FlightError(number_of_line, "the header needs a time column and at least one variable");
            for (std::size_t i = 1; i < row.size(); ++i) {
                FlightTrack track;
                try {
                    track.column = resolve_flight_column(row[i]);
                } catch (const std::invalid_argument& e) {
                    throw FlightError(number_of_line, e.what());
                }
                // Compared by id, not by text, so a name and a number for the same variable also
                // clash.
                for (const FlightTrack& other : flight.tracks)
                    if (other.column.id == track.column.id)
                        throw FlightError(number_of_line, "columns \"" + other.column.name + "\" and \"" + row[i] +
                                                              "\" are the same host variable " +
                                                              std::to_string(track.column.id));
                flight.tracks.push_back(std::move(track));
            }
            continue;
        }
        const double t = number(row[0], number_of_line, "time");
        if (t < 0) throw FlightError(number_of_line, "time " + row[0] + " is before 0");
        if (t > kMaxDuration) throw FlightError(number_of_line, "time " + row[0] + " is after 14400 s (four hours)");
        // Equal times are allowed, so a click can share its time with a row of values.
        if (rows > 0 && t < previous)
            throw FlightError(number_of_line, "time goes backwards: " + row[0] + " after " + previous_text);
        previous = t;
        previous_text = row[0];
        // Click rows count too, so a last click sets the flight's duration.
        ++rows;
        // Tested before the cell count below, because a click's five cells may be more than the
        // header has.
        if (row.size() > 1 && row[1] == "click") {
            if (row.size() != 5) throw FlightError(number_of_line, "a click row is t,click,GAUGE,x,y");
            if (row[2].empty()) throw FlightError(number_of_line, "a click row names no gauge");
            flight.clicks.push_back({number_of_line, t, row[2], pixel(row[3], number_of_line, "x"),
                                     pixel(row[4], number_of_line, "y")});
            continue;
        }
        // Shorter rows are fine: the tracks they do not reach get no key, as with empty cells.
        if (row.size() > flight.tracks.size() + 1)
            throw FlightError(number_of_line, "row has " + std::to_string(row.size()) + " cells; the header has " +
                                                  std::to_string(flight.tracks.size() + 1));
        for (std::size_t i = 1; i < row.size(); ++i) {
            if (row[i].empty()) continue;
            FlightTrack& track = flight.tracks[i - 1];
            const double host = track.column.to_host(number(row[i], number_of_line, track.column.name));
            if (!std::isfinite(host))
                throw FlightError(number_of_line, track.column.name + " is out of range in the host's unit: \"" +
                                                      row[i] + "\"");
            // Checks the converted value, not the cell: with a scale of 0.5, a cell of 3 becomes
            // 1.5 and is refused, while 4 becomes 2 and passes.
            if (track.column.integer && (host != std::floor(host) || host < std::numeric_limits<std::int32_t>::min() ||
                                         host > std::numeric_limits<std::int32_t>::max()))
                throw FlightError(number_of_line, track.column.name + " takes whole numbers that fit 32 bits: \"" +
                                                      row[i] + "\"");
            track.keys.push_back({t, host});
        }
    }
    if (!header) throw FlightError(std::max(number_of_line, 1), "the flight is empty: no header, no rows");
    if (rows == 0) throw FlightError(number_of_line, "the flight has a header but no rows");
    // FlightTrack::at reads the first or last key without testing for an empty list.
    for (const FlightTrack& track : flight.tracks)
        if (track.keys.empty())
            throw FlightError(number_of_line, "column \"" + track.column.name + "\" has no value in any row");
    if (previous <= 0) throw FlightError(number_of_line, "the flight lasts 0 seconds: its last time is 0");
    flight.duration = previous;
    return flight;
}

Flight parse_flight(std::string_view text) {
    std::istringstream in{std::string(text)};
    return parse_flight(in);
}

} // namespace panelhost
