/*
 * Joins a switch that can change at run time with a processor test made once; both must hold.
 */
#include "host/draw/wide_lanes.h"

#include <atomic>

namespace panelhost {
namespace {

std::atomic<bool> allowed{true};

bool processor_has_avx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

} // namespace

// Relaxed order is enough, as the flag publishes no other data.
bool wide_lanes() { return allowed.load(std::memory_order_relaxed) && processor_has_avx2(); }

void allow_wide_lanes(bool a) { allowed.store(a, std::memory_order_relaxed); }

} // namespace panelhost
