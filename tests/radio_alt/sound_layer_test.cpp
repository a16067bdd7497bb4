// The sound layer called directly, over the native platform stand-in. This
// program carries the test recordings as its own resources, so its own handle
// is the module handle.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/standin_control.h"
#include "sound/sound.h"
#include "tests/radio_alt/recordings.h"

namespace {

using namespace vandor;

constexpr std::uint16_t kSound500ft = 80;  // 10,226 bytes: 0.9275 s at 11,025 Hz

class SoundLayer : public testing::Test {
protected:
    void SetUp() override {
        sound_usable = 1;
        standin::fail_call(0);
        standin::set_host_executable("C:\\FS2000\\fs2000.exe");
        standin::set_host_window("FS98MAIN");
        ASSERT_EQ(create_sound_device(find_host_window(), &device_), 1);
        standin::take_sound_ops();
        standin::log_calls(true);
        standin::take_calls();
    }
    void TearDown() override { standin::fail_call(0); }

    static ModuleHandle self() { return static_cast<ModuleHandle>(dlopen(nullptr, RTLD_NOW)); }
    static std::vector<std::string> ops() {
        std::vector<std::string> names;
        for (const standin::SoundOp& op : standin::take_sound_ops()) names.push_back(op.op);
        return names;
    }

    SoundDevice device_ = nullptr;
};

TEST_F(SoundLayer, ClassifiesTheHostExecutableByItsBaseName) {
    struct Case {
        const char* path;
        int kind;
    };
    const Case cases[] = {
        {"C:\\FS2000\\fs2000.exe", 3},  // 2 third, 0 fourth
        {"C:\\FS98\\FS98.EXE", 1},
        {"C:\\CFS\\CFS.EXE", 2},
        {"D:\\games\\CFS2.EXE", 4},     // 2 fourth wins over C first
        {"abc2", 4},
        {"x.2\\ab2.exe", 3},            // the folder's dot and 2 do not count
        {"/opt/sim/Cockpit.exe", 2},
        {"c.exe", 1},                   // case matters
        {"ab2", 3},
        {"C", 2},
        {"a", 1},
        {"", 1},                        // positions past the end match nothing
        {"a.b2c.exe", 4},               // only the last dot starts the extension
    };
    for (const Case& c : cases) {
        standin::set_host_executable(c.path);
        EXPECT_EQ(classify_host_executable(), c.kind) << c.path;
        // The window of the other family is not found.
        standin::set_host_window(c.kind == 2 || c.kind == 4 ? "MSCFSMAIN" : "FS98MAIN");
        EXPECT_NE(find_host_window(), nullptr) << c.path;
        standin::set_host_window(c.kind == 2 || c.kind == 4 ? "FS98MAIN" : "MSCFSMAIN");
        EXPECT_EQ(find_host_window(), nullptr) << c.path;
    }
}

TEST_F(SoundLayer, NoWindowNoDeviceAndSoundOff) {
    SoundDevice device = reinterpret_cast<SoundDevice>(&device_);  // something to clear
    EXPECT_EQ(create_sound_device(nullptr, &device), 0);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(sound_usable, 0);
    EXPECT_TRUE(standin::take_calls().empty());  // no DirectSound object made
    // Creation does not look at the flag: a new device is made, but nothing loads.
    EXPECT_EQ(create_sound_device(find_host_window(), &device), 1);
    SoundBuffer buffer = nullptr;
    EXPECT_EQ(load_wave_resource(&device, &buffer, kSound500ft, self()), 0u);
    EXPECT_EQ(ops(), (std::vector<std::string>{"create", "level"}));
}

// Each recording loads whole into a buffer of its own format, volume-ready,
// at position 0; the staging memory and the memory file are gone afterwards.
TEST_F(SoundLayer, LoadsEveryRecordingIntoItsOwnBuffer) {
    for (int number : {60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 906}) {
        SCOPED_TRACE(number);
        standin::take_sound_ops();
        const std::vector<unsigned char> samples = testrecordings::samples(number);
        SoundBuffer buffer = nullptr;
        EXPECT_EQ(load_wave_resource(&device_, &buffer, static_cast<std::uint16_t>(number), self()), samples.size());
        ASSERT_NE(buffer, nullptr);
        const std::vector<standin::SoundOp> log = standin::take_sound_ops();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].op, "load");
        auto field = [&](std::size_t op, std::size_t f) { return log[op].fields.at(f).number; };
        EXPECT_EQ(field(0, 0), number);                                  // sound
        EXPECT_EQ(field(0, 1), static_cast<long>(samples.size()));        // bytes
        EXPECT_EQ(field(0, 2), 11025);                                    // rate
        EXPECT_EQ(field(0, 3), 8);                                        // bits
        EXPECT_EQ(field(0, 4), 1);                                        // channels
        EXPECT_EQ(field(0, 5), 0x80E0);                                   // flags
        EXPECT_EQ(log[1].op, "lock");
        EXPECT_EQ(log[2].op, "unlock");
        EXPECT_EQ(field(2, 2), testrecordings::checksum(samples));       // every byte copied
        EXPECT_EQ(log[3].op, "position");
        EXPECT_EQ(field(3, 1), 0);
        const standin::LiveObjects live = standin::live_objects();
        EXPECT_EQ(live.global_blocks, 0);
        EXPECT_EQ(live.memory_files, 0);
        EXPECT_EQ(set_sound_volume(&buffer, -500), 1);
        release_sound_object(&buffer);
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_EQ(sound_usable, 1);
}

