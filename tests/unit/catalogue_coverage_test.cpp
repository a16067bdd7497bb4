// The catalogue against the built modules: every gauge of both is shown,
// updated under several sets of variable values and clicked on every pixel,
// while the variable store records each id it fills (element sources and
// lookup_var). What a gauge read must be exactly what the catalogue says it
// reads, every id must be catalogued, the key events it sent must be the
// catalogue's, and its native size must be its background bitmap's.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "host/draw/bitmaps.h"
#include "host/core/catalogue.h"
#include "host/core/host.h"
#include "host/core/loader.h"

namespace {

using panelhost::GaugeInfo;
using panelhost::VariableInfo;

struct Observed {
    std::set<std::int32_t> variables;
    std::set<std::uint32_t> events;
    int width = 0, height = 0;
};

// Every catalogued variable at `pick(variable)`, integers as the host delivers them.
template <typename Pick>
void set_all(panelhost::VariableStore& store, Pick pick) {
    for (const VariableInfo& v : panelhost::variable_catalogue()) {
        const double value = panelhost::to_host(v, pick(v));
        if (v.integer) store.set_integer(v.id, static_cast<std::int32_t>(value));
        else store.set_number(v.id, value);
    }
}

// Parameter texts that switch on what a gauge does with one.
const std::string* parameters_for(std::string_view gauge) {
    static const std::string sound_on = "s1";
    static const std::string placard = "tN123AB fArial r10 g20 b30";
    if (gauge == "Radio_Alt") return &sound_on;
    if (gauge == "Registration") return &placard;
    return nullptr;
}

Observed observe(const char* module_path, const GaugeInfo& gauge) {
    Observed seen;
    panelhost::LoadedModule module;
    std::string error;
    if (!module.open(module_path, error)) {
        ADD_FAILURE() << error;
        return seen;
    }
    panelhost::Host host(module);
    panelhost::VariableStore& store = host.variables();
    gauge::GaugeHeader* header = host.find_gauge(std::string(gauge.name));
    if (header == nullptr) {
        ADD_FAILURE() << "module has no gauge " << gauge.name;
        return seen;
    }
    store.set_read_log(&seen.variables);
    using Pick = double (*)(const VariableInfo&);
    const Pick states[] = {
        [](const VariableInfo&) { return 0.0; },
        [](const VariableInfo&) { return 1.0; },
        [](const VariableInfo& v) { return v.min; },
        [](const VariableInfo& v) { return v.max; },
        [](const VariableInfo& v) { return (v.min + v.max) / 2; },
    };
    bool first = true;
    for (Pick pick : states) {
        set_all(store, pick);
        panelhost::Instance& instance = host.show(header, parameters_for(gauge.name));
        for (int i = 0; i < 3; ++i) host.update_all();
        if (first) {
            panelhost::BitmapCache bitmaps(module);
            if (const panelhost::Bitmap* b = bitmaps.get(instance.state.front().bitmap)) {
                seen.width = b->width;
                seen.height = b->height;
            }
            // Every pixel, with the plain left button and with its repeat bit.
            for (std::uint32_t flags : {gauge::kMouseLeftSingle, gauge::kMouseLeftSingle | 0x00200000u})
                for (int y = 0; y < seen.height; ++y)
                    for (int x = 0; x < seen.width; ++x) host.click(instance, {x, y}, flags);
            host.update_all();
            first = false;
        }
        host.hide(instance.id);
    }
    store.set_read_log(nullptr);
    for (const panelhost::KeyEvent& e : host.take_events()) seen.events.insert(e.event);
    return seen;
}

template <typename T>
std::string list(const std::set<T>& values) {
    std::ostringstream text;
    for (T v : values) text << " " << v;
    return text.str();
}

class CatalogueCoverage : public testing::TestWithParam<GaugeInfo> {};

TEST_P(CatalogueCoverage, ReadsAndSendsWhatTheCatalogueSays) {
    const GaugeInfo& gauge = GetParam();
    const char* path = gauge.module == "Vandor_Gauges" ? VANDOR_MODULE_PATH : SETTER_MODULE_PATH;
    const Observed seen = observe(path, gauge);

    for (std::int32_t id : seen.variables)
        EXPECT_NE(panelhost::find_variable_id(id), nullptr) << gauge.name << " reads variable " << id
                                                            << ", which the catalogue lacks";
    const std::set<std::int32_t> listed(gauge.variables.begin(), gauge.variables.end());
    EXPECT_EQ(seen.variables, listed) << gauge.name << " read" << list(seen.variables) << "; the catalogue says"
                                      << list(listed);
    const std::set<std::uint32_t> events(gauge.key_events.begin(), gauge.key_events.end());
    EXPECT_EQ(seen.events, events) << gauge.name << " sent" << list(seen.events) << "; the catalogue says"
                                   << list(events);
    EXPECT_EQ(seen.width, gauge.width) << gauge.name;
    EXPECT_EQ(seen.height, gauge.height) << gauge.name;
}

std::string test_name(const testing::TestParamInfo<GaugeInfo>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryGauge, CatalogueCoverage, testing::ValuesIn(panelhost::gauge_catalogue().begin(),
                                                                          panelhost::gauge_catalogue().end()),
                         test_name);

// Both gauge tables, in order, are the catalogue's.
TEST(CatalogueGauges, AreTheModulesGaugeTables) {
    std::vector<std::string> catalogued, tables;
    for (const GaugeInfo& g : panelhost::gauge_catalogue()) catalogued.push_back(std::string(g.module) + "!" + std::string(g.name));
    for (auto [module_name, path] : {std::pair{"Vandor_Gauges", VANDOR_MODULE_PATH},
                                     std::pair{"ORVANTA.Dialcomp2.Setter", SETTER_MODULE_PATH}}) {
        panelhost::LoadedModule module;
        std::string error;
        ASSERT_TRUE(module.open(path, error)) << error;
        panelhost::Host host(module);
        for (const gauge::GaugeHeader* g : host.gauges()) tables.push_back(std::string(module_name) + "!" + g->name);
    }
    EXPECT_EQ(catalogued, tables);
}

} // namespace
