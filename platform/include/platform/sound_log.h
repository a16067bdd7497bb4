// The form of the sound log that both benches keep: natively the stand-in
// records the modules' DirectSound calls, as panelhost.exe the bench records
// the module's real ones (host/core/sound_log_windows.cpp). One form, so that
// a script's `sounds` and `objects` print the same on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundlog {

// One operation on a DirectSound object, or an injected failure of any call.
// A number field is 64 bits on both sides: a checksum is an unsigned 32-bit
// number, beyond a Windows long.
struct SoundField {
    std::string key;
    std::int64_t number = 0;
    std::string text;     // used instead of the number when not empty
};
struct SoundOp {
    std::string op;       // "create", "level", "load", "lock", "unlock", "position",
                          // "volume", "play", "status", "release"; "fail" for an injected failure
                          // (native); "stop" (Windows; the modules never stop a buffer);
                          // "dropped" (field "ops": how many) for what the log could not keep
    std::vector<SoundField> fields;
};

// The log keeps the newest kKeptSoundOps operations since the last take.
// Past it the oldest go, and the next take starts with one "dropped"
// operation that counts them.
inline constexpr std::size_t kKeptSoundOps = 1024;

// What the modules hold now: objects made and not yet released or freed.
struct HeldObjects {
    long devices = 0;
    long buffers = 0;
    long memory_files = 0;
    long global_blocks = 0;
};

} // namespace soundlog
