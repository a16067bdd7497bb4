// ORVANTA.Dialcomp2.Setter as built (the native module, loaded through the
// bench's loader), and the bench's version-610 driver against gauges that
// break the host contract.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "module/gauge_records.h"
#include "tests/unit/module_test_support.h"

namespace {

using namespace gauge;

// These tests check the built gauge from three sides: its static records word by word, its needle
// callbacks and service routines one at a time, and the bench driver showing, updating and hiding
// it. The fixture finds the header by name, and the tests reach the elements from there. The last
// group leaves the real gauge aside and gives the driver a small hand-made one with one routine
// swapped per case. That gauge lives in namespace-scope objects, which a test must fill before it
// shows the gauge.
constexpr const char* kName = "ORVANTA.Dialcomp2.Setter";

// Finds the records afresh through the header at each call and keeps no copies, so a test sees
// what the host or the gauge has written in the meantime.
class Setter : public testsupport::LoadedVandorModule {
protected:
    GaugeHeader& gauge() { return header(kName); }
    // The element list holds untyped pointers, so the cast relies on the first entry being a
    // static image; the word-by-word test checks that kind.
    StaticElement& face() { return *static_cast<StaticElement*>(gauge().elements[0]); }

    // The element tree in draw order: an element before its children.
    std::vector<ElementHeader*> draw_order() {
        // A pre-order walk, so positions in the result are fixed by the tree: face 0, card 1, the
        // second face 2, index mark 3, crank 4. Tests index by these numbers.
        std::vector<ElementHeader*> out;
        // The lambda calls itself through the captured variable, which is why it is a
        // std::function and not auto. A child list may be a null pointer or end at a null entry,
        // and both stop the loop.
        std::function<void(ElementHeader*)> visit = [&](ElementHeader* e) {
            out.push_back(e);
            for (int i = 0; e->children != nullptr && e->children[i] != nullptr; ++i) visit(e->children[i]);
        };
        visit(&face().head);
        return out;
    }
    // The cast takes the element header to sit at the start of the needle record and does not
    // check the kind, so just 1 (card) and 4 (crank) are valid here. An index past the tree throws
    // from at().
    NeedleElement& needle(int draw_index) { return *reinterpret_cast<NeedleElement*>(draw_order().at(draw_index)); }
};

// --- Records ---------------------------------------------------------------------

TEST_F(Setter, LinkageImportTableAndGaugeTable) {
    const LinkageHead& l = *module_.linkage();
    EXPECT_EQ(l.module_id, 0x13);
    EXPECT_NE(l.init, nullptr);
    EXPECT_NE(l.deinit, nullptr);
    EXPECT_EQ(l.flags, 0u);
    EXPECT_EQ(l.priority, 0u);
    EXPECT_EQ(l.version, 0u);
    // Fatal, because the following check is meaningful only when a first header exists.
    ASSERT_NE(module_.gauge_table()[0], nullptr);
    EXPECT_EQ(module_.gauge_table()[1], nullptr);  // one header inline, then the end
    const ImportTable& t = *module_.imports();
    EXPECT_EQ(t.panel_services.id, 0x0F);
    EXPECT_EQ(t.end.id, 0);
    EXPECT_EQ(t.end.pointer, nullptr);
    // Both routines are called directly so that the empty call log below covers them together.
    l.init();
    l.deinit();
    EXPECT_TRUE(host().service_calls().empty());  // no work in either
}

TEST_F(Setter, HeaderIsVersion610WithItsOwnRoutinesAndNoMouseList) {
    const GaugeHeader& h = gauge();
    EXPECT_EQ(h.version, 610);
    EXPECT_STREQ(h.name, kName);
    ASSERT_NE(h.elements, nullptr);
    EXPECT_EQ(h.elements[1], nullptr);  // the face alone
    // The routines have different signatures; casting each to a plain pointer lets one loop check
    // them all for null.
    for (const void* routine : {(const void*)h.query, (const void*)h.install, (const void*)h.initialize,
                                (const void*)h.update, (const void*)h.generate, (const void*)h.draw,
                                (const void*)h.kill})
        EXPECT_NE(routine, nullptr);
    EXPECT_EQ(h.zero40, 0);
    EXPECT_EQ(h.size, 59);
    EXPECT_EQ(h.mouse, nullptr);
    EXPECT_EQ(h.callback, nullptr);
    EXPECT_EQ(h.parameters, nullptr);
    EXPECT_EQ(h.host_user, 0u);
    for (HostWord w : h.host96) EXPECT_EQ(w, 0u);
}

// One row of expected values per element, matched by position in draw order. The tip is compared
// for needles alone; static images carry zeros there.
struct ElementCase {
    const char* name;
    ElementKind kind;
    std::int32_t bitmap;
    PixelPoint position;
    PixelPoint pivot;
    PixelPoint tip;        // needles
    std::uint32_t image_flags;
    std::uint32_t special_flags;
    // Direct children only, so the face counts 1 although the whole tree hangs below it.
    int children;
    double (*expected_callback)(double);  // needles: what the callback makes of a value
};

// Row order is the draw order, and the children column describes the nesting: the face holds the
// card, the card holds the second face, and that one holds the index mark and the crank. Adding or
// moving an element shifts the indices used elsewhere, such as needle(4).
const ElementCase kElements[] = {
    {"face", kStaticImage, 4000, {0, 0}, {0, 0}, {0, 0}, 0x3, 0, 1, nullptr},
    {"card", kNeedle, 5000, {131, 136}, {110, 110}, {110, 1}, 0x5, 2, 1, [](double v) { return -v; }},
    {"face_again", kStaticImage, 4000, {0, 0}, {0, 0}, {0, 0}, 0x3, 0, 2, nullptr},
    {"index_mark", kStaticImage, 7000, {123, 5}, {0, 0}, {0, 0}, 0x7, 0, 0, nullptr},
    {"crank", kNeedle, 6000, {131, 136}, {21, 23}, {124, 79}, 0x1, 2, 0, [](double v) { return v * -36.0; }},
};

// A null list pointer and a list whose first entry is null both give 0, so a caller that cares
// about the difference must look at the pointer itself.
int count_children(const ElementHeader& e) {
    int n = 0;
    while (e.children != nullptr && e.children[n] != nullptr) ++n;
    return n;
}

// Every word of every element as the module is loaded (host words still 0).
TEST_F(Setter, ElementsInDrawOrderWordByWord) {
    const std::vector<ElementHeader*> order = draw_order();
    // Fatal, since the loop uses the same index into kElements and a longer tree would read past
    // its end.
    ASSERT_EQ(order.size(), std::size(kElements));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ElementCase& c = kElements[i];
        const ElementHeader& e = *order[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.bitmap, c.bitmap);
        EXPECT_EQ(e.position.x, c.position.x);
        EXPECT_EQ(e.position.y, c.position.y);
        EXPECT_EQ(e.host_previous_position.x, 0);
        EXPECT_EQ(e.host_previous_position.y, 0);
        EXPECT_EQ(e.pivot.x, c.pivot.x);
        EXPECT_EQ(e.pivot.y, c.pivot.y);
        // Elements at any depth point back to the one header, not to their parent.
        EXPECT_EQ(e.gauge, &gauge());
        EXPECT_EQ(e.host_previous, 0u);
        EXPECT_EQ(count_children(e), c.children);
        // The count alone cannot tell a missing list from an empty one; a leaf must have no list
        // at all.
        if (c.children == 0) {
            EXPECT_EQ(e.children, nullptr);
        }
        EXPECT_EQ(e.image_flags, c.image_flags);
        EXPECT_EQ(e.special_flags, c.special_flags);
        EXPECT_EQ(e.zero56, 0);
        if (c.kind == kStaticImage) {
            // The kind decides which record follows the common header, so the cast is made only
            // after it is tested. The continue below keeps the needle checks off the smaller set
            // of static fields.
            const auto& s = reinterpret_cast<const StaticElement&>(e);
            EXPECT_EQ(e.failures, nullptr);
            EXPECT_EQ(s.host_list, nullptr);
            for (HostWord w : s.host64) EXPECT_EQ(w, 0u);
            continue;
        }
        const auto& n = reinterpret_cast<const NeedleElement&>(e);
        // Fatal, because the next lines read the first row of the list.
        ASSERT_NE(e.failures, nullptr);
        EXPECT_EQ(e.failures[0].key, 0);  // the list is empty: its first row ends it
        EXPECT_EQ(e.failures[0].action, 0);
        EXPECT_EQ(n.source.id, 107);
        EXPECT_EQ(n.source.value.number, 0.0);
        EXPECT_NE(n.variable_callback, nullptr);
        EXPECT_EQ(n.callback, nullptr);  // the version-700 word stays 0
        for (std::int32_t w : n.zero92) EXPECT_EQ(w, 0);
        EXPECT_EQ(n.tip.x, c.tip.x);
        EXPECT_EQ(n.tip.y, c.tip.y);
        EXPECT_EQ(n.table, nullptr);
        EXPECT_EQ(n.table_rows, 0);
        for (HostWord w : n.host124) EXPECT_EQ(w, 0u);
    }
    // The two needles share their failure list, the two faces their bitmap.
    EXPECT_EQ(order[1]->failures, order[4]->failures);
}

