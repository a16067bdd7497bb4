// The test build of the gauge module (the test recordings as its resources)
// in the bench's host, over the platform stand-in: a flight of updates with
// the simulated clock moving 1/18 s per update, and what the sound layer did.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/host.h"
#include "host/core/loader.h"
#include "platform/standin_control.h"

namespace calloutbench {

constexpr double kFeetPerMetre = 3.28084;
constexpr double kUpdateSeconds = 1.0 / 18;

inline double metres(double feet) { return feet / kFeetPerMetre; }
// Variable 65: 1/256 metre per second.
inline double var65(double feet_per_minute) { return feet_per_minute / kFeetPerMetre / 60 * 256; }

struct Play {
    int update;  // 0-based update of the flight
    long sound;
    bool operator==(const Play&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Play& p) {
    return out << "{update " << p.update << ", sound " << p.sound << "}";
}

// One loaded copy of the module: module state starts as at load.
class CalloutBench {
public:
    explicit CalloutBench(const char* path = RADIO_ALT_TEST_MODULE) {
        standin::fail_call(0);
        standin::set_host_executable("C:\\FS2000\\fs2000.exe");
        standin::set_host_window("FS98MAIN");
        std::string error;
        loaded_ = module_.open(path, error);
        EXPECT_TRUE(loaded_) << error;
        if (loaded_) host_ = std::make_unique<panelhost::Host>(module_);
        standin::take_sound_ops();
        standin::log_calls(true);
        standin::take_calls();
    }

    bool loaded() const { return loaded_; }
    panelhost::Host& host() { return *host_; }

    panelhost::Instance& show(const char* name, const char* parameters) {
        const std::string text = parameters ? parameters : "";
        return host_->show(host_->find_gauge(name), parameters ? &text : nullptr);
    }

    void set(int variable, double value) { host_->variables().set_number(variable, value); }

    // One update cycle; the plays it started.
    std::vector<long> update() {
        host_->update_all();
        standin::advance_time(kUpdateSeconds);
        std::vector<long> plays;
        for (const standin::SoundOp& op : standin::take_sound_ops())
            if (op.op == "play") plays.push_back(op.fields.at(0).number);
        return plays;
    }

    // Holds the smoothed vertical speed at `feet_per_minute` and the radio
    // altitude at `feet` for as long as the filter needs to settle.
    void settle(double feet, double feet_per_minute) {
        set(614, metres(feet));
        set(65, var65(feet_per_minute));
        for (int i = 0; i < 200; ++i) update();
    }

private:
    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
    bool loaded_ = false;
};

} // namespace calloutbench
