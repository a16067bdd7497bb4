// The module frame of Vandor_Gauges: linkage, import table, gauge table and
// the shared gauge routines.
#include "host/core/host_rules.h"
#include "tests/unit/module_test_support.h"

namespace {

using testsupport::LoadedVandorModule;

TEST_F(LoadedVandorModule, LinkageAndImportRecords) {
    const gauge::LinkageHead& l = *module_.linkage();
    EXPECT_EQ(l.module_id, 0x13);
    EXPECT_NE(l.init, nullptr);
    EXPECT_EQ(l.init, l.deinit);  // one routine serves both
    EXPECT_EQ(l.flags, 0u);
    EXPECT_EQ(l.priority, 0u);
    EXPECT_EQ(l.version, 0u);
    const gauge::ImportTable& t = *module_.imports();
    EXPECT_EQ(t.panel_services.id, 0x0F);
    EXPECT_NE(t.panel_services.pointer, nullptr);  // written by the host
    EXPECT_EQ(t.end.id, 0);
    EXPECT_EQ(t.end.pointer, nullptr);
    // Init and deinit do nothing, however often they run.
    for (int i = 0; i < 3; ++i) {
        l.init();
        l.deinit();
    }
    EXPECT_EQ(host().service_calls().size(), 0u);
}

TEST_F(LoadedVandorModule, GaugeNamesMatchExactly) {
    EXPECT_NE(host().find_gauge("Airspeed"), nullptr);
    for (const char* wrong : {"airspeed", "Airspeed ", "Air", ""})
        EXPECT_EQ(host().find_gauge(wrong), nullptr) << wrong;
}

TEST_F(LoadedVandorModule, EveryHeaderIsVersion700WithTheSharedRoutines) {
    const std::vector<gauge::GaugeHeader*> gauges = host().gauges();
    ASSERT_FALSE(gauges.empty());
    for (const gauge::GaugeHeader* g : gauges) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(g->version, 700);
        EXPECT_EQ(g->query, gauges[0]->query);
        EXPECT_EQ(g->install, gauges[0]->install);
        EXPECT_EQ(g->kill, gauges[0]->kill);
        ASSERT_NE(g->elements, nullptr);
        ASSERT_NE(g->elements[0], nullptr);
        const auto* root = static_cast<const gauge::ElementHeader*>(g->elements[0]);
        EXPECT_EQ(root->kind, gauge::kStaticImage);
        EXPECT_EQ(root->position.x, 0);
        EXPECT_EQ(root->position.y, 0);
        EXPECT_EQ(g->elements[1], nullptr);  // exactly one root
        EXPECT_NE(g->mouse, nullptr);
    }
}

// Each shared routine, reached through any header, hands the root element of
// the table's first gauge to its service, with the word, and returns 0 (what
// the bench's service returns).
TEST_F(LoadedVandorModule, SharedRoutinesActOnTheFirstGaugesRoot) {
    const std::vector<gauge::GaugeHeader*> gauges = host().gauges();
    void* first_root = gauges[0]->elements[0];
    for (gauge::GaugeHeader* g : gauges) {
        SCOPED_TRACE(g->name);
        host().service_calls().clear();
        EXPECT_EQ(g->query(), 0u);
        EXPECT_EQ(g->install(0x1234), 0u);
        EXPECT_EQ(g->initialize(), 0u);
        EXPECT_EQ(g->update(), 0u);
        EXPECT_EQ(g->generate(0x99), 0u);
        EXPECT_EQ(g->draw(), 0u);
        EXPECT_EQ(g->kill(), 0u);
        const auto& calls = host().service_calls();
        ASSERT_EQ(calls.size(), 7u);
        const int slots[] = {24, 25, 26, 27, 28, 29, 31};
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].slot, slots[i]);
            EXPECT_EQ(calls[i].first, first_root);
        }
        EXPECT_EQ(calls[1].second, 0x1234u);
        EXPECT_EQ(calls[4].second, 0x99u);
    }
}

} // namespace

// The words the simulator writes into the records, written by the bench for
// every gauge: at install each table row's angle and each mouse row's word
// 40; as it draws each element's previous position and previous element; as
// it fills a variable record its previous value.
TEST_F(LoadedVandorModule, TheHostWritesItsWordsIntoEveryGauge) {
    host().variables().set_number(614, 100.0);  // radio altitude, metres
    for (gauge::GaugeHeader* g : host().gauges()) {
        SCOPED_TRACE(g->name);
        panelhost::Instance& instance = host().show(g, nullptr);
        for (int i = 0;; ++i) {
            ASSERT_EQ(g->mouse[i].host40, static_cast<gauge::HostWord>(i + 1)) << "mouse row " << i + 1;
            if (g->mouse[i].kind == gauge::kMouseEnd) break;
        }
        host().update_all();
        host().update_all();
        // Draw order: each element's previous element is the one before it.
        std::vector<gauge::ElementHeader*> order;
        std::vector<gauge::ElementHeader*> pending{static_cast<gauge::ElementHeader*>(g->elements[0])};
        while (!pending.empty()) {
            gauge::ElementHeader* e = pending.back();
            pending.pop_back();
            order.push_back(e);
            std::vector<gauge::ElementHeader*> kids;
            for (int c = 0; e->children && e->children[c]; ++c) kids.push_back(e->children[c]);
            pending.insert(pending.end(), kids.rbegin(), kids.rend());
        }
        ASSERT_EQ(order.size(), instance.state.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            gauge::ElementHeader* e = order[i];
            EXPECT_EQ(e->host_previous, i == 0 ? 0 : reinterpret_cast<gauge::HostWord>(order[i - 1])) << i + 1;
            EXPECT_EQ(e->host_previous_position.x, e->position.x);
            EXPECT_EQ(e->host_previous_position.y, e->position.y);
            if (e->kind != gauge::kNeedle) continue;
            auto* needle = reinterpret_cast<gauge::NeedleElement*>(e);
            for (int r = 0; needle->table && r < needle->table_rows; ++r)
                EXPECT_EQ(needle->table[r].angle, panelhost::direction_degrees(e->position, needle->table[r].point))
                    << "element " << i + 1 << " table row " << r + 1;
            if (needle->source.id == 614) EXPECT_EQ(needle->source.host_previous, 100.0);
        }
        host().hide(instance.id);
    }
}
