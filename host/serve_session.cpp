/*
 * Runs a panel of gauges from a loaded module and keeps the open pages up to date. A thread
 * started by start calls tick, which moves the flight and the key effects, hands the values to the
 * module, updates the gauges and broadcasts frames and values that changed; page requests come in
 * through the other methods between ticks. values_ is the meeting point: requests, flight and
 * effects write it in host units, and the module and the pages are fed from it. mutex_ keeps ticks
 * and requests apart, and open must succeed before start.
 */
#include "host/serve_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/render.h"
#include "host/serve_guard.h"
#include "host/sound_bench.h"
#include "platform/native_resources.h"
#include "platform/standin_control.h"

#include <dlfcn.h>

namespace panelhost {
namespace {

namespace fs = std::filesystem;

constexpr int kLayoutGap = 12;        // design pixels between gauges laid out side by side
constexpr int kLayoutWidth = 1100;    // a row of gauges wraps past this width
constexpr int kWatchTicks = 9;        // the module file is looked at every half second
constexpr std::size_t kMaxFaults = 20;

// The casts to unsigned char keep bytes of 128 and more from being sign-extended into the other
// bits of n. A single byte 0x41 gives n = 0x410000, so the digits 16 and 16, and the result is
// "QQ==".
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

// None means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every row of a mouse rectangle list with its box on the gauge (children
// relative to their parents, as the host places them).
Json mouse_boxes(const gauge::MouseRect* list) {
    Json out = Json::array();
    if (list == nullptr) return out;
    // The parents still open, innermost last, already in gauge coordinates: a child at (5, 5) in a
    // parent at (10, 20) lands at (15, 25).
    std::vector<gauge::PixelBox> open;
    // The limit stops the walk in a list that has no end row.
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
        // Pushed before the size test below, so that a parent without a size, which is not listed
        // itself, still gives its children an origin and matches its end row.
        if (!child) open.push_back(box);
        if (box.w <= 0 || box.h <= 0) continue;  // the whole gauge
        out.push_back({{"row", i}, {"kind", child ? "child" : "parent"}, {"x", box.x}, {"y", box.y},
                       {"w", box.w}, {"h", box.h}, {"cursor", row.cursor}, {"help", row.help_id},
                       {"event", row.event}, {"function", row.function != nullptr}});
    }
    return out;
}

} // namespace

Session::Session(ServeOptions options) : options_(std::move(options)) {
    for (const VariableInfo& v : variable_catalogue()) info_[v.id] = &v;
    // An engine with an empty table takes the place of the usual one, so the callers of apply,
    // stop and advance need not look at the option.
    if (!options_.effects) effects_ = EffectEngine(std::span<const KeyEffect>());
    // The callback takes mutex_ itself, through snapshot.
    broadcast_.set_snapshot_source([this] { return snapshot(); });
}

Session::~Session() {
    // Before the lock: stop joins the tick thread, which needs mutex_ to finish its tick, so
    // joining with the lock held would hang.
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
    // mkdtemp writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/panelhost-serve-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    temp_dir_ = pattern;
    // Both are set before load, which opens the module and calls its gauges.
    standin::set_host_executable(options_.host_exe);
    standin::set_host_window(host_window_class(options_.host_exe));
    if (!options_.flight.empty()) {
        const auto text = read_file(options_.flight);
        if (!text) {
            error = "cannot read flight " + options_.flight;
            return false;
        }
        flight_ = Flight::parse(*text, options_.flight, error);
        if (!flight_) return false;
    }
    if (!load(error)) return false;
    // A gauge shown twice is named once here, in order of first appearance; panel makes one group
    // of variables from each name.
    for (const Shown& s : shown_)
        if (std::find(gauge_names_.begin(), gauge_names_.end(), s.spec.name) == gauge_names_.end())
            gauge_names_.push_back(s.spec.name);
    // Every variable the shown gauges read starts at 0, or at the bottom of
    // its range when 0 lies outside it.
    for (const std::string& name : gauge_names_)
        for (const VariableInfo* v : variables_of_gauge(name))
            if (!values_.count(v->id))
                values_[v->id] = to_host(*v, v->min <= 0 && 0 <= v->max ? 0.0 : v->min);
    // After the defaults, so that the flight's first row wins for the variables it has.
    if (flight_) flight_->sample(0, values_);
    // After load, which finds the bitmap sizes that the layout falls back on.
    layout();
    return true;
}

