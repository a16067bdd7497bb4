/*
 * Finds gauge modules by name, loads them and keeps the gauges of one window running. The
 * constructor turns each panel line into a PlacedGauge, which stays a bare box when its module or
 * gauge is lacking; tick updates the shown ones and sizes them all, and click passes mouse actions
 * on. Calls into a module go through call, which announces them and decides what an exception
 * does; once a module has a host, that host must be made current first. Faults, notes and events
 * gather in shared lists until the take_ functions empty them.
 */
#include "host/panel/run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "host/core/platform.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// Size of a labelled box whose gauge gives none, in design units.
constexpr int kBoxSize = 64;
// The largest side of a gauge on a panel, in design units.
constexpr int kMaxGaugeSide = 32767;

} // namespace

// Bytes from 0x80 up pass, so UTF-8 names are allowed; the cast keeps them from counting as
// negative and so below 0x20.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.' || name[0] == '-') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::vector<std::string> module_folders(const std::string& panel_path, const std::vector<std::string>& gauge_dirs) {
    std::vector<std::string> out = gauge_dirs;
    const fs::path panel_dir = fs::path(panel_path).parent_path();
    // For panels/demo/panel.cfg this gives panels/gauges. The path is shortened as text, without a
    // look at the disk.
    out.push_back(((panel_dir.empty() ? fs::path(".") : panel_dir) / ".." / "gauges").lexically_normal().generic_string());
    if (std::string own = own_folder(); !own.empty()) out.push_back(own);
    return out;
}

std::string find_module_file(const std::string& module, const std::vector<std::string>& folders) {
    // Checked before the name is joined to a folder; the caller sees a refused name as one not
    // found.
    if (!plain_file_name(module)) return {};
    const std::string file = module_file_name(module);
    const auto same_but_case = [&file](const std::string& name) {
        return name.size() == file.size() && std::equal(name.begin(), name.end(), file.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    // Folder order goes before spelling: a match in another case in an earlier folder wins over an
    // exact one in a later folder.
    for (const std::string& folder : folders) {
        const fs::path candidate = fs::path(folder) / file;
        // With an error code instead of an exception, a folder that does not exist just ends its
        // scan and the next is tried.
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
        // Module names are case-blind, as Windows file names are: the first
        // entry of the folder that matches.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (same_but_case(it->path().filename().string()) && fs::is_regular_file(it->path(), ec))
                return it->path().string();
    }
    return {};
}

// values_ is set from options_, so options_ must stay declared before it in the class. A store
// passed in by the caller must outlive the run.
PanelRun::PanelRun(const PanelWindow& window, const std::vector<std::string>& folders, RunOptions options)
    : window_(window), folders_(folders), options_(std::move(options)),
      values_(options_.values != nullptr ? options_.values : &own_values_) {
    // The machine the modules see: the simulator's executable and its main window.
    prepare_panel_machine();
    for (const PanelGauge& line : window.gauges) {
        PlacedGauge g;
        g.config = &line;
        g.label = line.module + "!" + line.gauge;
        g.module = module(line.module);
        if (g.module != nullptr) {
            gauge::GaugeHeader* header = g.module->host->find_gauge(line.gauge);
            // A bare module name (the 98 form): the module's first gauge.
            if (header == nullptr && line.first_gauge)
                for (gauge::GaugeHeader* h : g.module->host->gauges())
                    if (h->name != nullptr) {
                        header = h;
                        break;
                    }
            if (header != nullptr) {
                Host& host = *g.module->host;
                host.make_current();
                // before_call gets a pointer to this local g, which is moved into gauges_
                // afterwards, so the pointer holds only for the length of the call.
                call(line.module, &g, "show", [&] { g.instance = &host.show(header, line.parameters ? &*line.parameters : nullptr); });
                for (std::string& w : host.take_warnings()) notes_.push_back(std::move(w));
            } else {
                notes_.push_back(line.key + ": module " + shown_text(line.module) + " has no gauge \"" +
                                 shown_text(line.gauge) + "\"; drawn as a box");
            }
        }
        // Added whether or not the gauge was shown, so gauges_ matches the panel's lines one to
        // one; lint_panel slices it by that.
        gauges_.push_back(std::move(g));
    }
}

PanelRun::~PanelRun() {
    // Kill in reverse order of showing, as the host tears a window down.
    for (auto it = gauges_.rbegin(); it != gauges_.rend(); ++it)
        if (it->instance != nullptr) {
            // The modules are still loaded here: modules_ is destroyed only after this body has
            // run.
            Host& host = *it->module->host;
            host.make_current();
            call(it->config->module, &*it, "hide", [&] { host.hide(it->instance->id); });
        }
}

bool PanelRun::call(const std::string& module, const PlacedGauge* g, const char* phase,
                    const std::function<void()>& call) {
    // Told first, so the record of what was running exists even if the call never returns.
    if (options_.before_call) options_.before_call(module, g, phase);
    if (options_.stop_on_fault) {
        call();
        return true;
    }
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        // A record the host refused: reported, the module goes on.
        faults_.push_back({g != nullptr ? g->config->key : std::string(), e.what()});
        return false;
    }
}

void PanelRun::drain(PlacedGauge& g) {
    Host& host = *g.module->host;
    for (GaugeFault& f : host.take_faults()) {
        if (options_.stop_on_fault) throw PanelError(g.config->key + ": GAUGE FAULT: " + f.message);
        faults_.push_back({g.config->key, "gauge fault: " + std::move(f.message)});
    }
    for (std::string& w : host.take_warnings()) notes_.push_back(std::move(w));
    std::vector<KeyEvent> events = host.take_events();
    if (options_.keep_events) events_.insert(events_.end(), events.begin(), events.end());
}

// A name is searched for once: later lines get the loaded module or, through missing_, null
// without a second note.
PanelModule* PanelRun::module(const std::string& name) {
    for (auto& m : modules_)
        if (m->name == name) return m.get();
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end()) return nullptr;
    const std::string path = find_module_file(name, folders_);
    std::string error;
    auto m = std::make_unique<PanelModule>();
    // Stays false when no file was found, when open fails and, in report mode, when it throws; in
    // each case the name counts as missing.
    bool opened = false;
    if (!path.empty()) call(name, nullptr, "load", [&] { opened = m->module.open(path, error); });  // its start-up code runs
    if (!opened) {
        missing_.push_back(name);
        std::string where;
        for (const std::string& f : folders_) where += (where.empty() ? "" : ", ") + f;
        notes_.push_back(path.empty() ? "module " + shown_text(name) + " not found (looked in " + where + "); its gauges are boxes"
                                      : error);
        return nullptr;
    }
    m->name = name;
    m->path = path;
    // The host and the bitmap cache are built on m->module. The unique_ptr keeps its address fixed
    // while modules_ grows, and being declared before them in PanelModule it is destroyed after
    // them.
    m->host = std::make_unique<Host>(m->module, values_);
    m->bitmaps = std::make_unique<BitmapCache>(m->module);
    modules_.push_back(std::move(m));
    return modules_.back().get();
}