// A bad recording clears the flag; from then on every operation returns 0 at
// once, without a platform call, and leaves its slot alone.
TEST_F(SoundLayer, ABadRecordingTurnsSoundOffForGood) {
    struct Case {
        const char* name;
        std::uint16_t number;
    };
    const Case cases[] = {
        {"no_such_resource", 999}, {"no_data_chunk", 901}, {"empty_data_chunk", 902},
        {"data_chunk_past_the_file_end", 903}, {"not_a_wave_form", 904}, {"no_fmt_chunk", 905},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound_usable = 1;
        SoundBuffer good = nullptr;
        ASSERT_EQ(load_wave_resource(&device_, &good, kSound500ft, self()), 10226u);
        SoundBuffer buffer = good;
        EXPECT_EQ(load_wave_resource(&device_, &buffer, c.number, self()), 0u);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(sound_usable, 0);
        standin::take_calls();
        EXPECT_EQ(load_wave_resource(&device_, &buffer, kSound500ft, self()), 0u);
        EXPECT_EQ(set_sound_volume(&good, -500), 0);
        EXPECT_EQ(play_sound_buffer(&good, 0), 0);
        EXPECT_EQ(sound_buffer_playing(&good), 0);
        release_sound_object(&good);
        EXPECT_NE(good, nullptr);  // not released, not cleared
        EXPECT_TRUE(standin::take_calls().empty());
    }
}

// A buffer plays for its length at its rate in simulated time, once, from its
// position; after the end it reports not playing and plays again from 0.
TEST_F(SoundLayer, ABufferPlaysForItsLength) {
    SoundBuffer buffer = nullptr;
    ASSERT_EQ(load_wave_resource(&device_, &buffer, kSound500ft, self()), 10226u);
    const double length = 10226.0 / 11025;
    EXPECT_EQ(sound_buffer_playing(&buffer), 0);
    EXPECT_EQ(play_sound_buffer(&buffer, 0), 1);
    EXPECT_EQ(sound_buffer_playing(&buffer), 1);
    standin::advance_time(length - 0.01);
    EXPECT_EQ(sound_buffer_playing(&buffer), 1);
    standin::advance_time(0.02);
    EXPECT_EQ(sound_buffer_playing(&buffer), 0);
    EXPECT_EQ(play_sound_buffer(&buffer, 0), 1);
    standin::advance_time(length - 0.01);
    EXPECT_EQ(sound_buffer_playing(&buffer), 1);
    EXPECT_EQ(sound_usable, 1);
}

// A failed query or play clears the flag and the slot, and reports 0.
TEST_F(SoundLayer, AFailedBufferCallEmptiesItsSlot) {
    struct Case {
        const char* name;
        int (*call)(SoundBuffer*);
    };
    const Case cases[] = {
        {"status", [](SoundBuffer* b) { return sound_buffer_playing(b); }},
        {"play", [](SoundBuffer* b) { return play_sound_buffer(b, 0); }},
        {"volume", [](SoundBuffer* b) { return set_sound_volume(b, -500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound_usable = 1;
        SoundBuffer buffer = nullptr;
        ASSERT_EQ(load_wave_resource(&device_, &buffer, kSound500ft, self()), 10226u);
        standin::fail_call(1);
        EXPECT_EQ(c.call(&buffer), 0);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(sound_usable, 0);
    }
}

} // namespace