// --- Needle callbacks --------------------------------------------------------------

struct CallbackCase {
    const char* name;
    // The number placed in the source record; the next two fields are the exact results expected
    // from the card's and the crank's callback.
    double value;
    double card;
    double crank;
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

// The card gives the value negated and the crank gives it times -36, neither reduced to one turn:
// 370 gives -370 and 370 * -36 = -13320. The fractions are exact in binary, so the test can
// compare without a tolerance.
const CallbackCase kCallbackCases[] = {
    {"zero_north_under_the_index", 0, 0, 0},
    {"east_nine_crank_turns", 90, -90, -3240},
    {"five_half_a_crank_turn", 5, -5, -180},
    {"minus_ten_one_turn_back", -10, 10, 360},
    {"past_a_full_circle_not_wrapped", 370, -370, -13320},
    {"full_circle_not_reduced", 360, -360, -12960},
    {"fraction", 0.25, -0.25, -9},
    {"far_negative", -725.5, 725.5, 26118},
};

class SetterCallback : public Setter, public testing::WithParamInterface<CallbackCase> {};

// The host hands the callback the source record; the callback reads its
// double and writes nothing, host words included.
TEST_P(SetterCallback, CardAndCrankFromTheSourceRecord) {
    const CallbackCase& c = GetParam();
    // Pairs each needle with its own expected result so one loop body serves both; the needle is
    // held by reference and stays the module's record.
    const struct {
        NeedleElement& needle;
        double expected;
    } needles[] = {{needle(1), c.card}, {needle(4), c.crank}};
    for (const auto& [n, expected] : needles) {
        // A new record for each needle, with distinct nonzero host words, so that a callback
        // clearing or overwriting one of them would show.
        VarRecord record = {.id = 107, .host4 = -1, .host8 = -2, .value = {c.value}, .host_previous = -3};
        VarRecord before;
        // Copied as bytes, not by assignment, so that any padding matches too and the memcmp below
        // reports real writes alone.
        std::memcpy(&before, &record, sizeof record);
        EXPECT_EQ(n.variable_callback(&record), expected) << n.head.bitmap;
        EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0) << n.head.bitmap;
    }
}

