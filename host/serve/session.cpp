#include "host/serve/session.h"

#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/core/platform.h"
#include "host/panel/canvas.h"
#include "host/draw/render.h"
#include "host/core/guard.h"
#include "host/draw/png.h"
#include "platform/standin_control.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

constexpr int kLayoutGap = 12;        // design pixels between gauges laid out side by side
constexpr int kLayoutWidth = 1100;    // a row of gauges wraps past this width
constexpr int kWatchTicks = 9;        // the module files are looked at every half second
constexpr std::size_t kMaxFaults = 20;

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], digits[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[n >> 18], digits[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], '='};
    }
    return out;
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture of bitmap pixels (0x00RRGGBB) as PNG.
std::string bitmap_png(const Bitmap& b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = b.at(x, y);
    cairo_surface_mark_dirty(s);
    std::string png = fast_png(s);
    cairo_surface_destroy(s);
    return png;
}

Json mouse_boxes(const gauge::MouseRect* list) {
    Json out = Json::array();
    if (list == nullptr) return out;
    std::vector<gauge::PixelBox> open;
    for (int i = 0; i < kMaxMouseRows; ++i) {
        const gauge::MouseRect& row = list[i];
        if (row.kind == gauge::kMouseEnd) break;
        if (row.kind == gauge::kMouseEndParent) {
            if (open.empty()) break;
            open.pop_back();
            continue;
        }
        if (row.kind != gauge::kMouseParent && row.kind != gauge::kMouseChild) break;
        const gauge::PixelBox origin = open.empty() ? gauge::PixelBox{0, 0, 0, 0} : open.back();
        const gauge::PixelBox box{origin.x + row.box.x, origin.y + row.box.y, row.box.w, row.box.h};
        const bool child = row.kind == gauge::kMouseChild;
        if (!child) open.push_back(box);
        if (box.w <= 0 || box.h <= 0) continue;  // the whole gauge
        out.push_back({{"row", i}, {"kind", child ? "child" : "parent"}, {"x", box.x}, {"y", box.y},
                       {"w", box.w}, {"h", box.h}, {"cursor", row.cursor}, {"help", row.help_id},
                       {"event", row.event}, {"function", row.function != nullptr}});
    }
    return out;
}

} // namespace

std::optional<Session::FileStamp> Session::stamp_of(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                     static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
}

Session::Session(ServeOptions options) : options_(std::move(options)) {
    if (!options_.effects) effects_ = EffectEngine(std::span<const KeyEffect>());
    broadcast_.set_snapshot_source([this] { return snapshot(); });
}

Session::~Session() {
    stop();
    std::lock_guard lock(mutex_);
    unload();
    if (!temp_dir_.empty()) {
        std::error_code ec;
        fs::remove_all(temp_dir_, ec);
    }
}

bool Session::open(std::string& error) {
    std::lock_guard lock(mutex_);
    // The copies of the modules (see load) live in a folder of our own.
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "panelhost-serve-XXXXXX").string();
    if (ec || mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder in " + fs::temp_directory_path(ec).string();
        return false;
    }
    temp_dir_ = pattern;
    if (!options_.flight.empty()) {
        const auto text = read_file(options_.flight);
        if (!text) {
            error = "cannot read flight " + options_.flight;
            return false;
        }
        try {
            flight_ = parse_flight(*text);
            clicks_.emplace(*flight_);
        } catch (const FlightError& e) {
            error = options_.flight + ":" + std::to_string(e.line) + ": error: " + e.what();
            return false;
        }
    }
    if (!make_window(error) || !load(error)) return false;
    for (const PanelGauge& line : window_.gauges)
        if (std::find(gauge_names_.begin(), gauge_names_.end(), line.gauge) == gauge_names_.end())
            gauge_names_.push_back(line.gauge);
    // Every variable the shown gauges read starts at 0, or at the bottom of
    // its range when 0 lies outside it.
    for (const std::string& name : gauge_names_)
        for (const VariableInfo* v : variables_of_gauge(name))
            if (tracked_.insert(v->id).second) set_value(*v, to_host(*v, v->min <= 0 && 0 <= v->max ? 0.0 : v->min));
    if (flight_) sample_flight();
    return true;
}

