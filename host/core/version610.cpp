// Version-610 gauges (the Flight Simulator 98 form): the gauge's own seven
// routines run it, and they call back into the element-list and mouse-list
// services (slots 24 to 34), which this driver serves while a routine runs.
//
// Phases, per instance:
//   show    query(); install(the module's handle); initialize()
//   update  update(); generate(the instance id); draw()
//   hide    kill()
// Services, against the root that the header's element list names:
//   element_list_install   checks the element tree and the word, notes the
//                          bitmaps the tree names, and stores the address of
//                          the instance's installation record in word 15 of
//                          the root (a static image)
//   element_list_update    walks the tree in draw order: fills each needle's
//                          source variable record from the variable store,
//                          calls its callback with the record, and computes
//                          every element's drawing state by the host rules
//   element_list_plot      makes that state the instance's state
//   element_list_kill      clears word 15 of the root again
//   mouse_list_install     the address must be the one stored in word 15,
//                          advanced by four bytes (the record's mouse word)
//   mouse_list_register    the installed list joins Host::registered_mouse(),
//                          where clicks find it; unregister takes it out
//   query, initialize, generate: accepted; no drawing work in this bench
// Every service returns a fresh nonzero number, and each routine must return
// what its last service returned. Anything else the gauge does against this
// contract is a gauge fault (Host::report_fault), as is a kill that leaves the
// mouse list registered (the list is then taken out, so no stale rectangles
// stay behind).
//
// The services are reached from module code: nothing thrown may leave them.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/core/host.h"
#include "host/core/host_rules.h"
#include "host/core/host_words.h"