// The case name becomes the test's suffix, so names must be unique and use just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, SetterCallback, testing::ValuesIn(kCallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Routines ----------------------------------------------------------------------

// Serves the list services like a host: stores an address of its own in word
// 15 at element_list_install, answers each slot with a number of its own.
class RecordingServices final : public panelhost::ListServices {
public:
    // A different result per slot shows which service a routine's return value came from: slot 31
    // answers 0x611F and slot 34 answers 0x6122.
    static HostWord answer(int slot) { return 0x6100 + static_cast<HostWord>(slot); }
    HostWord element_list(int slot, void* root, HostWord) override {
        // The gauge derives its mouse list address from this word, so the install service has to
        // fill it before the next service is called. The other slots leave the record alone.
        if (slot == kSlotElementListInstall) static_cast<StaticElement*>(root)->host_list = block;
        return answer(slot);
    }
    HostWord mouse_list(int slot, const void*, GaugeHeader*, void*) override { return answer(slot); }
    // Serves for its address; the expected pointer, four bytes on, still lies inside it.
    unsigned char block[16] = {};
};

struct RoutineCase {
    const char* name;
    // A lambda without captures converts to this pointer type, which hides that install and
    // generate take a word and the other routines take nothing.
    HostWord (*call)(GaugeHeader&);
    std::vector<int> slots;  // the services called, in order
};

void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