void PanelRun::place(PlacedGauge& g) {
    const PanelGauge& c = *g.config;
    g.x = c.x;
    g.y = c.y;
    int native_w = 0, native_h = 0;
    if (g.instance != nullptr && !g.instance->state.empty()) {
        if (const auto size = g.module->bitmaps->size(g.instance->state.front().bitmap))
            std::tie(native_w, native_h) = *size;
    }
    // The line's width comes first, then the header's size word, then the box size. With width 90
    // and a bitmap of 120 x 60, a missing height becomes 90 * 60 / 120 = 45; the clamp keeps a
    // very flat one at 1 or more.
    g.w = c.width ? *c.width : g.instance != nullptr ? g.instance->header->size : kBoxSize;
    if (c.height) g.h = *c.height;
    else if (native_w > 0)
        g.h = static_cast<int>(std::clamp(std::lround(double(g.w) * native_h / native_w), 1L, long{kMaxGaugeSide}));
    else g.h = g.w;
    // A module's size word is its own: kept within what a panel line may give.
    if (g.w <= 0 || g.w > kMaxGaugeSide) g.w = g.w <= 0 ? kBoxSize : kMaxGaugeSide;
    // A height of 0 takes the width, so an invisible gauge has a real box too;
    // PanelGauge::invisible tells whether it is drawn.
    if (g.h <= 0 || g.h > kMaxGaugeSide) g.h = g.h <= 0 ? g.w : kMaxGaugeSide;
}

void PanelRun::tick(double seconds) {
    for (PlacedGauge& g : gauges_) {
        if (g.instance == nullptr) continue;
        Host& host = *g.module->host;
        host.make_current();
        if (!call(g.config->module, &g, "update", [&] { host.update(*g.instance); })) break;
        drain(g);
    }
    // Width 0 marks a gauge not placed yet. place never leaves it at 0, so this happens once per
    // gauge, after an update, when the state that names the bitmap can be read.
    for (PlacedGauge& g : gauges_)
        if (g.w == 0) place(g);
    advance_machine_time(seconds);
}

MouseHit PanelRun::click(PlacedGauge& g, gauge::PixelPoint point, std::uint32_t flags) {
    MouseHit hit;
    if (g.instance == nullptr) return hit;
    Host& host = *g.module->host;
    host.make_current();
    call(g.config->module, &g, "click", [&] { hit = host.click(*g.instance, point, flags); });
    drain(g);
    return hit;
}

bool PanelRun::click(const std::string& name, int x, int y) {
    for (PlacedGauge& g : gauges_) {
        if (g.instance == nullptr || g.instance->name != name) continue;
        click(g, {x, y}, gauge::kMouseLeftSingle);
        click(g, {x, y}, gauge::kMouseLeftRelease);
        // True says that the gauge was found and both actions were made, not that they hit a mouse
        // area.
        return true;
    }
    return false;
}

} // namespace panelhost
