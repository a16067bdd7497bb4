// Every platform call of a flight (install, a descent through 500 ft, kill,
// a second install and descent) made to fail in turn, in a fresh copy of the
// module. A failure that the sound layer checks turns sound off for good: no
// recording plays from then on, and kill releases nothing (the objects made
// before stay unreleased, as the failure rule wants). A failure of a call
// whose result is not looked at changes nothing.
#include <map>

#include "tests/radio_alt/callout_bench.h"

namespace {

using namespace calloutbench;

enum class Outcome { silent, unaffected };

// What a failure of each platform call does; every call of the flight must be here.
const std::map<std::string, Outcome> kOutcomes = {
    {"GetModuleFileNameA", Outcome::unaffected},  // no name: kind 1, the same FS98MAIN window
    {"FindWindowA", Outcome::silent},
    {"DirectSoundCreate", Outcome::silent},
    {"IDirectSound::SetCooperativeLevel", Outcome::silent},
    {"FindResourceA", Outcome::silent},
    {"LoadResource", Outcome::silent},
    {"LockResource", Outcome::silent},
    {"SizeofResource", Outcome::silent},          // a memory file of 0 bytes has no RIFF chunk
    {"mmioOpenA", Outcome::silent},
    {"mmioDescend", Outcome::silent},
    {"mmioRead", Outcome::silent},
    {"mmioAscend", Outcome::unaffected},          // the search for "data" starts where the read ended
    {"mmioClose", Outcome::unaffected},
    {"GlobalAlloc", Outcome::silent},
    {"GlobalLock", Outcome::silent},
    {"GlobalUnlock", Outcome::unaffected},
    {"GlobalFree", Outcome::unaffected},
    {"IDirectSound::CreateSoundBuffer", Outcome::silent},
    {"IDirectSoundBuffer::Lock", Outcome::silent},
    {"IDirectSoundBuffer::Unlock", Outcome::silent},
    {"IDirectSoundBuffer::SetCurrentPosition", Outcome::silent},
    {"IDirectSoundBuffer::SetVolume", Outcome::silent},
    {"IDirectSoundBuffer::GetStatus", Outcome::silent},
    {"IDirectSoundBuffer::Play", Outcome::silent},
};

struct Result {
    std::vector<std::string> calls;  // platform calls, in order
    // For each recording started and each object released: how many platform
    // calls had been made by the end of the step in which it happened.
    std::vector<std::size_t> plays;
    std::vector<std::size_t> releases;

    // Takes what one step of the flight did.
    void take() {
        for (std::string& c : standin::take_calls()) calls.push_back(std::move(c));
        for (const standin::SoundOp& op : standin::take_sound_ops()) {
            if (op.op == "play") plays.push_back(calls.size());
            if (op.op == "release") releases.push_back(calls.size());
        }
    }
};

// Install, descend through 500 ft, kill; then the same again.
Result fly(long failing_call) {
    Result r;
    CalloutBench bench;
    EXPECT_TRUE(bench.loaded());
    if (!bench.loaded()) return r;
    standin::fail_call(failing_call);
    for (int round = 0; round < 2; ++round) {
        bench.set(755, 100);
        bench.set(614, metres(505));
        bench.set(65, var65(-1000));
        panelhost::Instance& altimeter = bench.show("Radio_Alt", "s1");
        r.take();
        for (int i = 0; i <= 60; ++i) {
            if (i == 60) bench.set(614, metres(495));
            bench.host().update_all();
            standin::advance_time(kUpdateSeconds);
            r.take();
        }
        bench.host().hide(altimeter.id);
        r.take();
    }
    standin::fail_call(0);
    return r;
}

TEST(FaultInjection, EveryFailingCallSilencesForGoodOrChangesNothing) {
    const Result clean = fly(0);
    ASSERT_EQ(clean.plays.size(), 2u);        // one 500-ft callout per round
    ASSERT_EQ(clean.releases.size(), 2 * 14u);  // 13 buffers and the device, twice
    for (std::size_t n = 1; n <= clean.calls.size(); ++n) {
        const std::string& name = clean.calls[n - 1];
        SCOPED_TRACE("call " + std::to_string(n) + ": " + name);
        const auto outcome = kOutcomes.find(name);
        ASSERT_NE(outcome, kOutcomes.end()) << "no outcome for this call";
        const Result r = fly(static_cast<long>(n));
        if (outcome->second == Outcome::unaffected) {
            EXPECT_EQ(r.plays.size(), 2u);
            EXPECT_EQ(r.releases.size(), 2 * 14u);
        } else {
            for (std::size_t at : r.plays) EXPECT_LT(at, n) << "a recording played after the failure";
            for (std::size_t at : r.releases) EXPECT_LT(at, n) << "an object was released after the failure";
        }
    }
}

} // namespace