// Order matters in the slot lists: install sets up the element list (25) before the mouse list
// (32, 33), and kill lets the mouse list go (34) before the element list (31). The words 0x1234
// and 0x99 are arbitrary marks that the test looks for again in the call log.
const RoutineCase kRoutineCases[] = {
    {"query", [](GaugeHeader& h) { return h.query(); }, {24}},
    {"install", [](GaugeHeader& h) { return h.install(0x1234); }, {25, 32, 33}},
    {"initialize", [](GaugeHeader& h) { return h.initialize(); }, {26}},
    {"update", [](GaugeHeader& h) { return h.update(); }, {27}},
    {"generate", [](GaugeHeader& h) { return h.generate(0x99); }, {28}},
    {"draw", [](GaugeHeader& h) { return h.draw(); }, {29}},
    {"kill", [](GaugeHeader& h) { return h.kill(); }, {34, 31}},
};

class SetterRoutine : public Setter, public testing::WithParamInterface<RoutineCase> {};

// Each routine calls its services in order on the face, the mouse list and
// the header, passes its word on, and returns what its last service returned.
TEST_P(SetterRoutine, CallsItsServicesAndReturnsTheLastResult) {
    const RoutineCase& c = GetParam();
    RecordingServices services;
    host().set_list_services(&services);
    const HostWord result = c.call(gauge());
    // Detached before the first check, so that no early return from a fatal assertion leaves the
    // host holding a pointer to this local object.
    host().set_list_services(nullptr);
    EXPECT_EQ(result, RecordingServices::answer(c.slots.back()));

    const std::vector<panelhost::ServiceCall>& calls = host().service_calls();
    // Fatal, because the loop indexes the expected slots by call number.
    ASSERT_EQ(calls.size(), c.slots.size());
    // The header's own mouse word is null, so the list's address is unknown beforehand. The first
    // mouse call supplies it and later calls must repeat it.
    const void* mouse_list = nullptr;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const panelhost::ServiceCall& call = calls[i];
        SCOPED_TRACE(call.slot);
        EXPECT_EQ(call.slot, c.slots[i]);
        // Slots below this one act on the element list and carry the face and a word; the rest
        // carry the mouse list, the header and an address.
        if (call.slot < kSlotMouseListInstall) {
            EXPECT_EQ(call.first, &face());
            // Install and generate hand on the word they were given; the other element services
            // get 0.
            const HostWord word = call.slot == 25 ? 0x1234 : call.slot == 28 ? 0x99 : 0;
            EXPECT_EQ(call.second, word);
        } else {
            if (mouse_list == nullptr) mouse_list = call.first;
            EXPECT_EQ(call.first, mouse_list);  // one list throughout
            EXPECT_EQ(call.second, reinterpret_cast<HostWord>(&gauge()));
            // The address goes with the mouse list's install alone; registering and unregistering
            // pass 0.
            const HostWord address = call.slot == 32 ? reinterpret_cast<HostWord>(services.block) + 4 : 0;
            EXPECT_EQ(call.third, address);  // word 15's pointer, four bytes on
        }
    }
    // After install this word points into the local services object, which ends with the test, so
    // it is cleared here.
    face().host_list = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Routines, SetterRoutine, testing::ValuesIn(kRoutineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The list that install hands over, row by row.
TEST_F(Setter, MouseListRows) {
    RecordingServices services;
    host().set_list_services(&services);
    gauge().install(0);
    gauge().kill();
    host().set_list_services(nullptr);
    // Install logs the element list first, so call 1 is the mouse list's install and its first
    // argument is the list. The pointer is used after the services are detached because the rows
    // belong to the module.
    const auto* rows = static_cast<const MouseRect*>(host().service_calls().at(1).first);
    // Two parents are nested, the inner one holding two children, so two end-parent rows precede
    // the final end. Child boxes are relative to their parent: the child at x 140 inside the
    // parent at x 10 starts at 150 on the gauge.
    const MouseRect expected[] = {
        {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xA037, .flags = 0, .event = 0, .function = nullptr},
        {.kind = kMouseParent, .box = {10, 100, 250, 80}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
        {.kind = kMouseChild, .box = {140, 0, 100, 80}, .cursor = 2, .help_id = 0, .flags = 0x20200000, .event = 0x10158, .function = nullptr},
        {.kind = kMouseChild, .box = {0, 0, 100, 80}, .cursor = 1, .help_id = 0, .flags = 0x20200000, .event = 0x10157, .function = nullptr},
        kMouseRowEndParent,
        kMouseRowEndParent,
        kMouseRowEnd,
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const MouseRect& r = rows[i];
        const MouseRect& e = expected[i];
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.box.x, e.box.x);
        EXPECT_EQ(r.box.y, e.box.y);
        EXPECT_EQ(r.box.w, e.box.w);
        EXPECT_EQ(r.box.h, e.box.h);
        EXPECT_EQ(r.cursor, e.cursor);
        EXPECT_EQ(r.help_id, e.help_id);
        EXPECT_EQ(r.flags, e.flags);
        EXPECT_EQ(r.event, e.event);
        EXPECT_EQ(r.function, nullptr);
    }
}

// --- The bench's driver with the real gauge -------------------------------------------

TEST_F(Setter, ShowRegistersHideUnregistersShowAgainRegistersOnce) {
    // Asks the host again at each use, since show and hide change the list between checks.
    auto registered = [&] { return host().registered_mouse().size(); };
    panelhost::Instance& first = host().show(&gauge(), nullptr);
    EXPECT_EQ(registered(), 1u);
    EXPECT_EQ(host().registered_mouse()[0].second, &gauge());
    EXPECT_NE(face().host_list, nullptr);
    // Both instances use one header and one face, yet each registers the mouse list, so the count
    // goes to 2 and each hide takes one away.
    panelhost::Instance& second = host().show(&gauge(), nullptr);  // shares the records
    EXPECT_EQ(registered(), 2u);
    host().hide(first.id);
    EXPECT_EQ(registered(), 1u);
    // The inner parent starts at (10, 100), so (20, 120) is (10, 20) within it. That lies in the
    // 100 by 80 child at its origin, which is row 3 counting from 0.
    EXPECT_EQ(host().click(second, {20, 120}, kMouseLeftSingle).row, 3);
    host().hide(second.id);
    EXPECT_EQ(registered(), 0u);
    EXPECT_EQ(face().host_list, nullptr);
    panelhost::Instance& again = host().show(&gauge(), nullptr);
    EXPECT_EQ(registered(), 1u);
    // Variable 107 is the source of both needles. With 5 the card gives -5, shown as a rotation of
    // 355, and the crank gives 5 * -36 = -180, shown as 180; value keeps the unreduced number.
    host().variables().set_number(107, 5);
    host().update_all();
    // One state per element in draw order, so 1 is the card and 4 the crank. Fatal because both
    // are indexed below.
    ASSERT_EQ(again.state.size(), 5u);
    EXPECT_EQ(again.state[1].value, -5);
    EXPECT_EQ(again.state[1].rotation, 355);
    EXPECT_EQ(again.state[4].value, -180);
    EXPECT_EQ(again.state[4].rotation, 180);
    host().hide(again.id);
    EXPECT_TRUE(host().take_faults().empty());
    const std::vector<panelhost::KeyEvent> events = host().take_events();
    ASSERT_EQ(events.size(), 1u);
    // The single click's event: 65879 is 0x10157, the event in mouse row 3.
    EXPECT_EQ(events[0].event, 65879u);
}

// --- The bench's driver against gauges that break the contract --------------------------

StaticElement broken_face = {
    .head = {.kind = kStaticImage, .bitmap = 1, .position = {0, 0}, .pivot = {0, 0},
             .gauge = nullptr, .children = nullptr, .failures = nullptr, .image_flags = 0,
             .special_flags = 0},
    .host_list = nullptr,
};
// Equal in content to broken_face but at another address, so the driver can tell them apart only
// by identity.
StaticElement other_element = broken_face;
void* broken_elements[] = {&broken_face, nullptr};
MouseRect broken_mouse[] = {
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent,
    kMouseRowEnd,
};
// At namespace scope because the gauge's routines are plain functions that carry no state and must
// reach the header by name. The test refills it for each case.
GaugeHeader broken_header;
const ImportTable* broken_imports = nullptr;

// Valid only once broken_imports is set, as it dereferences that pointer at each call.
PanelServices services() { return PanelServices(*broken_imports); }
// Reads the face's word at the moment of the call, so it gives the stored address only after
// element_list_install has run. An offset of 4 is what the driver expects; 0 gives the stored
// pointer itself.
void* stored_plus(std::uintptr_t bytes) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(broken_face.host_list) + bytes);
}

