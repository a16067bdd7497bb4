// Tests that load the built native module through the bench's own loader and
// host, so that they exercise the real artifact.
#pragma once

#include <gtest/gtest.h>

#include "host/core/host.h"
#include "host/core/loader.h"

namespace testsupport {

class LoadedVandorModule : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module_.open(VANDOR_MODULE_PATH, error)) << error;
        host_ = std::make_unique<panelhost::Host>(module_);
        host_->log_service_calls(true);
    }
    void TearDown() override { host_.reset(); }

    panelhost::Host& host() { return *host_; }
    gauge::GaugeHeader& header(const char* name) {
        gauge::GaugeHeader* h = host_->find_gauge(name);
        if (h == nullptr) ADD_FAILURE() << "no gauge " << name;
        return *h;
    }

    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
};

} // namespace testsupport
