// The stand-in's simulated clock, its log of sound operations and its count of
// the objects that the modules hold.
#include <utility>

#include "platform/standin_control.h"
#include "standin_internal.h"

namespace standin {
namespace {

double g_now = 0;
std::vector<SoundOp> g_sound_ops;

} // namespace

void advance_time(double seconds) { g_now += seconds; }
double now() { return g_now; }

// Called from module code: nothing may throw out of it.
void record(SoundOp op) {
    try {
        g_sound_ops.push_back(std::move(op));
    } catch (...) {
    }
}

std::vector<SoundOp> take_sound_ops() { return std::exchange(g_sound_ops, {}); }

LiveObjects live_objects() {
    LiveObjects live;
    count_sound_objects(live);
    live.memory_files = live_memory_files();
    live.global_blocks = live_global_blocks();
    return live;
}

} // namespace standin