bool Session::make_window(std::string& error) {
    if (!options_.panel.empty()) {
        std::ostringstream why;
        auto parsed = read_panel_file(options_.panel, why);
        const auto said = [&why] {
            std::string text = why.str();  // "panelhost: ...\n"
            if (text.rfind("panelhost: ", 0) == 0) text.erase(0, 11);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            return text;
        };
        if (!parsed) {
            error = said();
            return false;
        }
        for (const Diagnostic& d : parsed->diagnostics)
            if (d.severity == Diagnostic::Severity::error) {
                error = format_diagnostic(options_.panel, d);
                return false;
            }
        parsed_ = std::move(*parsed);
        const PanelWindow* w = chosen_window(parsed_.config, options_.window, options_.panel, why);
        if (w == nullptr) {
            error = said();
            return false;
        }
        window_ = *w;
        folders_ = module_folders(options_.panel, options_.gauge_dirs);
    } else {
        // Gauges named on the command line: the module is a name found in the
        // folders, or a file (whose folder is searched first).
        folders_ = options_.gauge_dirs;
        std::string module = options_.module;
        if (module.find('/') != std::string::npos || fs::path(module).extension() == ".so") {
            const fs::path file(module);
            folders_.insert(folders_.begin(), file.parent_path().empty() ? "." : file.parent_path().string());
            module = file.stem().string();
        }
        for (const std::string& f : module_folders("", {})) folders_.push_back(f);
        std::vector<std::string> names = options_.gauges;
        if (names.empty()) {
            // Every gauge of the module, in its table's order.
            const std::string file = find_module_file(module, folders_);
            LoadedModule probe;
            if (file.empty() || !probe.open(file, error)) {
                if (file.empty()) error = "cannot find module " + module;
                return false;
            }
            for (gauge::GaugeHeader* const* g = probe.gauge_table(); *g != nullptr; ++g)
                if ((*g)->name != nullptr) names.push_back((*g)->name);
        }
        for (const std::string& text : names) {
            PanelGauge line;
            line.key = "gauge" + std::to_string(window_.gauges.size());
            const std::size_t comma = text.find(',');
            std::string name = text.substr(0, comma);
            if (comma != std::string::npos) {
                std::string p = text.substr(comma + 1);
                p.erase(0, std::min(p.find_first_not_of(' '), p.size()));
                line.parameters = p;
            }
            while (!name.empty() && name.back() == ' ') name.pop_back();
            const std::size_t bang = name.find('!');
            line.module = bang == std::string::npos ? module : name.substr(0, bang);
            line.gauge = bang == std::string::npos ? name : name.substr(bang + 1);
            window_.gauges.push_back(std::move(line));
        }
        side_by_side_ = true;
    }
    for (const PanelGauge& line : window_.gauges) {
        if (module_files_.count(line.module)) continue;
        const std::string file = find_module_file(line.module, folders_);
        module_files_[line.module] = file;
        if (file.empty() && side_by_side_) {
            error = "cannot find module " + line.module;
            return false;
        }
    }
    if (!side_by_side_ && !window_.file.empty()) {
        std::string why;
        if (const auto b = load_background(options_.panel, window_, why)) {
            background_png_ = bitmap_png(*b);
            std::tie(width_, height_) = declared_window_size(window_, &*b);
        } else {
            fault("note: " + why);
        }
    } else if (!side_by_side_) {
        std::tie(width_, height_) = declared_window_size(window_, nullptr);
    }
    return true;
}

