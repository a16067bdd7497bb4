// What the platform stand-in keeps for a reader over runs that nobody reads:
// the radio altimeter with callouts on makes 13 DirectSound buffers and a
// device at install and releases them at kill, so a thousand show/hide
// cycles record thousands of sound operations (and, when it speaks, as many
// stretches of play). The log keeps only the newest kKeptSoundOps, and voices
// are kept only for a sound track, so after the first cycle the heap in use
// must not grow, and the log's next reader learns how much it missed.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/machine.h"
#include "host/core/host.h"
#include "host/core/loader.h"
#include "host/script/script.h"
#include "platform/standin_control.h"
#include "tests/bench/heap_in_use.h"

namespace {

struct Cycle {
    const char* name;
    const char* before;  // once, before the first cycle
    const char* body;    // each cycle, after `show Radio_Alt s1`, before its `hide`
    bool speaks;         // each cycle plays a callout
};
const Cycle kCycles[] = {
    {"installs_and_kills", "", "", false},
    // Avionics on (755), descending at 1,000 ft/min (65, in 1/256 m/s): the
    // update that passes 500 ft (614, metres) plays its callout.
    {"speaks_each_cycle", "set 755 100\nset 65 -1300.28\n", "set 614 153\nupdate\nset 614 152.35\nupdate\n", true},
};

constexpr int kCyclesMeasured = 1000;

class SoundLogGrowth : public testing::TestWithParam<Cycle> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module_.open(VANDOR_MODULE_PATH, error)) << error;
        host_ = std::make_unique<panelhost::Host>(module_);
        runner_ = std::make_unique<panelhost::ScriptRunner>(*host_, discard_);
        panelhost::install_machine(*runner_, panelhost::MachineOptions{});
        standin::take_sound_ops();  // whatever tests before left
    }

    // `count` show/hide cycles, none of them read.
    void cycles(int count) {
        std::string script;
        for (int i = 0; i < count; ++i)
            script += std::string("show Radio_Alt s1\n") + GetParam().body + "hide " + std::to_string(++id_) + "\n";
        run(script);
    }

    void run(const std::string& script) {
        std::ostringstream err;
        {
            std::istringstream in(script);
            ASSERT_EQ(runner_->run(in, "cycles", err), 0) << err.str();
        }
    }

    static int count(const std::vector<standin::SoundOp>& ops, const std::string& op) {
        int n = 0;
        for (const standin::SoundOp& o : ops) n += o.op == op ? 1 : 0;
        return n;
    }

    std::ostream discard_{nullptr};  // prints go nowhere and allocate nothing
    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
    std::unique_ptr<panelhost::ScriptRunner> runner_;
    int id_ = 0;
};

TEST_P(SoundLogGrowth, AThousandUnreadShowHideCyclesHoldNoMoreHeap) {
    run(GetParam().before);
    // One cycle, read at once: the log has all of it.
    cycles(1);
    const std::vector<standin::SoundOp> one = standin::take_sound_ops();
    const long per_cycle = static_cast<long>(one.size());
    ASSERT_LT(per_cycle, static_cast<long>(standin::kKeptSoundOps));
    EXPECT_EQ(count(one, "dropped"), 0);
    EXPECT_EQ(count(one, "create"), 1);
    EXPECT_EQ(count(one, "load"), 13);
    EXPECT_EQ(count(one, "release"), 14);
    EXPECT_EQ(count(one, "play"), GetParam().speaks ? 1 : 0);
    long first_device = 0;  // devices are numbered 1, 2, ... for the whole process
    for (const standin::SoundOp& o : one)
        if (o.op == "create") first_device = o.fields.at(0).number;

    // From here on nothing may grow, though the log fills and goes round.
    const std::size_t before = testsupport::heap_in_use();
    cycles(kCyclesMeasured);
    const std::size_t after = testsupport::heap_in_use();
    EXPECT_EQ(after, before) << "bytes more after " << kCyclesMeasured
                             << " cycles: " << static_cast<long long>(after - before);

    // The next reader gets the newest operations, after a count of the rest.
    const std::vector<standin::SoundOp> kept = standin::take_sound_ops();
    ASSERT_EQ(kept.size(), standin::kKeptSoundOps + 1);
    EXPECT_EQ(kept.front().op, "dropped");
    ASSERT_EQ(kept.front().fields.size(), 1u);
    EXPECT_EQ(kept.front().fields[0].key, "ops");
    EXPECT_EQ(kept.front().fields[0].number,
              kCyclesMeasured * per_cycle - static_cast<long>(standin::kKeptSoundOps));
    EXPECT_EQ(count(kept, "dropped"), 1);
    // The last cycle's kill, whole: its buffers, then its device.
    EXPECT_EQ(kept.back().op, "release");
    ASSERT_FALSE(kept.back().fields.empty());
    EXPECT_EQ(kept.back().fields[0].key, "device");
    EXPECT_EQ(kept.back().fields[0].number, first_device + kCyclesMeasured);
    EXPECT_TRUE(standin::take_sound_ops().empty());
}

INSTANTIATE_TEST_SUITE_P(RadioAlt, SoundLogGrowth, testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
