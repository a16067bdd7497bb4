// Real-time pacing over a simulated clock: every cycle's work takes time and
// every sleep overshoots a little, as on a real machine; the run must stay on
// its absolute deadlines, not fall behind by the sum of them.
#include <gtest/gtest.h>

#include <random>

#include "host/cli/pacer.h"

namespace {

using panelhost::RealTimePacer;
using Clock = RealTimePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Case {
    const char* name;
    microseconds work;       // per cycle
    microseconds overshoot;  // most a sleep wakes late
};

// A 2.6-minute descent at 18 cycles a second.
constexpr long kCycles = 156 * 18;
constexpr double kPeriod = 1.0 / 18;

TEST(RealTimePacer, EachCycleEndsOnItsAbsoluteDeadline) {
    const Case cases[] = {
        {"no work, exact sleeps", microseconds(0), microseconds(0)},
        {"work of 0.7 ms (1.2 % of a cycle)", microseconds(700), microseconds(0)},
        {"work and sleeps a tick late", microseconds(700), microseconds(15600)},
        {"work of most of a cycle", microseconds(50000), microseconds(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        Clock::time_point now{};
        const Clock::time_point start = now;
        RealTimePacer pacer(kPeriod, [&] { return now; },
                            [&](Clock::time_point until) {
                                if (until > now) now = until;
                                now += microseconds(std::uniform_int_distribution<long>(0, c.overshoot.count())(rng));
                            });
        for (long n = 1; n <= kCycles; ++n) {
            now += c.work;
            pacer.end_of_cycle();
            const double behind = std::chrono::duration<double>(now - start).count() - n * kPeriod;
            ASSERT_GE(behind, -1e-6) << "cycle " << n << " ended early";
            ASSERT_LT(behind, kPeriod) << "cycle " << n << " ended more than a cycle late";
        }
    }
}

// After a stall (a script waiting for its input) the run starts counting
// afresh: the cycles after it keep their pace instead of rushing.
TEST(RealTimePacer, AStallDoesNotMakeTheNextCyclesRush) {
    Clock::time_point now{};
    int sleeps = 0;
    RealTimePacer pacer(kPeriod, [&] { return now; }, [&](Clock::time_point until) {
        ++sleeps;
        now = until;
    });
    pacer.end_of_cycle();
    now += std::chrono::seconds(10);
    pacer.end_of_cycle();  // far behind: no sleep, a new start
    const Clock::time_point restart = now;
    for (int n = 1; n <= 10; ++n) pacer.end_of_cycle();
    EXPECT_EQ(sleeps, 11);
    EXPECT_NEAR(std::chrono::duration<double>(now - restart).count(), 10 * kPeriod, 1e-6);
}

} // namespace