bool Session::load(std::string& error) {
    // Each load runs copies of the module files in a folder of its own: the
    // loader would hand back a module of the same path that is still mapped,
    // and the build may rewrite a file while it is loaded.
    const std::string folder = temp_dir_ + "/load-" + std::to_string(++loads_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& [name, file] : module_files_) {
        if (file.empty()) continue;
        if (const auto stamp = stamp_of(file)) stamps_[name] = pending_[name] = *stamp;
        fs::copy_file(file, folder + "/" + name + ".so", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy module " + file + ": " + ec.message();
            return false;
        }
    }
    faulted_ = false;
    try {
        run_ = std::make_unique<PanelRun>(window_, std::vector<std::string>{folder},
                                          RunOptions{.values = &values_, .guard = run_guarded, .stop_on_fault = false,
                                                     .keep_events = true});
    } catch (const std::exception& e) {
        fault(e.what());
    }
    if (run_) drain();
    if (!run_ || faulted_) {
        error = faults_.empty() ? "the panel did not start" : faults_.back();
        return false;
    }
    if (side_by_side_)
        for (const PlacedGauge& g : run_->gauges())
            if (g.instance == nullptr) {
                error = "module " + g.config->module + " has no gauge \"" + g.config->gauge + "\"";
                return false;
            }
    update_gauges(0);
    frames_.assign(run_->gauges().size(), std::string());
    for (const PlacedGauge& g : run_->gauges())
        if (g.module != nullptr && !renderers_.count(g.module))
            renderers_[g.module] = std::make_unique<GaugeRenderer>(*g.module->bitmaps, false);
    int x = 0, y = 0, row_height = 0;
    for (PlacedGauge& g : run_->gauges()) {
        run_->place(g);
        if (!side_by_side_) continue;
        // Laid out here: each gauge at its own size, in rows.
        if (g.instance != nullptr && !g.instance->state.empty())
            if (const Bitmap* b = g.module->bitmaps->get(g.instance->state.front().bitmap)) {
                g.w = b->width;
                g.h = b->height;
            }
        if (x > 0 && x + g.w > kLayoutWidth) {
            x = 0;
            y += row_height + kLayoutGap;
            row_height = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + kLayoutGap;
        row_height = std::max(row_height, g.h);
    }
    if (width_ == 0 || height_ == 0 || side_by_side_) {
        // The box round all gauges.
        for (const PlacedGauge& g : run_->gauges()) {
            width_ = std::max(width_, g.x + g.w);
            height_ = std::max(height_, g.y + g.h);
        }
    }
    return true;
}

void Session::unload() {
    renderers_.clear();  // they hold the modules' bitmaps
    // Kills every instance, in reverse order; a run whose module crashed
    // calls nothing and gives its memory up.
    run_.reset();
}

void Session::fault(const std::string& message) {
    if (!fault_seen_.insert(message).second) return;  // each fault once, not every tick
    faults_.push_back(message);
    if (faults_.size() > kMaxFaults) faults_.erase(faults_.begin());
    broadcast_.message(Json{{"type", "fault"}, {"message", message}}.dump());
}

void Session::set_value(const VariableInfo& info, double host) {
    if (info.integer) values_.set_integer(info.id, static_cast<std::int32_t>(std::clamp(std::trunc(host), -2147483648.0, 2147483647.0)));
    else values_.set_number(info.id, host);
}

void Session::EffectStore::set(std::int32_t id, double value) {
    if (const VariableInfo* info = find_variable_id(id)) session.set_value(*info, value);
    else session.values_.set_number(id, value);
}

void Session::drain() {
    for (const RunFault& f : run_->take_faults()) fault(f.message);
    for (const std::string& n : run_->take_notes()) fault("note: " + n);
    apply_events(run_->take_events());
    faulted_ = faulted_ || run_->faulted();
}

void Session::apply_events(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) {
        const bool acted = effects_.apply(e.event, e.value, effect_values_);
        broadcast_.message(Json{{"type", "event"},
                                {"event", e.event},
                                {"value", e.value},
                                {"name", std::string(key_event_name(e.event))},
                                {"acted", acted}}
                               .dump());
    }
}

void Session::update_gauges(double seconds) {
    run_->tick(seconds);
    drain();
    for (const standin::SoundOp& op : standin::take_sound_ops()) {
        if (op.op != "play") continue;
        for (const standin::SoundField& f : op.fields)
            if (f.key == "sound") broadcast_.message(Json{{"type", "sound"}, {"sound", f.number}}.dump());
    }
}

