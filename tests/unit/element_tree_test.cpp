// A malformed version-700 element tree: the host evaluates every element
// drawn before the bad one and reports the problem as a gauge fault every
// cycle, naming the gauge, what is wrong and where; a good tree has no fault.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/unit/module_test_support.h"

namespace {

using namespace gauge;

// Records of one test gauge, in writable memory as the host needs them.
struct Tree {
    std::deque<SliderElement> elements;              // stable addresses; a slider is the largest kind used
    std::deque<std::vector<ElementHeader*>> lists;   // child lists
    void* root_list[2] = {nullptr, nullptr};
    GaugeHeader header{};

    ElementHeader* add(ElementKind kind) {
        SliderElement& e = elements.emplace_back();
        e.head.kind = kind;
        e.head.bitmap = -2;
        e.head.gauge = &header;
        if (kind == kSlider) {
            e.x = {.source = {.id = 10}, .scale = 0.5};
            e.y = {.source = {.id = 11}, .scale = -2.0};
        }
        return &e.head;
    }
    // `ended`: the list has its null end.
    void children(ElementHeader* parent, std::vector<ElementHeader*> list, bool ended = true) {
        if (ended) list.push_back(nullptr);
        parent->children = lists.emplace_back(std::move(list)).data();
    }
    GaugeHeader* gauge(ElementHeader* root) {
        root_list[0] = root;
        header.version = kVersion700;
        header.name = "Tree_Test";
        header.size = 10;
        header.elements = root_list;
        return &header;
    }
};

struct Case {
    const char* name;
    void (*build)(Tree& t, ElementHeader*& root);
    std::size_t elements;  // evaluated each cycle
    std::size_t slider;    // the slider's number in draw order; 0 for none
    const char* fault;     // after `the element tree of "Tree_Test" `; null for none
};

const Case kCases[] = {
    {"good_tree",
     [](Tree& t, ElementHeader*& root) {
         root = t.add(kStaticImage);
         ElementHeader* slider = t.add(kSlider);
         t.children(root, {slider, t.add(kStaticImage)});
         t.children(slider, {t.add(kStaticImage)});
     },
     4, 2, nullptr},
    {"unknown_kind_at_the_root", [](Tree& t, ElementHeader*& root) { root = t.add(static_cast<ElementKind>(9)); }, 0, 0,
     "has an element of unknown kind 9 as its root"},
    {"unknown_kind_under_a_slider",
     [](Tree& t, ElementHeader*& root) {
         root = t.add(kStaticImage);
         ElementHeader* slider = t.add(kSlider);
         t.children(root, {slider, t.add(kStaticImage)});
         t.children(slider, {t.add(static_cast<ElementKind>(9))});
     },
     2, 2, "has an element of unknown kind 9 after element 2 (slider)"},
    {"too_deep",
     [](Tree& t, ElementHeader*& root) {
         root = t.add(kStaticImage);
         ElementHeader* parent = root;
         for (int depth = 1; depth <= 65; ++depth) {
             ElementHeader* child = t.add(kStaticImage);
             t.children(parent, {child});
             parent = child;
         }
     },
     65, 0, "is deeper than 64 levels below element 65 (static)"},
    {"child_list_without_an_end",
     [](Tree& t, ElementHeader*& root) {
         root = t.add(kStaticImage);
         std::vector<ElementHeader*> list;
         for (int i = 0; i < 257; ++i) list.push_back(t.add(kStaticImage));
         t.children(root, list, false);
     },
     257, 0, "has a child list without an end within 256 entries: that of element 1 (static)"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ElementTree : public testsupport::LoadedVandorModule, public testing::WithParamInterface<Case> {};

TEST_P(ElementTree, EvaluatesUpToTheBadElementAndReportsItEveryCycle) {
    const Case& c = GetParam();
    Tree tree;
    ElementHeader* root = nullptr;
    c.build(tree, root);
    panelhost::Instance& inst = host().show(tree.gauge(root), nullptr);
    host().take_warnings();
    for (int cycle = 0; cycle < 3; ++cycle) {
        host().variables().set_number(10, 4 + cycle);
        inst.driver->update(host(), inst);
        const std::vector<panelhost::GaugeFault> faults = host().take_faults();
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << faults.front().message;
        } else {
            ASSERT_EQ(faults.size(), 1u) << "cycle " << cycle;
            EXPECT_EQ(faults[0].message, std::string("the element tree of \"Tree_Test\" ") + c.fault);
        }
        ASSERT_EQ(inst.state.size(), c.elements);
        // The elements before the bad one are evaluated in this cycle.
        if (c.slider != 0) {
            EXPECT_EQ(inst.state[c.slider - 1].kind, kSlider);
            EXPECT_EQ(inst.state[c.slider - 1].dx, 0.5 * (4 + cycle)) << "cycle " << cycle;
        }
    }
    host().hide(inst.id);
}

INSTANTIATE_TEST_SUITE_P(Driver700, ElementTree, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