// A sound gauge; each case replaces one routine.
HostWord GAUGE_CALL good_query() { return services().element_list_query(&broken_face); }
// The order is part of the contract: the first call fills the word that stored_plus reads, and the
// result of the last one must be returned.
HostWord GAUGE_CALL good_install(HostWord word) {
    services().element_list_install(&broken_face, word);
    services().mouse_list_install(broken_mouse, &broken_header, stored_plus(4));
    return services().mouse_list_register(broken_mouse, &broken_header);
}
HostWord GAUGE_CALL good_initialize() { return services().element_list_initialize(&broken_face); }
HostWord GAUGE_CALL good_update() { return services().element_list_update(&broken_face); }
HostWord GAUGE_CALL good_generate(HostWord word) { return services().element_list_generate(&broken_face, word); }
HostWord GAUGE_CALL good_draw() { return services().element_list_plot(&broken_face); }
// The mouse list is unregistered before the element list is killed, and the latter's result is
// returned.
HostWord GAUGE_CALL good_kill() {
    services().mouse_list_unregister(broken_mouse, &broken_header);
    return services().element_list_kill(&broken_face);
}

struct BrokenCase {
    const char* name;
    // In this and the next two fields, null means that the sound routine is used.
    WordRoutine install;
    QueryRoutine update;
    QueryRoutine kill;
    const char* fault;  // a part of the one fault reported
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Each case breaks one rule and keeps the others, because the test accepts exactly one fault. For
// instance, the case that returns 7 still makes all the right service calls through good_install.
const BrokenCase kBrokenCases[] = {
    {"mouse_list_at_word_15s_pointer_itself",
     [](HostWord word) -> HostWord {
         services().element_list_install(&broken_face, word);
         services().mouse_list_install(broken_mouse, &broken_header, stored_plus(0));
         return services().mouse_list_register(broken_mouse, &broken_header);
     },
     nullptr, nullptr, "not the pointer in word 15 of the face advanced by four bytes"},
    {"mouse_list_before_the_element_list",
     [](HostWord word) -> HostWord {
         // The face's word is not filled yet at this point, so null is passed and the order is
         // what the driver objects to.
         services().mouse_list_install(broken_mouse, &broken_header, nullptr);
         services().element_list_install(&broken_face, word);
         return services().mouse_list_register(broken_mouse, &broken_header);
     },
     nullptr, nullptr, "came before element_list_install"},
    {"install_word_changed",
     [](HostWord word) -> HostWord {
         services().element_list_install(&broken_face, word + 1);
         services().mouse_list_install(broken_mouse, &broken_header, stored_plus(4));
         return services().mouse_list_register(broken_mouse, &broken_header);
     },
     nullptr, nullptr, "not the install routine's word"},
    {"install_returns_its_own_number",
     [](HostWord word) -> HostWord {
         good_install(word);
         return 7;
     },
     nullptr, nullptr, "the install routine returned 7"},
    {"update_on_another_element",
     nullptr, []() -> HostWord { return services().element_list_update(&other_element); }, nullptr,
     "not the first entry of the gauge's element list"},
    {"kill_keeps_the_mouse_list_registered",
     nullptr, nullptr, []() -> HostWord { return services().element_list_kill(&broken_face); },
     "left its mouse rectangle list registered"},
};

class SetterDriverFault : public Setter, public testing::WithParamInterface<BrokenCase> {};

TEST_P(SetterDriverFault, IsReportedAndLeavesNoRectanglesBehind) {
    const BrokenCase& c = GetParam();
    broken_imports = module_.imports();
    // Assigned whole for each case, so no routine from an earlier case remains; members not named
    // here become zero.
    broken_header = {
        .version = kVersion610, .name = c.name, .elements = broken_elements, .query = good_query,
        .install = c.install ? c.install : good_install, .initialize = good_initialize,
        .update = c.update ? c.update : good_update, .generate = good_generate, .draw = good_draw,
        .kill = c.kill ? c.kill : good_kill, .size = 10, .mouse = nullptr, .callback = nullptr,
        .parameters = nullptr,
    };
    // Show, update and hide are all needed: a broken install shows up in the first, a broken
    // update in the second and a broken kill in the third.
    panelhost::Instance& instance = host().show(&broken_header, nullptr);
    host().update_all();
    host().hide(instance.id);
    const std::vector<panelhost::GaugeFault> faults = host().take_faults();
    // Exactly one, so a fault must neither be repeated nor bring others with it; fatal because the
    // first is read next.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].message.find(c.fault), std::string::npos) << faults[0].message;
    // Holds even where kill never unregisters the list, so the driver itself has to drop what a
    // gauge leaves behind.
    EXPECT_TRUE(host().registered_mouse().empty());
    // The face is shared by all cases; clearing the word lets the next one start without a stored
    // pointer.
    broken_face.host_list = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Contract, SetterDriverFault, testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
