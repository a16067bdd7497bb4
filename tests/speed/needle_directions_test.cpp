// The kept directions of a needle's table give exactly what the rule gives,
// also when the records change between cycles.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/host_rules.h"

namespace {

using gauge::NonlinearityRow;
using gauge::PixelPoint;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST(NeedleDirections, SameAsTheRuleForRandomTablesValuesAndChangingRecords) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-200, 400);
    std::uniform_int_distribution<int> row_count(0, 12);
    std::uniform_real_distribution<double> value(-50, 150);
    const double specials[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e300, -1e300, -0.0, 0.0, 360.0};
    for (int table_case = 0; table_case < 200; ++table_case) {
        const int rows = row_count(rng);
        std::vector<NonlinearityRow> table(static_cast<std::size_t>(rows) + 1);
        double v = value(rng);
        for (NonlinearityRow& r : table) {
            r = {{coord(rng), coord(rng)}, v, 0};
            v += std::uniform_real_distribution<double>(0, 20)(rng);
        }
        PixelPoint position{coord(rng), coord(rng)};
        panelhost::NeedleDirections kept;
        for (int cycle = 0; cycle < 60; ++cycle) {
            // Now and then the records change under the kept directions.
            if (cycle % 17 == 16 && rows > 0) table[static_cast<std::size_t>(cycle) % rows].point.x += 3;
            if (cycle % 23 == 22) position.y -= 5;
            const double x = cycle % 10 == 9 ? specials[static_cast<std::size_t>(cycle / 10) % std::size(specials)]
                                             : value(rng);
            const NonlinearityRow* t = rows > 0 ? table.data() : nullptr;
            const double expected = panelhost::needle_rotation(position, t, rows, x);
            const double actual = kept.rotation(position, t, rows, x);
            ASSERT_TRUE(same_bits(expected, actual))
                << "table case " << table_case << ", cycle " << cycle << ": " << expected << " vs " << actual;
        }
    }
}

// A needle whose value stays turns as it did, until its rows change: the
// kept rotation follows a changed row value, point or needle position.
TEST(NeedleDirections, ARepeatedValueFollowsChangedRecords) {
    std::vector<NonlinearityRow> table = {{{10, 50}, 0, 0}, {{50, 10}, 50, 0}, {{90, 50}, 100, 0}, {{50, 90}, 150, 0}};
    PixelPoint position{50, 50};
    panelhost::NeedleDirections kept;
    const auto same = [&](double value, const char* what) {
        const double expected = panelhost::needle_rotation(position, table.data(), 4, value);
        const double actual = kept.rotation(position, table.data(), 4, value);
        EXPECT_TRUE(same_bits(expected, actual)) << what << ": " << expected << " vs " << actual;
    };
    for (const double value : {75.0, -0.0, 0.0, std::nan("")}) {
        same(value, "first");
        same(value, "again");
        table[1].value = 40;
        same(value, "the row's value changed");
        table[2].value = 120;
        same(value, "the next row's value changed");
        table[2].point.y += 7;
        same(value, "the next row's point moved");
        position.x += 1;
        same(value, "the needle moved");
        table[1].value = 50;
        table[2].value = 100;
    }
}

// Degrees reduced without fmod where a value is within one turn: the same
// bits as the reduction through fmod, for values near every edge.
TEST(NormalizeDegrees, SameAsReducingThroughFmod) {
    const auto through_fmod = [](double d) {
        if (!std::isfinite(d)) return std::isnan(d) ? d : std::nan("");
        double r = std::fmod(d, 360.0);
        if (r < 0) r += 360.0;
        if (r >= 360.0) r -= 360.0;
        return r == 0.0 ? 0.0 : r;
    };
    std::vector<double> values = {0.0, -0.0, 360.0, -360.0, 720.0, -1e-20, 1e-20, -1e-300, 359.99999999999994,
                                  -359.99999999999994, std::nextafter(-360.0, 0.0), std::nextafter(360.0, 0.0),
                                  1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> any(-1000, 1000);
    for (int i = 0; i < 10000; ++i) values.push_back(any(rng));
    // Many turns, up to where a double holds no fraction and beyond: the
    // reduction's own quotient there, the library's fmod past 2^52.
    const double many[] = {0x1p52 - 0.5, -(0x1p52 - 1.0), 0x1p52, 0x1p53 + 2.0, 360.0 * 12345678901.0,
                           std::nextafter(360.0 * 1e12, 0.0), -360.0 * 7.0, 1e15 + 0.25};
    for (double v : many) values.push_back(v);
    for (int i = 0; i < 10000; ++i) values.push_back(std::ldexp(any(rng), static_cast<int>(rng() % 50)));
    for (double v : values)
        ASSERT_TRUE(same_bits(through_fmod(v), panelhost::normalize_degrees(v))) << v;
}

} // namespace