// False means the module file is missing, cannot be copied or opened, or lacks a gauge asked for.
// A gauge that fails while it is shown is a fault instead: the loop ends there and load still
// returns true with the gauges shown so far. The caller holds mutex_.
bool Session::load(std::string& error) {
    struct stat st{};
    if (stat(options_.module.c_str(), &st) != 0) {
        error = "cannot find module " + options_.module;
        return false;
    }
    // Size and inode are compared besides the time, so a file replaced within the same timestamp
    // can still be told apart. pending_ starts equal to stamp_: nothing is waiting to settle.
    stamp_ = pending_ = FileStamp{static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                                  static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
    // Each load opens a fresh copy: the loader would hand back a module of the
    // same path that is still mapped, and the build may rewrite the file in place.
    loaded_copy_ = temp_dir_ + "/module-" + std::to_string(++loads_) + ".so";
    std::error_code ec;
    fs::copy_file(options_.module, loaded_copy_, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy module " + options_.module + ": " + ec.message();
        return false;
    }
    module_ = std::make_unique<LoadedModule>();
    if (!module_->open(loaded_copy_, error)) {
        error = options_.module + ": " + error;  // the message names the copy
        module_.reset();
        return false;
    }
    host_ = std::make_unique<Host>(*module_);
    bitmaps_ = std::make_unique<BitmapCache>(*module_);
    // Cleared before the first guarded call, which would otherwise refuse to run after a crash of
    // the previous module.
    faulted_ = false;
    // After a reload the new module starts from the values the page already has.
    push_values_to_host();
    std::vector<Shown> shown;
    for (const GaugeSpec& spec : options_.gauges) {
        gauge::GaugeHeader* header = host_->find_gauge(spec.name);
        if (header == nullptr) {
            error = "the module has no gauge \"" + spec.name + "\"";
            unload();
            return false;
        }
        Shown s;
        s.spec = spec;
        if (!guarded([&] { s.id = host_->show(header, spec.has_parameters ? &spec.parameters : nullptr).id; })) break;
        shown.push_back(std::move(s));
    }
    // Keep the layout of an earlier load: the page's boxes stay where they are.
    for (std::size_t i = 0; i < shown.size() && i < shown_.size(); ++i) {
        shown[i].x = shown_[i].x;
        shown[i].y = shown_[i].y;
        shown[i].width = shown_[i].width;
        shown[i].height = shown_[i].height;
    }
    shown_ = std::move(shown);
    if (!faulted_) guarded([&] { host_->update_all(); });
    // The first element's bitmap gives the gauge's size in its own pixels. click and help check
    // points against it; without a bitmap they accept no point unless a size was set before.
    for (Shown& s : shown_) {
        Instance* inst = host_->instance(s.id);
        if (inst == nullptr || inst->state.empty()) continue;
        if (const Bitmap* b = bitmaps_->get(inst->state.front().bitmap)) {
            s.bitmap_width = b->width;
            s.bitmap_height = b->height;
        }
    }
    drain_after_call();
    return true;
}

void Session::unload() {
    // After a crash no module code may run again, so the gauges are dropped without being hidden.
    // guarded checks again for each gauge, in case one of the hides crashes.
    if (host_ && !faulted_) {
        for (const Shown& s : shown_) guarded([&] { host_->hide(s.id); });
        drain_after_call();
    }
    // The cache and the host were made from the module and go first; the module they refer to must
    // outlive them.
    bitmaps_.reset();
    host_.reset();
    module_.reset();
    if (!loaded_copy_.empty()) {
        std::error_code ec;
        fs::remove(loaded_copy_, ec);
    }
}

void Session::layout() {
    int x = 0, y = 0, row_height = 0;
    for (Shown& s : shown_) {
        // A width or height of 0 means not yet laid out; sizes kept from an earlier load stay.
        // With only a width given, the height follows the bitmap: width 300 for a 600 x 400 bitmap
        // gives 300 * 400 / 600 = 200.
        if (s.width == 0) s.width = s.spec.width > 0 ? s.spec.width : std::max(s.bitmap_width, 1);
        if (s.height == 0)
            s.height = s.spec.height > 0 ? s.spec.height
                       : s.spec.width > 0 && s.bitmap_width > 0 ? s.spec.width * s.bitmap_height / s.bitmap_width
                                                                : std::max(s.bitmap_height, 1);
        // A gauge with a given place takes no room in the rows, so the others are laid out as if
        // it were not there.
        if (s.spec.x >= 0 && s.spec.y >= 0) {
            s.x = s.spec.x;
            s.y = s.spec.y;
            continue;
        }
        // Two gauges 600 and 500 wide do not share a row: 612 + 500 is past 1100. The test x > 0
        // keeps a gauge wider than the limit from leaving an empty row above it.
        if (x > 0 && x + s.width > kLayoutWidth) {
            x = 0;
            y += row_height + kLayoutGap;
            row_height = 0;
        }
        s.x = x;
        s.y = y;
        x += s.width + kLayoutGap;
        row_height = std::max(row_height, s.height);
    }
}

// Calls into the module go through here when they may crash. False covers two cases: an exception
// is reported and later calls still run, while a failure found by run_guarded sets faulted_, after
// which each call is refused until a load clears it.
bool Session::guarded(const std::function<void()>& call) {
    if (faulted_) return false;
    std::string what;
    bool ok = false;
    try {
        ok = run_guarded(call, what);
    } catch (const std::exception& e) {
        // A malformed record the host refused: reported, the module goes on.
        fault(e.what());
        return false;
    }
    if (!ok) {
        faulted_ = true;
        fault(what + "; it is not called again until its file changes");
    }
    return ok;
}

void Session::fault(const std::string& message) {
    if (!fault_seen_.insert(message).second) return;  // each fault once, not every tick
    faults_.push_back(message);
    // The oldest goes first. Its text stays in fault_seen_, so a repeat of it is not reported
    // again before a reload.
    if (faults_.size() > kMaxFaults) faults_.erase(faults_.begin());
    broadcast_.message(Json{{"type", "fault"}, {"message", message}}.dump());
}

void Session::push_values_to_host() {
    if (!host_) return;
    VariableStore& store = host_->variables();
    for (const auto& [id, v] : values_) {
        const auto info = info_.find(id);
        // Clamped before the cast, since converting a double outside the range of int32 is
        // undefined: 3e9 becomes 2147483647 and -2.7 becomes -2. A variable the catalogue does not
        // know, such as a flight column headed by a bare id, is passed as a number.
        if (info != info_.end() && info->second->integer) {
            const double held = std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
            store.set_integer(id, static_cast<std::int32_t>(held));
        } else {
            store.set_number(id, v);
        }
    }
}

void Session::drain_after_call() {
    if (!host_) return;
    for (const GaugeFault& f : host_->take_faults()) fault("gauge fault: " + f.message);
    for (const std::string& w : host_->take_warnings()) fault("warning: " + w);
    apply_events(host_->take_events());
    for (const standin::SoundOp& op : standin::take_sound_ops()) {
        if (op.op != "play") continue;
        for (const standin::SoundField& f : op.fields)
            if (f.key == "sound") broadcast_.message(Json{{"type", "sound"}, {"sound", f.number}}.dump());
    }
}

void Session::apply_events(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) {
        // This changes values_ only; the module sees the result at the next push_values_to_host,
        // for events of a tick normally the next tick.
        const bool acted = effects_.apply(e.event, e.value, values_);
        const std::string_view name = key_event_name(e.event);
        broadcast_.message(Json{{"type", "event"},
                                {"event", e.event},
                                {"value", e.value},
                                {"name", std::string(name)},
                                {"acted", acted}}
                               .dump());
    }
}