namespace panelhost {
namespace {

using namespace gauge;

// What word 15 of the root points at: the host's record of one installation.
struct InstallRecord {
    std::uint32_t elements;  // the element list's word
    std::uint32_t mouse;     // the mouse list's word: word 15 + 4 bytes
};
static_assert(offsetof(InstallRecord, mouse) == 4, "the mouse word is four bytes past word 15's target");

constexpr int kMaxDepth = 64;
constexpr int kMaxChildren = 256;

const char* service_name(int slot) {
    switch (slot) {
    case kSlotElementListQuery: return "element_list_query";
    case kSlotElementListInstall: return "element_list_install";
    case kSlotElementListInitialize: return "element_list_initialize";
    case kSlotElementListUpdate: return "element_list_update";
    case kSlotElementListGenerate: return "element_list_generate";
    case kSlotElementListPlot: return "element_list_plot";
    case kSlotElementListKill: return "element_list_kill";
    case kSlotMouseListInstall: return "mouse_list_install";
    case kSlotMouseListRegister: return "mouse_list_register";
    case kSlotMouseListUnregister: return "mouse_list_unregister";
    }
    return "?";
}

std::string pointer_text(const void* p) {
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

class Version610Driver final : public GaugeDriver, public ListServices {
public:
    void show(Host& host, Instance& instance) override {
        host_ = &host;
        instance_ = &instance;
        GaugeHeader& h = *instance.header;
        install_word_ = host.module().handle();
        run("query", kSlotElementListQuery, [&] { return h.query(); });
        run("install", kSlotMouseListRegister, [&] { return h.install(install_word_); });
        run("initialize", kSlotElementListInitialize, [&] { return h.initialize(); });
    }

    void update(Host&, Instance& instance) override {
        GaugeHeader& h = *instance.header;
        generate_word_ = static_cast<HostWord>(instance.id);
        run("update", kSlotElementListUpdate, [&] { return h.update(); });
        run("generate", kSlotElementListGenerate, [&] { return h.generate(generate_word_); });
        run("draw", kSlotElementListPlot, [&] { return h.draw(); });
    }

    void hide(Host&, Instance& instance) override {
        run("kill", kSlotElementListKill, [&] { return instance.header->kill(); });
        if (registered_ != nullptr) {
            fault("the kill routine left its mouse rectangle list registered");
            unregister(registered_);
        }
    }

    const MouseRect* mouse(const Instance& instance) const override {
        for (const auto& [list, header] : host_->registered_mouse())
            if (header == instance.header) return list;
        return nullptr;
    }

    HostWord element_list(int slot, void* root, HostWord word) override {
        try {
            note_call(slot);
            auto* face = static_cast<ElementHeader*>(root);
            if (face != this->root()) {
                fault(std::string(service_name(slot)) + " was given " + pointer_text(root) +
                      ", not the first entry of the gauge's element list");
                return last_result_;
            }
            switch (slot) {
            case kSlotElementListInstall:
                if (word != install_word_)
                    fault("element_list_install was given the word " + std::to_string(word) +
                          ", not the install routine's word " + std::to_string(install_word_));
                if (face->kind != kStaticImage) {
                    fault("the root element is no static image, so word 15 is not the host's");
                    break;
                }
                instance_->bitmaps.clear();
                if (!walk(face, 0, Walk::install)) break;
                if (const std::string problem = install_host_words(instance_->header, face, nullptr);
                    !problem.empty()) {
                    fault(problem);
                    break;
                }
                reinterpret_cast<StaticElement*>(face)->host_list = &install_record_;
                stored_ = &install_record_;
                break;
            case kSlotElementListUpdate:
                pending_.clear();
                previous_ = nullptr;
                if (!walk(face, 0, Walk::update)) pending_.clear();
                break;
            case kSlotElementListGenerate:
                if (word != generate_word_)
                    fault("element_list_generate was given the word " + std::to_string(word) +
                          ", not the generate routine's word " + std::to_string(generate_word_));
                break;
            case kSlotElementListPlot:
                instance_->state = pending_;
                break;
            case kSlotElementListKill:
                if (face->kind == kStaticImage) {
                    auto* image = reinterpret_cast<StaticElement*>(face);
                    if (image->host_list == &install_record_) image->host_list = nullptr;
                }
                stored_ = nullptr;
                break;
            default: break;  // query, initialize
            }
        } catch (const std::exception& e) {
            fault(std::string("the host failed in ") + service_name(slot) + ": " + e.what());
        }
        return last_result_;
    }

    HostWord mouse_list(int slot, const void* list, GaugeHeader* gauge, void* address) override {
        try {
            note_call(slot);
            const auto* rows = static_cast<const MouseRect*>(list);
            if (gauge != instance_->header) {
                fault(std::string(service_name(slot)) + " was given another gauge header than the gauge's own");
                return last_result_;
            }
            switch (slot) {
            case kSlotMouseListInstall: {
                void* const expected = reinterpret_cast<char*>(&install_record_) + offsetof(InstallRecord, mouse);
                if (stored_ == nullptr)
                    fault("mouse_list_install came before element_list_install stored its pointer in word 15");
                else if (address != expected)
                    fault("mouse_list_install was given " + pointer_text(address) +
                          ", not the pointer in word 15 of the face advanced by four bytes (" +
                          pointer_text(expected) + ")");
                if (const std::string problem = install_host_words(nullptr, nullptr, const_cast<MouseRect*>(rows));
                    rows != nullptr && !problem.empty()) {
                    fault(problem);
                    break;
                }
                installed_ = rows;
                break;
            }
            case kSlotMouseListRegister:
                if (rows == nullptr || rows != installed_) {
                    fault("mouse_list_register was given a list that mouse_list_install did not install");
                    break;
                }
                if (registered_ != nullptr) {
                    fault("mouse_list_register was called twice without mouse_list_unregister");
                    break;
                }
                host_->registered_mouse().emplace_back(rows, gauge);
                registered_ = rows;
                break;
            case kSlotMouseListUnregister:
                if (rows == nullptr || rows != registered_) {
                    fault("mouse_list_unregister was given a list that is not registered");
                    break;
                }
                unregister(rows);
                break;
            default: break;
            }
        } catch (const std::exception& e) {
            fault(std::string("the host failed in ") + service_name(slot) + ": " + e.what());
        }
        return last_result_;
    }

private:
    ElementHeader* root() const {
        void* const* list = instance_->header->elements;
        return static_cast<ElementHeader*>(list != nullptr ? list[0] : nullptr);
    }

    // Runs one gauge routine with this driver serving the list services.
    template <class Routine>
    void run(const char* routine, int last_slot, Routine call) {
        ListServices* outer = host_->list_services();
        host_->set_list_services(this);
        last_slot_ = -1;
        const HostWord result = call();
        host_->set_list_services(outer);
        if (last_slot_ != last_slot)
            fault(std::string("the ") + routine + " routine did not end with " + service_name(last_slot));
        else if (result != last_result_)
            fault(std::string("the ") + routine + " routine returned " + std::to_string(result) + ", not what " +
                  service_name(last_slot) + " returned (" + std::to_string(last_result_) + ")");
    }

    void note_call(int slot) {
        last_slot_ = slot;
        last_result_ = ++results_;
    }

    void unregister(const MouseRect* rows) {
        auto& lists = host_->registered_mouse();
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (it->first == rows && it->second == instance_->header) {
                lists.erase(it);
                break;
            }
        }
        registered_ = nullptr;
    }

    // Install: the bitmaps that the host loads for the tree. Update: each
    // needle filled and its callback called, each element's state.
    enum class Walk { install, update };

    // The tree in draw order (an element before its children, children in list
    // order). False after a fault.
    bool walk(ElementHeader* element, int depth, Walk what) {
        if (depth > kMaxDepth) {
            fault("the element tree is deeper than " + std::to_string(kMaxDepth));
            return false;
        }
        if (element->kind != kStaticImage && element->kind != kNeedle) {
            fault("an element has kind " + std::to_string(static_cast<int>(element->kind)) +
                  ", which version 610 gauges do not use");
            return false;
        }
        if (what == Walk::install) instance_->bitmaps.push_back(element->bitmap);
        else pending_.push_back(compute(element));
        if (element->children == nullptr) return true;
        for (int i = 0; element->children[i] != nullptr; ++i) {
            if (i >= kMaxChildren) {
                fault("a child list has no end within " + std::to_string(kMaxChildren) + " entries");
                return false;
            }
            if (!walk(element->children[i], depth + 1, what)) return false;
        }
        return true;
    }

    ElementState compute(ElementHeader* element) {
        ElementState s;
        s.kind = element->kind;
        s.bitmap = element->bitmap;
        s.position = element->position;
        s.pivot = element->pivot;
        if (element->kind == kNeedle) {
            auto* needle = reinterpret_cast<NeedleElement*>(element);
            host_->variables().fill(needle->source);
            s.value = needle->variable_callback != nullptr ? needle->variable_callback(&needle->source)
                                                           : needle->source.value.number;
            s.rotation = needle_rotation(element->position, nullptr, 0, s.value);
        }
        // Read after the callbacks, which may change their own flags.
        s.flags = element->image_flags;
        if (element->image_flags & kImageHidden) s.drawn = false;
        draw_words(element, previous_);
        return s;
    }

    void fault(std::string message) {
        try {
            host_->report_fault("\"" + instance_->name + "\": " + std::move(message));
        } catch (...) {
        }
    }

    Host* host_ = nullptr;
    Instance* instance_ = nullptr;
    InstallRecord install_record_{};
    void* stored_ = nullptr;                  // what word 15 of the root holds
    const MouseRect* installed_ = nullptr;
    const MouseRect* registered_ = nullptr;
    HostWord install_word_ = 0;
    HostWord generate_word_ = 0;
    HostWord results_ = 0;                    // services answered so far
    HostWord last_result_ = 0;
    int last_slot_ = -1;
    std::vector<ElementState> pending_;       // computed at update, shown at plot
    ElementHeader* previous_ = nullptr;       // drawn last in this update
};

} // namespace

std::unique_ptr<GaugeDriver> make_version610_driver() { return std::make_unique<Version610Driver>(); }

} // namespace panelhost
