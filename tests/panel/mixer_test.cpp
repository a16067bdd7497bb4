// The stand-in's sound track: what the module's buffers played, mixed into
// 16-bit PCM, sample for sample, from the update that starts each one.
#include <cmath>

#include "platform/standin_mixer.h"
#include "tests/radio_alt/callout_bench.h"
#include "tests/radio_alt/recordings.h"

namespace {

using namespace calloutbench;

constexpr int kRate = 11025;
const double kGain = std::pow(10.0, -500 / 2000.0);  // the callouts' volume, -5 dB

// The track that one recording alone gives, from output sample `at`, for `count` samples.
std::vector<std::int16_t> expected_track(int sound, long long at, std::size_t count, std::size_t cut = SIZE_MAX) {
    std::vector<std::int16_t> out(count, 0);
    const std::vector<unsigned char> bytes = testrecordings::samples(sound);
    for (std::size_t i = 0; i < bytes.size() && i < cut && at + static_cast<long long>(i) < static_cast<long long>(count);
         ++i)
        out[static_cast<std::size_t>(at) + i] =
            static_cast<std::int16_t>(std::lround(kGain * (bytes[i] - 128) / 128.0 * 32767.0));
    return out;
}

// The first sample at which two tracks differ, or -1.
long first_difference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

class Mixer : public testing::Test {
protected:
    void SetUp() override {
        standin::clear_played();
        ASSERT_TRUE(bench_.loaded());
        radio_alt_ = &bench_.show("Radio_Alt", "s1");
        bench_.set(755, 100);
        bench_.settle(520, -1000);
        standin::clear_played();
        start_ = standin::now();
    }
    // Updates down from 510 ft at 1,000 ft/min; returns the update in which 500 ft is passed.
    int descend(int updates) {
        int played = -1;
        for (int i = 0; i < updates; ++i) {
            bench_.set(614, metres(510 - 1000.0 / 60 * kUpdateSeconds * i));
            for (long s : bench_.update())
                if (s == 80) played = i;
        }
        return played;
    }
    long long sample_of_update(int update) const {
        return static_cast<long long>(std::ceil(update * kUpdateSeconds * kRate - 1e-6));
    }

    CalloutBench bench_;
    panelhost::Instance* radio_alt_ = nullptr;
    double start_ = 0;
};

TEST_F(Mixer, ARecordingPlaysFromItsUpdateAtItsVolume) {
    const int update = descend(40);
    ASSERT_EQ(update, 11);
    ASSERT_EQ(standin::played_rate(), kRate);
    const std::size_t count = 2 * kRate;
    const std::vector<std::int16_t> track = standin::mix_played(start_, count, kRate);
    const std::vector<std::int16_t> expected = expected_track(80, sample_of_update(update), count);
    EXPECT_EQ(first_difference(track, expected), -1);
    const std::vector<standin::PlayedVoice> voices = standin::played_voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].sound, 80);
    EXPECT_EQ(voices[0].volume, -500);
    EXPECT_NEAR(voices[0].end - voices[0].start, 10226.0 / kRate, 1e-9);
}

TEST_F(Mixer, AReleasedBufferStopsWhereItIs) {
    const int update = descend(12);
    ASSERT_EQ(update, 11);
    for (int i = 0; i < 5; ++i) bench_.update();  // 5 more updates of play, then the gauge goes
    bench_.host().hide(radio_alt_->id);
    const long long stop = sample_of_update(update + 6);
    const std::size_t count = kRate;
    const std::vector<std::int16_t> track = standin::mix_played(start_, count, kRate);
    const long long at = sample_of_update(update);
    const std::vector<std::int16_t> expected =
        expected_track(80, at, count, static_cast<std::size_t>(stop - at));
    EXPECT_EQ(first_difference(track, expected), -1);
}

TEST_F(Mixer, NothingPlayedIsSilence) {
    const std::vector<std::int16_t> track = standin::mix_played(start_, 100, kRate);
    EXPECT_EQ(track, std::vector<std::int16_t>(100, 0));
}

} // namespace
