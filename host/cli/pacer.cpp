#include "host/cli/pacer.h"

#include <thread>

namespace panelhost {

RealTimePacer::RealTimePacer(double period_seconds, Now now, SleepUntil sleep_until)
    : period_seconds_(period_seconds),
      now_(std::move(now)),
      sleep_until_(sleep_until ? std::move(sleep_until) : [](Clock::time_point t) { std::this_thread::sleep_until(t); }),
      start_(now_()) {}

void RealTimePacer::end_of_cycle() {
    // Deadlines count from the start, never from the last wake-up, and are
    // rounded each on its own (clock ticks do not divide the period).
    const auto after = [&](double seconds) {
        return start_ + std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const Clock::time_point deadline = after(period_seconds_ * static_cast<double>(++cycles_));
    const Clock::time_point now = now_();
    if (now > after(period_seconds_ * static_cast<double>(cycles_ + 1))) {
        start_ = now;
        cycles_ = 0;
        return;
    }
    if (now < deadline) sleep_until_(deadline);
}

} // namespace panelhost
