// Paces update cycles to real time: the end of cycle n is held back to
// start + n × period on a monotonic clock, so that the time each cycle's work
// takes (and any oversleep) does not add up over a run. A run that falls more
// than one period behind (the script waited for its input) starts counting
// afresh from there instead of rushing to catch up.
#pragma once

#include <chrono>
#include <functional>

namespace panelhost {

class RealTimePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    // The clock and the sleep are the system's unless given (tests give their own).
    explicit RealTimePacer(double period_seconds, Now now = Clock::now, SleepUntil sleep_until = nullptr);

    // After each cycle's work: waits for the cycle's deadline.
    void end_of_cycle();

private:
    double period_seconds_;
    Now now_;
    SleepUntil sleep_until_;
    Clock::time_point start_;
    long long cycles_ = 0;
};

} // namespace panelhost
