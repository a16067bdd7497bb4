// Every variable that every gauge reads (as the catalogue lists them) set to
// hostile values: NaN, both infinities, ±1e300 and the 32-bit extremes, as
// doubles and as 32-bit integers; one variable at a time (the others 0) and
// all at once. Each setting is followed by updates, the state as `state`
// prints it, and clicks over every mouse rectangle of the gauge (its corners
// and centre, with the row's own flags and a plain left click). In the
// sanitized build any overflowing conversion or stray access stops the test;
// in every build a string that writes past its buffer (a guard byte hit) is
// a gauge fault and fails it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/core/catalogue.h"
#include "host/core/host.h"
#include "host/core/loader.h"
#include "platform/standin_control.h"

namespace {

using panelhost::VariableInfo;

struct Module {
    const char* name;  // as the catalogue names it
    const char* path;
};
const Module kModules[] = {
    {"Vandor_Gauges", VANDOR_MODULE_PATH},
    {"ORVANTA.Dialcomp2.Setter", SETTER_MODULE_PATH},
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, -1e300, 2147483647.0,
                           -2147483648.0, 4294967295.0};
const std::int32_t kIntegers[] = {INT32_MIN, INT32_MAX, -1, 0};

// A value for one variable: a double or a 32-bit integer.
struct Value {
    bool integer;
    double number;
    std::int32_t whole;
    std::string text() const { return integer ? "int " + std::to_string(whole) : std::to_string(number); }
};

std::vector<Value> hostile_values() {
    std::vector<Value> values;
    for (double d : kDoubles) values.push_back({false, d, 0});
    for (std::int32_t i : kIntegers) values.push_back({true, 0, i});
    return values;
}

// Every child rectangle of a mouse list, in gauge pixels.
struct Rect {
    gauge::PixelBox box;
    std::uint32_t flags;
};
std::vector<Rect> child_rects(const gauge::MouseRect* list) {
    std::vector<Rect> rects;
    std::vector<gauge::PixelPoint> origins{{0, 0}};
    for (int row = 0; list != nullptr && row < panelhost::kMaxMouseRows && list[row].kind != gauge::kMouseEnd; ++row) {
        const gauge::MouseRect& r = list[row];
        const gauge::PixelPoint origin = origins.back();
        if (r.kind == gauge::kMouseParent) origins.push_back({origin.x + r.box.x, origin.y + r.box.y});
        else if (r.kind == gauge::kMouseEndParent && origins.size() > 1) origins.pop_back();
        else if (r.kind == gauge::kMouseChild)
            rects.push_back({{origin.x + r.box.x, origin.y + r.box.y, r.box.w, r.box.h}, r.flags});
    }
    return rects;
}

class HostileSweep : public testing::TestWithParam<Module> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module_.open(GetParam().path, error)) << error;
        host_ = std::make_unique<panelhost::Host>(module_);
        standin::fail_call(0);
        standin::set_host_executable("C:\\FS2000\\fs2000.exe");
        standin::set_host_window("FS98MAIN");
    }

    void set(const VariableInfo& v, const Value& value) {
        if (value.integer) host_->variables().set_integer(v.id, value.whole);
        else host_->variables().set_number(v.id, value.number);
    }

    // Updates, prints the state, clicks everywhere; fails on a gauge fault.
    void exercise(panelhost::Instance& instance, const std::string& what) {
        SCOPED_TRACE(what);
        for (int i = 0; i < 2; ++i) host_->update_all();
        check(instance);
        for (const Rect& r : child_rects(instance.driver->mouse(instance))) {
            const gauge::PixelPoint points[] = {{r.box.x, r.box.y},
                                                {r.box.x + r.box.w / 2, r.box.y + r.box.h / 2},
                                                {r.box.x + r.box.w - 1, r.box.y + r.box.h - 1}};
            for (gauge::PixelPoint p : points) {
                for (std::uint32_t flags : {r.flags, gauge::kMouseLeftSingle}) {
                    host_->click(instance, p, flags);
                    host_->update_all();
                }
                host_->help(instance, p);
            }
            check(instance);
        }
        host_->take_events();
    }

    void check(panelhost::Instance& instance) {
        for (const auto& fault : host_->take_faults()) ADD_FAILURE() << fault.message;
        for (std::size_t i = 0; i < instance.state.size(); ++i)
            panelhost::element_json(instance.state[i], static_cast<int>(i + 1)).dump();
    }

    panelhost::LoadedModule module_;
    std::unique_ptr<panelhost::Host> host_;
};

TEST_P(HostileSweep, EveryVariableOfEveryGaugeAtEveryHostileValue) {
    const std::vector<Value> values = hostile_values();
    int gauges = 0;
    for (const panelhost::GaugeInfo& info : panelhost::gauge_catalogue()) {
        if (info.module != GetParam().name) continue;
        ++gauges;
        const std::string name(info.name);
        SCOPED_TRACE(name);
        gauge::GaugeHeader* header = host_->find_gauge(name);
        ASSERT_NE(header, nullptr);
        const std::string sound_on = "s1";
        panelhost::Instance& instance = host_->show(header, name == "Radio_Alt" ? &sound_on : nullptr);
        const std::vector<const VariableInfo*> variables = panelhost::variables_of_gauge(name);
        for (const Value& value : values) {
            for (const VariableInfo* v : variables) {
                for (const VariableInfo* other : variables) host_->variables().set_number(other->id, 0);
                set(*v, value);
                exercise(instance, std::string(v->name) + " = " + value.text());
            }
            for (const VariableInfo* v : variables) set(*v, value);
            exercise(instance, "every variable = " + value.text());
        }
        host_->hide(instance.id);
        for (const VariableInfo* v : variables) host_->variables().set_number(v->id, 0);
    }
    EXPECT_GT(gauges, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, HostileSweep, testing::ValuesIn(kModules), [](const auto& info) {
    return std::string(info.param.name[0] == 'V' ? "vandor" : "setter");
});

} // namespace
