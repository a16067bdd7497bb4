// The stand-in's simulated clock, its log of sound operations and its count of
// the objects that the modules hold.
#include "platform/standin_control.h"
#include "standin_internal.h"

namespace standin {
namespace {

double g_now = 0;

// The log: a ring of the newest kKeptSoundOps operations, so that a run that
// never reads it (a flight, a script without `sounds`) holds no more.
std::array<LoggedOp, kKeptSoundOps> g_log;
std::size_t g_first = 0;  // the oldest kept operation
std::size_t g_kept = 0;
long g_dropped = 0;       // written over since the last take

} // namespace

void advance_time(double seconds) { g_now += seconds; }
double now() { return g_now; }

// Called from module code: allocates nothing and cannot fail.
void record(const LoggedOp& op) {
    if (g_kept < kKeptSoundOps) {
        g_log[(g_first + g_kept++) % kKeptSoundOps] = op;
        return;
    }
    g_log[g_first] = op;
    g_first = (g_first + 1) % kKeptSoundOps;
    ++g_dropped;
}

std::vector<SoundOp> take_sound_ops() {
    std::vector<SoundOp> taken;
    taken.reserve(g_kept + 1);
    if (g_dropped > 0) taken.push_back({.op = "dropped", .fields = {{.key = "ops", .number = g_dropped, .text = ""}}});
    for (std::size_t i = 0; i < g_kept; ++i) {
        const LoggedOp& o = g_log[(g_first + i) % kKeptSoundOps];
        SoundOp& out = taken.emplace_back(SoundOp{.op = o.op, .fields = {}});
        out.fields.reserve(o.count);
        for (std::size_t f = 0; f < o.count; ++f) {
            const LoggedField& field = o.fields[f];
            out.fields.push_back({.key = field.key, .number = field.number, .text = field.text ? field.text : ""});
        }
    }
    g_first = 0;
    g_kept = 0;
    g_dropped = 0;
    return taken;
}

LiveObjects live_objects() {
    LiveObjects live;
    count_sound_objects(live);
    live.memory_files = live_memory_files();
    live.global_blocks = live_global_blocks();
    return live;
}

} // namespace standin