void Session::tick() {
    std::lock_guard lock(mutex_);
    const double dt = options_.update_seconds;
    ++ticks_;
    if (ticks_ % kWatchTicks == 0) watch_modules();
    if (flight_ && playing_) {
        flight_time_ = std::min(flight_time_ + dt, flight_->duration);
        sample_flight();
        // The flight's clicks that are due, on the first shown instance of their gauge.
        for (const FlightClick& c : clicks_->due(flight_time_)) {
            if (!run_ || faulted_) break;
            if (!run_->click(c.gauge, c.x, c.y))
                fault("note: flight line " + std::to_string(c.line) + " clicks " + c.gauge +
                      ", which the panel does not show");
            drain();
        }
        if (flight_time_ >= flight_->duration) playing_ = false;
        broadcast_.message(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    }
    effects_.advance(dt, effect_values_);
    if (run_ && !faulted_) {
        update_gauges(dt);
        draw_changed();
    }
    send_values();
}

void Session::draw_changed() {
    auto& gauges = run_->gauges();
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        PlacedGauge& g = gauges[i];
        if (g.instance == nullptr || !g.instance->updated) continue;
        // On a panel the background's pure black is transparent too, as the
        // simulator lets the panel show round a round instrument.
        const GaugeRenderer::Frame& frame = renderers_.at(g.module)->frame(*g.instance);
        if (!frame.result.ok) {
            fault(g.config->key + ": cannot draw " + g.label + ": " + frame.result.error);
            continue;
        }
        for (int id : frame.result.missing_bitmaps)
            fault("note: " + g.label + " is drawn without bitmap " + std::to_string(id));
        if (!frame.redrawn && !frames_[i].empty()) continue;  // nothing moved: nothing to send
        frames_[i] = Json{{"type", "frame"},
                          {"gauge", static_cast<int>(i + 1)},
                          {"tick", ticks_.load()},
                          {"png", base64(fast_png(frame.surface))}}
                         .dump();
        broadcast_.frame(static_cast<int>(i + 1), frames_[i]);
    }
}

Json Session::values_json(bool all) {
    Json out = Json::object();
    for (const std::int32_t id : tracked_) {
        const VariableInfo* info = find_variable_id(id);
        if (info == nullptr) continue;
        const double v = values_.value(id);
        const auto sent = sent_.find(id);
        if (!all && sent != sent_.end() && sent->second == v) continue;
        out[std::to_string(id)] = from_host(*info, v);
    }
    return out;
}

void Session::sample_flight() {
    panelhost::sample_flight(*flight_, flight_time_, values_);
    for (const FlightTrack& track : flight_->tracks) {
        tracked_.insert(track.column.id);
        effects_.stop(track.column.id);
    }
}

void Session::send_values() {
    Json changed = values_json(false);
    if (changed.empty()) return;
    for (const std::int32_t id : tracked_) sent_[id] = values_.value(id);
    broadcast_.message(Json{{"type", "values"}, {"values", std::move(changed)}}.dump());
}

Json Session::flight_json() const {
    if (!flight_) return nullptr;
    return {{"name", fs::path(options_.flight).filename().string()},
            {"duration", flight_->duration},
            {"time", flight_time_},
            {"playing", playing_}};
}

Json Session::state_json() const {
    return {{"type", "state"}, {"faulted", faulted_}, {"faults", faults_}, {"loads", loads_},
            {"effects", options_.effects}};
}

