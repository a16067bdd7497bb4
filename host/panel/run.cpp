#include "host/panel/run.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/core/platform.h"
#include "platform/standin_control.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// The folder of the running panelhost (modules lie beside it in dist/native).
std::string own_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// Size of a labelled box whose gauge gives none, in design units.
constexpr int kBoxSize = 64;
// The largest side of a gauge on a panel, in design units.
constexpr int kMaxGaugeSide = 32767;

} // namespace

bool plain_file_name(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.' || name[0] == '-') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::vector<std::string> module_folders(const std::string& panel_path, const std::vector<std::string>& gauge_dirs) {
    std::vector<std::string> out = gauge_dirs;
    const fs::path panel_dir = fs::path(panel_path).parent_path();
    out.push_back(((panel_dir.empty() ? fs::path(".") : panel_dir) / ".." / "gauges").lexically_normal().string());
    if (std::string own = own_folder(); !own.empty()) out.push_back(own);
    return out;
}

std::string find_module_file(const std::string& module, const std::vector<std::string>& folders) {
    if (!plain_file_name(module)) return {};
    for (const std::string& folder : folders) {
        const fs::path candidate = fs::path(folder) / (module + ".so");
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

PanelRun::PanelRun(const PanelWindow& window, const std::vector<std::string>& folders)
    : window_(window), folders_(folders) {
    // The machine the modules see: the simulator's executable and its main window.
    standin::set_host_executable(kDefaultHostExecutable);
    standin::set_host_window(host_window_class(kDefaultHostExecutable));
    for (const PanelGauge& line : window.gauges) {
        PlacedGauge g;
        g.config = &line;
        g.label = line.module + "!" + line.gauge;
        g.module = module(line.module);
        if (g.module != nullptr) {
            if (gauge::GaugeHeader* header = g.module->host->find_gauge(line.gauge)) {
                g.module->host->make_current();
                g.instance = &g.module->host->show(header, line.parameters ? &*line.parameters : nullptr);
                for (std::string& w : g.module->host->take_warnings()) notes_.push_back(std::move(w));
            } else {
                notes_.push_back(line.key + ": module " + line.module + " has no gauge \"" + line.gauge +
                                 "\"; drawn as a box");
            }
        }
        gauges_.push_back(std::move(g));
    }
}

PanelRun::~PanelRun() {
    // Kill in reverse order of showing, as the host tears a window down.
    for (auto it = gauges_.rbegin(); it != gauges_.rend(); ++it)
        if (it->instance != nullptr) {
            it->module->host->make_current();
            it->module->host->hide(it->instance->id);
        }
}

PanelModule* PanelRun::module(const std::string& name) {
    for (auto& m : modules_)
        if (m->name == name) return m.get();
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end()) return nullptr;
    const std::string path = find_module_file(name, folders_);
    std::string error;
    auto m = std::make_unique<PanelModule>();
    if (path.empty() || !m->module.open(path, error)) {
        missing_.push_back(name);
        std::string where;
        for (const std::string& f : folders_) where += (where.empty() ? "" : ", ") + f;
        notes_.push_back(path.empty() ? "module " + name + " not found (looked in " + where + "); its gauges are boxes"
                                      : error);
        return nullptr;
    }
    m->name = name;
    m->path = path;
    m->host = std::make_unique<Host>(m->module);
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
        if (const Bitmap* b = g.module->bitmaps->get(g.instance->state.front().bitmap)) {
            native_w = b->width;
            native_h = b->height;
        }
    }
    g.w = c.width ? *c.width : g.instance != nullptr ? g.instance->header->size : kBoxSize;
    if (c.height) g.h = *c.height;
    else if (native_w > 0)
        g.h = static_cast<int>(std::clamp(std::lround(double(g.w) * native_h / native_w), 1L, long{kMaxGaugeSide}));
    else g.h = g.w;
    // A module's size word is its own: kept within what a panel line may give.
    if (g.w <= 0 || g.w > kMaxGaugeSide) g.w = g.w <= 0 ? kBoxSize : kMaxGaugeSide;
    if (g.h <= 0 || g.h > kMaxGaugeSide) g.h = g.h <= 0 ? g.w : kMaxGaugeSide;
}

void PanelRun::tick(double seconds) {
    for (PlacedGauge& g : gauges_) {
        if (g.instance == nullptr) continue;
        Host& host = *g.module->host;
        host.make_current();
        g.instance->driver->update(host, *g.instance);
        g.instance->updated = true;
        std::vector<GaugeFault> faults = host.take_faults();
        if (!faults.empty()) throw PanelError(g.config->key + ": GAUGE FAULT: " + faults.front().message);
    }
    for (PlacedGauge& g : gauges_)
        if (g.w == 0) place(g);
    standin::advance_time(seconds);
}

void PanelRun::set_number(std::int32_t id, double value) {
    for (auto& m : modules_) m->host->variables().set_number(id, value);
}

void PanelRun::set_integer(std::int32_t id, std::int32_t value) {
    for (auto& m : modules_) m->host->variables().set_integer(id, value);
}

void PanelRun::click(const std::string& name, int x, int y) {
    for (PlacedGauge& g : gauges_) {
        if (g.instance == nullptr || g.instance->name != name) continue;
        g.module->host->make_current();
        // A real mouse's click: the button goes down, then up again.
        g.module->host->click(*g.instance, {x, y}, gauge::kMouseLeftSingle);
        g.module->host->click(*g.instance, {x, y}, gauge::kMouseLeftRelease);
        return;
    }
    throw PanelError("the panel shows no gauge \"" + name + "\"");
}

} // namespace panelhost