void Session::tick() {
    std::lock_guard lock(mutex_);
    const double dt = options_.update_seconds;
    ++ticks_;
    // Ahead of the rest, so that a reloaded module is updated and drawn in this same tick.
    if (ticks_ % kWatchTicks == 0) watch_module();
    if (flight_ && playing_) {
        // The last step is cut to land exactly on the end, so the final row is shown before
        // playing stops.
        flight_time_ = std::min(flight_time_ + dt, flight_->duration());
        flight_->sample(flight_time_, values_);
        // While it plays, the flight owns its columns: an effect still moving one of them would
        // change the value again in advance below.
        for (std::int32_t id : flight_->variables()) effects_.stop(id);
        if (flight_time_ >= flight_->duration()) playing_ = false;
        broadcast_.message(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    }
    effects_.advance(dt, values_);
    if (host_ && !faulted_) {
        push_values_to_host();
        guarded([&] { host_->update_all(); });
        standin::advance_time(dt);
        drain_after_call();
        draw_changed();
    }
    // Outside the block above: pages still get flight and slider changes while the module is out
    // of action.
    send_values();
}

// A gauge is rendered only when the text of its state differs from the one last drawn, since
// rendering and encoding a PNG costs far more than the comparison.
void Session::draw_changed() {
    for (Shown& s : shown_) {
        Instance* inst = host_->instance(s.id);
        if (inst == nullptr || !inst->updated) continue;
        Json state = Json::array();
        for (std::size_t i = 0; i < inst->state.size(); ++i)
            state.push_back(element_json(inst->state[i], static_cast<int>(i + 1)));
        // Strings in the state come from the module and may not be valid UTF-8; the default
        // handler would throw on them, this one puts in a replacement character.
        std::string drawn = state.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        if (drawn == s.drawn) continue;  // nothing moved: nothing to send
        const std::string path = temp_dir_ + "/frame.png";
        const RenderResult r = render_png(*inst, *bitmaps_, path, 1);
        if (!r.ok) {
            fault("cannot draw \"" + s.spec.name + "\": " + r.error);
            // Remembered although nothing was drawn, so the same failing state is not rendered
            // again on each tick. When the file cannot be read back, below, the state is not
            // remembered and the next tick tries again.
            s.drawn = std::move(drawn);
            continue;
        }
        const auto png = read_file(path);
        if (!png) continue;
        s.drawn = std::move(drawn);
        // Kept as finished text, so snapshot can give a new page the last picture without drawing.
        s.frame = Json{{"type", "frame"}, {"gauge", s.id}, {"tick", ticks_.load()}, {"png", base64(*png)}}.dump();
        broadcast_.frame(s.id, s.frame);
    }
}

// Values in friendly units, keyed by id; ids outside the catalogue have no unit and are left out.
// With `all` false, only those that differ from what was last broadcast.
Json Session::values_json(bool all) {
    Json out = Json::object();
    for (const auto& [id, v] : values_) {
        const auto info = info_.find(id);
        if (info == info_.end()) continue;
        const auto sent = sent_.find(id);
        if (!all && sent != sent_.end() && sent->second == v) continue;
        out[std::to_string(id)] = from_host(*info->second, v);
    }
    return out;
}

void Session::send_values() {
    Json changed = values_json(false);
    if (changed.empty()) return;
    sent_ = values_;
    broadcast_.message(Json{{"type", "values"}, {"values", std::move(changed)}}.dump());
}

Json Session::flight_json() const {
    // nullptr becomes JSON null, by which a page can tell that there is no flight.
    if (!flight_) return nullptr;
    return {{"name", fs::path(options_.flight).filename().string()},
            {"duration", flight_->duration()},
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
    for (const Shown& s : shown_) {
        Instance* inst = host_ ? host_->instance(s.id) : nullptr;
        gauges.push_back({{"id", s.id},
                          {"name", s.spec.name},
                          {"x", s.x},
                          {"y", s.y},
                          {"width", s.width},
                          {"height", s.height},
                          {"bitmap_width", s.bitmap_width},
                          {"bitmap_height", s.bitmap_height},
                          {"mouse", inst ? mouse_boxes(inst->driver->mouse(*inst)) : Json::array()}});
    }
    Json groups = Json::array();
    for (const std::string& name : gauge_names_) {
        Json vars = Json::array();
        for (const VariableInfo* v : variables_of_gauge(name))
            vars.push_back({{"id", v->id},
                            {"name", std::string(v->name)},
                            {"unit", std::string(v->unit)},
                            {"min", v->min},
                            {"max", v->max},
                            {"integer", v->integer},
                            {"description", std::string(v->description)}});
        groups.push_back({{"gauge", name}, {"variables", std::move(vars)}});
    }
    Json effects = Json::array();
    for (const KeyEffect& e : key_effects()) effects.push_back({{"event", e.event}, {"name", std::string(e.name)}});
    return {{"gauges", std::move(gauges)}, {"groups", std::move(groups)}, {"flight", flight_json()},
            {"effects", options_.effects ? std::move(effects) : Json::array()}, {"tick_seconds", options_.update_seconds}};
}

// What a new page needs to catch up with the open ones. It sends the full set of values and leaves
// sent_ alone, so the changes still due to the open pages are not lost.
std::vector<std::string> Session::snapshot() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.push_back(state_json().dump());
    out.push_back(Json{{"type", "values"}, {"values", values_json(true)}}.dump());
    out.push_back(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    for (const Shown& s : shown_)
        if (!s.frame.empty()) out.push_back(s.frame);
    return out;
}

// The caller holds mutex_ and must not keep the reference past it: a reload replaces shown_.
Session::Shown& Session::shown(int gauge) {
    for (Shown& s : shown_)
        if (s.id == gauge) return s;
    throw RequestError(404, "no gauge " + std::to_string(gauge) + " on this panel");
}

Json Session::set_variable(const std::string& name, double friendly) {
    std::lock_guard lock(mutex_);
    const VariableInfo* info = find_variable(name);
    // Ids are compared as text, so "7" finds id 7 but "07" does not.
    if (info == nullptr) {
        // Ids are accepted too, as in scripts.
        for (const auto& [id, v] : info_)
            if (std::to_string(id) == name) info = v;
    }
    if (info == nullptr) throw RequestError(400, "unknown variable \"" + name.substr(0, 64) + "\"");
    if (!std::isfinite(friendly) || std::fabs(friendly) > 1e9)
        throw RequestError(400, "value of \"" + std::string(info->name) + "\" must be a finite number within 1e9");
    // Truncated in the friendly unit, before converting: 2.9 entered for an integer variable
    // counts as 2. The reply holds the value converted back, which is what the page should show.
    const double host = to_host(*info, info->integer ? std::trunc(friendly) : friendly);
    values_[info->id] = host;
    // Otherwise a running effect would move the value away from what the user just set.
    effects_.stop(info->id);
    return {{"variable", std::string(info->name)}, {"id", info->id}, {"value", from_host(*info, host)}};
}

Json Session::click(int gauge, int x, int y, std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    Shown& s = shown(gauge);
    // Points are in bitmap pixels, not in the size on the page: a bitmap 100 wide takes x from 0
    // to 99.
    if (x < 0 || y < 0 || x >= s.bitmap_width || y >= s.bitmap_height)
        throw RequestError(400, "point (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside \"" +
                                    s.spec.name + "\" (" + std::to_string(s.bitmap_width) + " x " +
                                    std::to_string(s.bitmap_height) + ")");
    // This also covers a failed reload, which sets faulted_ and leaves host_ null.
    if (faulted_) throw RequestError(409, "the module crashed; it is not called until its file changes");
    Instance* inst = host_->instance(s.id);
    MouseHit hit;
    push_values_to_host();  // a mouse function reads the values the page shows
    guarded([&] { hit = host_->click(*inst, {x, y}, flags); });
    // Taken before drain_after_call, which would otherwise apply them first and leave the reply's
    // list empty.
    const std::vector<KeyEvent> events = host_->take_events();
    Json sent = Json::array();
    for (const KeyEvent& e : events) sent.push_back({{"event", e.event}, {"value", e.value}});
    apply_events(events);
    drain_after_call();
    const char* what = hit.child == nullptr ? "none" : hit.child->function != nullptr ? "function" : "event";
    return {{"click", s.id}, {"hit", what}, {"row", hit.row}, {"events", std::move(sent)}};
}

Json Session::help(int gauge, int x, int y) {
    std::lock_guard lock(mutex_);
    Shown& s = shown(gauge);
    if (x < 0 || y < 0 || x >= s.bitmap_width || y >= s.bitmap_height)
        throw RequestError(400, "point is outside the gauge");
    // A failed reload leaves the old gauges in shown_ with no host behind them, so finding the
    // gauge is not enough.
    if (!host_) throw RequestError(409, "the module is not loaded");
    try {
        const MouseHit hit = host_->help(*host_->instance(s.id), {x, y});
        return {{"help", hit.help_id}, {"cursor", hit.cursor}};
    } catch (const HostError& e) {
        throw RequestError(500, e.what());
    }
}

Json Session::flight_control(const std::string& action, std::optional<double> time) {
    std::lock_guard lock(mutex_);
    if (!flight_) throw RequestError(409, "no flight is loaded (start the server with --flight FILE.csv)");
    if (action == "play") {
        // Play at the end starts over; after a pause it goes on from where it stopped.
        if (flight_time_ >= flight_->duration()) flight_time_ = 0;
        playing_ = true;
    } else if (action == "pause") {
        playing_ = false;
    } else if (action == "seek") {
        if (!time || !std::isfinite(*time) || *time < 0 || *time > flight_->duration())
            throw RequestError(400, "seek needs a time from 0 to " + std::to_string(flight_->duration()) + " s");
        flight_time_ = *time;
        // Sampled at once, so a seek also takes effect while the flight is paused, when tick does
        // not sample it.
        flight_->sample(flight_time_, values_);
        for (std::int32_t id : flight_->variables()) effects_.stop(id);
    } else {
        throw RequestError(400, "flight action must be play, pause or seek");
    }
    const Json state = flight_json();
    broadcast_.message(Json{{"type", "flight"}, {"flight", state}}.dump());
    return state;
}

std::optional<std::vector<unsigned char>> Session::wave(int id) {
    std::lock_guard lock(mutex_);
    if (!module_) return std::nullopt;
    // The table lies inside the module and ends with an entry whose type is null. The bytes are
    // copied out because a reload may unmap them once the lock is released.
    const auto* table = static_cast<const NativeResource*>(dlsym(module_->raw_handle(), "NativeResources"));
    if (table == nullptr) return std::nullopt;
    for (const NativeResource* r = table; r->type != nullptr; ++r)
        if (r->id == id && std::string_view(r->type) == "WAVE")
            return std::vector<unsigned char>(r->data, r->data + r->size);
    return std::nullopt;
}

void Session::watch_module() {
    struct stat st{};
    if (stat(options_.module.c_str(), &st) != 0) return;  // being rewritten: look again later
    const FileStamp now{static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                        static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
    if (now == stamp_) return;
    // Reload only once the file has stayed the same for one look: a linker
    // that is still writing it would give a torn module.
    if (!(now == pending_)) {
        // A change first seen at one look is loaded at the next if the stamp is still the same; a
        // file that changed again in between starts the wait over.
        pending_ = now;
        return;
    }
    unload();
    std::string error;
    if (!load(error)) {
        // load may fail before it stores a stamp of its own; without this the same file would be
        // tried again at each look.
        stamp_ = now;  // wait for the next change
        faulted_ = true;
        fault("reload failed: " + error);
        return;
    }
    for (Shown& s : shown_) s.drawn.clear();  // draw everything of the new module
    // The new module may have the same faults as the old one, and they should be reported afresh.
    fault_seen_.clear();
    broadcast_.message(state_json().dump());
    broadcast_.message(Json{{"type", "reload"}, {"loads", loads_}}.dump());
}

void Session::start() {
    running_ = true;
    thread_ = std::thread([this] {
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(options_.update_seconds));
        // Deadlines are counted from the one before, not from the end of the tick, so the time a
        // tick takes does not add to the period: with 50 ms and a tick of 20 ms the thread sleeps
        // about 30.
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

// The thread looks at running_ between ticks, so the join can take up to a period and a tick. The
// broadcast closes after it, when no tick can send any more. A second call finds nothing to join.
void Session::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    broadcast_.close();
}

} // namespace panelhost