Json Session::panel() {
    std::lock_guard lock(mutex_);
    Json gauges = Json::array();
    if (run_) {
        int id = 0;
        for (PlacedGauge& g : run_->gauges()) {
            ++id;
            int bw = 0, bh = 0;
            if (g.instance != nullptr && !g.instance->state.empty())
                if (const Bitmap* b = g.module->bitmaps->get(g.instance->state.front().bitmap)) {
                    bw = b->width;
                    bh = b->height;
                }
            gauges.push_back({{"id", id},
                              {"name", g.config->gauge},
                              {"label", g.label},
                              {"shown", g.instance != nullptr},
                              {"x", g.x},
                              {"y", g.y},
                              {"width", g.w},
                              {"height", g.h},
                              {"bitmap_width", bw},
                              {"bitmap_height", bh},
                              {"mouse", g.instance ? mouse_boxes(g.instance->driver->mouse(*g.instance))
                                                   : Json::array()}});
        }
    }
    Json groups = Json::array();
    for (const std::string& name : gauge_names_) {
        Json vars = Json::array();
        for (const VariableInfo* v : variables_of_gauge(name))
            vars.push_back({{"id", v->id},
                            // The page works in the friendly unit: the alias, where there is one.
                            {"name", v->suffix.empty() ? std::string(v->name) : alias_name(*v)},
                            {"unit", std::string(v->unit)},
                            {"min", v->min},
                            {"max", v->max},
                            {"integer", v->integer},
                            {"description", std::string(v->description)}});
        if (!vars.empty()) groups.push_back({{"gauge", name}, {"variables", std::move(vars)}});
    }
    return {{"window", {{"width", width_}, {"height", height_}, {"background", !background_png_.empty()},
                        {"title", window_.title}}},
            {"gauges", std::move(gauges)},
            {"groups", std::move(groups)},
            {"flight", flight_json()},
            {"tick_seconds", options_.update_seconds}};
}

std::vector<std::string> Session::snapshot() {
    std::lock_guard lock(mutex_);
    return snapshot_locked();
}

std::optional<int> Session::join_page() {
    // Under the session's lock: no frame can be sent between the snapshot and
    // the joining, so the page misses none.
    std::lock_guard lock(mutex_);
    return broadcast_.join(snapshot_locked());
}

