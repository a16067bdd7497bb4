// Long runs hold no more memory than short ones: after the first update cycle
// (or the first show/hide cycle) the heap in use must not grow, however long
// the run. The modules hold nothing of their own, so whatever grows is the
// bench's or the platform stand-in's.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/host.h"
#include "host/core/loader.h"
#include "host/script/script.h"
#include "host/cli/machine.h"
#include "tests/bench/heap_in_use.h"

namespace {

struct Module {
    const char* name;
    const char* path;
};
const Module kModules[] = {
    {"vandor", VANDOR_MODULE_PATH},
    {"setter", SETTER_MODULE_PATH},
};

// The parameter text that makes a gauge do all it can: the radio altimeter
// speaks only with s1.
std::string show_line(const std::string& gauge) {
    return "show \"" + gauge + "\"" + (gauge == "Radio_Alt" ? " s1" : "") + "\n";
}

class HeapGrowth : public testing::TestWithParam<Module> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module_.open(GetParam().path, error)) << error;
        host_ = std::make_unique<panelhost::Host>(module_);
        runner_ = std::make_unique<panelhost::ScriptRunner>(*host_, discard_);
        panelhost::install_machine(*runner_, panelhost::MachineOptions{});
        for (const gauge::GaugeHeader* g : host_->gauges()) gauges_.push_back(g->name);
    }

    void run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream err;
        ASSERT_EQ(runner_->run(in, "heap", err), 0) << err.str();
    }

    std::ostream discard_{nullptr};  // prints go nowhere and allocate nothing
    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
    std::unique_ptr<panelhost::ScriptRunner> runner_;
    std::vector<std::string> gauges_;
};

TEST_P(HeapGrowth, AHundredThousandUpdatesOfEveryGauge) {
    int id = 0;
    for (const std::string& gauge : gauges_) {
        SCOPED_TRACE(gauge);
        ++id;
        run(show_line(gauge) + "update\nsounds\n");
        const std::size_t after_first = testsupport::heap_in_use();
        run("update 99999\nsounds\n");
        const std::size_t after_all = testsupport::heap_in_use();
        EXPECT_EQ(after_all, after_first) << "bytes more after 100,000 updates: "
                                          << static_cast<long long>(after_all - after_first);
        run("hide " + std::to_string(id) + "\n");
    }
}

TEST_P(HeapGrowth, AThousandShowHideCyclesOfEveryGauge) {
    int id = 0;
    for (const std::string& gauge : gauges_) {
        SCOPED_TRACE(gauge);
        // `sounds` hands out (and forgets) what the cycle did.
        const std::string cycle = show_line(gauge) + "update\nsounds\nhide ";
        run(cycle + std::to_string(++id) + "\nsounds\n");
        const std::size_t after_first = testsupport::heap_in_use();
        std::string script;
        for (int i = 1; i < 1000; ++i) script += cycle + std::to_string(++id) + "\nsounds\n";
        run(script);
        script.clear();
        script.shrink_to_fit();
        const std::size_t after_all = testsupport::heap_in_use();
        EXPECT_EQ(after_all, after_first) << "bytes more after 1,000 cycles: "
                                          << static_cast<long long>(after_all - after_first);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, HeapGrowth, testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
