// The bench's handle on the native platform stand-in: what it pretends the
// machine is, and what it saw the modules do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sound_log.h"

namespace standin {

// The executable name that GetModuleFileNameA(null, ...) reports.
void set_host_executable(const std::string& path);
// The top-level window that FindWindowA finds, by class name; empty: none.
void set_host_window(const std::string& class_name);

// Fails the Nth platform call from now on (1 = the next call); 0 fails none.
void fail_call(long n);
// Counts one platform call; true when this call is to fail. NAME must live as
// long as the process (a literal): the log keeps it.
bool call_fails(const char* name);
// Keeps the names of the platform calls from now on (off: keeps none, the
// default, so that a long run does not grow).
void log_calls(bool on);
// The names of the platform calls counted since the last take, in order,
// while log_calls is on.
std::vector<std::string> take_calls();

// Simulated time, in seconds: sound buffers play for their length in it.
void advance_time(double seconds);
double now();

// One operation on a DirectSound object, or an injected failure of any call.
using SoundField = soundlog::SoundField;
using SoundOp = soundlog::SoundOp;
// The log keeps the newest kKeptSoundOps operations since the last take, in
// memory set aside once, so that a run nobody reads (a flight, a script
// without `sounds`, thousands of gauge installs) holds no more than that. Past
// it the oldest go, and the next take starts with one "dropped" operation that
// counts them. A reader that takes at least once per kKeptSoundOps operations
// sees every one: the `sounds` scenarios take after a few dozen (an install
// of the radio altimeter with callouts records 67), the live server every tick.
inline constexpr std::size_t kKeptSoundOps = soundlog::kKeptSoundOps;
// The operations since the last take, in order (after "dropped", if any).
std::vector<SoundOp> take_sound_ops();

// What the modules hold now: objects made and not yet released or freed.
using LiveObjects = soundlog::HeldObjects;
LiveObjects live_objects();

} // namespace standin
