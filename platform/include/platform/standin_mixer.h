// What the modules' sound buffers played, as one sound track. From the first
// clear_played() on (a flight asks for its track) the stand-in keeps every
// stretch of play (a voice) of every buffer, from the simulated time at which
// Play started it, at the volume the buffer had, until its end or until it was
// stopped (released, its device released, moved with SetCurrentPosition); a
// change of volume while it plays starts a new voice at the new volume where
// the old one stops. The bench mixes them on demand. Before that first call
// nothing is kept: each voice holds a copy of its buffer's bytes, and a run
// that makes no track (a script, the live server) would only pile them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standin {

// One stretch of play, for tests and diagnostics.
struct PlayedVoice {
    int sound = 0;          // the WAVE resource of the buffer
    double start = 0;       // simulated seconds
    double end = 0;         // when it stopped or will stop; infinite while it loops on
    long volume = 0;        // hundredths of a decibel, 0 = as recorded
    bool looping = false;
};
std::vector<PlayedVoice> played_voices();

// The sample rate of the recordings played: the first voice's; 0 before any.
int played_rate();

// `count` samples of 16-bit signed mono PCM at `rate` samples per second,
// from simulated time `from`: every voice from the first sample at or after
// its start until the first at or after its end, summed at its volume (a gain of
// 10^(volume / 2000)), 8-bit samples centred on 128, channels averaged, a
// voice of another rate resampled, the sum clipped to 16 bits.
std::vector<std::int16_t> mix_played(double from, std::size_t count, int rate);

// Forgets every voice and keeps those played from now on (a new track).
void clear_played();

} // namespace standin