std::vector<std::string> Session::snapshot_locked() {
    std::vector<std::string> out;
    out.push_back(state_json().dump());
    out.push_back(Json{{"type", "values"}, {"values", values_json(true)}}.dump());
    out.push_back(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    for (const std::string& f : frames_)
        if (!f.empty()) out.push_back(f);
    return out;
}

PlacedGauge& Session::gauge(int id) {
    if (!run_ || id < 1 || id > static_cast<int>(run_->gauges().size()))
        throw RequestError(404, "no gauge " + std::to_string(id) + " on this panel");
    PlacedGauge& g = run_->gauges()[id - 1];
    if (g.instance == nullptr) throw RequestError(409, g.label + " is not loaded; it is drawn as a box");
    return g;
}

Json Session::set_variable(const std::string& name, double value) {
    std::lock_guard lock(mutex_);
    const std::optional<VariableName> variable = resolve_variable(name);
    if (!variable || variable->info == nullptr) throw RequestError(400, unknown_variable_message(name.substr(0, 64)));
    const VariableInfo& info = *variable->info;
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        throw RequestError(400, "value of \"" + name + "\" must be a finite number within 1e9");
    double host = host_value(*variable, value);
    if (info.integer) host = std::trunc(host);
    tracked_.insert(info.id);
    set_value(info, host);
    effects_.stop(info.id);
    return {{"variable", name}, {"id", info.id}, {"value", variable->friendly ? from_host(info, host) : host}};
}

// The gauge's background size, the bounds of the points a page may send; a
// gauge without its background is clicked within its box on the panel.
static std::pair<int, int> background_size(const PlacedGauge& g) {
    const Bitmap* b = g.instance->state.empty() ? nullptr : g.module->bitmaps->get(g.instance->state.front().bitmap);
    return b ? std::pair{b->width, b->height} : std::pair{g.w, g.h};
}

Json Session::click(int id, int x, int y, std::uint32_t flags, MouseAction action) {
    std::lock_guard lock(mutex_);
    PlacedGauge& g = gauge(id);
    const auto [w, h] = background_size(g);
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw RequestError(400, "point (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside " + g.label +
                                    " (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    if (faulted_) throw RequestError(409, "a module crashed; it is not called until its file changes");
    // What a real mouse reports: the button going down (the page's flags,
    // by default a left click), the pointer dragged or the button held with
    // it down, the button coming up. The host acts only on rows that ask for
    // the action (levers drag, knobs and wheels repeat).
    switch (action) {
    case MouseAction::click: break;
    case MouseAction::drag: flags = gauge::kMouseLeftDrag; break;
    case MouseAction::repeat: flags = gauge::kMouseRepeat; break;
    case MouseAction::up: flags = gauge::kMouseLeftRelease; break;
    }
    MouseHit hit;
    const std::vector<KeyEvent> events = click_at(g, x, y, flags, hit);
    if (faulted_) throw RequestError(500, faults_.back());
    Json sent = Json::array();
    for (const KeyEvent& e : events) sent.push_back({{"event", e.event}, {"value", e.value}});
    const char* what = !hit.acted ? "none" : hit.child->function != nullptr ? "function" : "event";
    return {{"click", id}, {"hit", what}, {"row", hit.row}, {"events", std::move(sent)}};
}

std::vector<KeyEvent> Session::click_at(PlacedGauge& g, int x, int y, std::uint32_t flags, MouseHit& hit) {
    hit = run_->click(g, {x, y}, flags);
    std::vector<KeyEvent> events = run_->take_events();
    apply_events(events);
    drain();
    return events;
}

Json Session::help(int id, int x, int y) {
    std::lock_guard lock(mutex_);
    PlacedGauge& g = gauge(id);
    const auto [w, h] = background_size(g);
    if (x < 0 || y < 0 || x >= w || y >= h) throw RequestError(400, "point is outside the gauge");
    try {
        const MouseHit hit = g.module->host->help(*g.instance, {x, y});
        return {{"help", hit.help_id}, {"cursor", hit.cursor}};
    } catch (const HostError& e) {
        throw RequestError(500, e.what());
    }
}

Json Session::flight_control(const std::string& action, std::optional<double> time) {
    std::lock_guard lock(mutex_);
    if (!flight_) throw RequestError(409, "no flight is loaded (start the server with --flight FILE.csv)");
    if (action == "play") {
        if (flight_time_ >= flight_->duration) {
            flight_time_ = 0;
            clicks_->restart_at(0);
        }
        playing_ = true;
    } else if (action == "pause") {
        playing_ = false;
    } else if (action == "seek") {
        if (!time || !std::isfinite(*time) || *time < 0 || *time > flight_->duration)
            throw RequestError(400, "seek needs a time from 0 to " + std::to_string(flight_->duration) + " s");
        flight_time_ = *time;
        sample_flight();
        // Clicks before the new time are not made; those from it on are.
        clicks_->restart_at(flight_time_);
    } else {
        throw RequestError(400, "flight action must be play, pause or seek");
    }
    const Json state = flight_json();
    broadcast_.message(Json{{"type", "flight"}, {"flight", state}}.dump());
    return state;
}

std::optional<std::vector<unsigned char>> Session::wave(int id) {
    std::lock_guard lock(mutex_);
    if (!run_) return std::nullopt;
    for (const PlacedGauge& g : run_->gauges()) {
        if (g.module == nullptr) continue;
        if (const auto bytes = module_resource(g.module->module, ResourceType::wave, id))
            return std::vector<unsigned char>(bytes->begin(), bytes->end());
    }
    return std::nullopt;
}

void Session::watch_modules() {
    bool stable_change = false;
    for (const auto& [name, file] : module_files_) {
        if (file.empty()) continue;
        const auto now = stamp_of(file);
        if (!now || *now == stamps_[name]) continue;  // missing: being rewritten, look again later
        // Reload only once a changed file has stayed the same for one look: a
        // linker that is still writing it would give a torn module.
        if (*now == pending_[name]) stable_change = true;
        else pending_[name] = *now;
    }
    if (!stable_change) return;
    unload();
    std::string error;
    fault_seen_.clear();
    if (!load(error)) {
        faulted_ = true;  // wait for the next change
        fault("reload failed: " + error);
        return;
    }
    broadcast_.message(state_json().dump());
    broadcast_.message(Json{{"type", "reload"}, {"loads", loads_}}.dump());
}

void Session::start() {
    running_ = true;
    thread_ = std::thread([this] {
        using clock = std::chrono::steady_clock;
        const auto period =
            std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options_.update_seconds));
        auto next = clock::now();
        while (running_) {
            tick();
            next += period;
            const auto now = clock::now();
            if (next < now) next = now;  // fell behind: do not race to catch up
            std::this_thread::sleep_until(next);
        }
    });
}

void Session::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    broadcast_.close();
}

} // namespace panelhost
