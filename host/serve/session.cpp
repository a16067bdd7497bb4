/*
 * Serves one instrument panel to web pages: it works out which gauges and module files make up the
 * window, has a worker process load and draw them, and turns the replies into broadcast messages.
 * open() sets everything up; start() then runs tick() on a thread of its own, while page requests
 * come in through the other public methods, so both sides take mutex_ and the private helpers
 * count on it being held. Requests to the worker go through ask(), which passes faults, key events
 * and sounds on before its caller sees the reply. When the worker gives no reply it is dropped and
 * faulted_ stays set until a changed module file leads to a new load. frames_ keeps the messages
 * from which a page that joins later builds its pictures.
 */
#include "host/serve/session.h"

#include <cairo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/draw/png.h"
#include "host/flight/sound_names.h"
#include "host/panel/canvas.h"
#include "host/panel/run.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// Counted in ticks, so the real interval is nine times options_.update_seconds: half a second at
// 18 ticks a second.
constexpr int kWatchTicks = 9;        // the module files are looked at every half second
// How long the worker may take: to load the modules and show the gauges; for
// anything else (a tick, a click). A worker late beyond them is stuck.
constexpr double kOpenSeconds = 20;
constexpr double kCallSeconds = 5;
constexpr std::size_t kMaxFaults = 20;

// Each three bytes make a 24-bit number that is read back as four 6-bit digits; a tail of one or
// two bytes is padded with '='. Empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size, not i < size - 2: the size is unsigned and would wrap round for
    // fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // By way of unsigned char, as a plain char may be signed and a byte such as 0xFF would
        // then set all the bits above it.
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], digits[n & 63]};
    }
    // One byte left over: "M" (0x4D) gives n = 0x4D0000, the digits 19 and 16, and so "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[n >> 18], digits[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], '='};
    }
    return out;
}

// No value means that the file could not be opened; an empty file gives an empty string.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture of bitmap pixels (0x00RRGGBB) as PNG.
std::string bitmap_png(const Bitmap& b) {
    // RGB24 ignores the top byte of a word, so the bitmap's 0x00RRGGBB values go in as they are.
    // Cairo counts the stride in bytes, which is why each row is found by bytes first and only
    // then indexed as words.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = b.at(x, y);
    // Cairo has to be told of pixels written straight into its memory before the surface is used
    // again.
    cairo_surface_mark_dirty(s);
    std::string png = fast_png(s);
    cairo_surface_destroy(s);
    return png;
}

} // namespace

// The stamp by which watch_modules() tells that a file has changed. The inode is part of it, so a
// new file moved into the place of the old one counts as a change even with the same time and
// size. The time is in nanoseconds: 1 s and 5 ns become 1000000005. No value when stat fails, as
// for a file that is gone.
std::optional<Session::FileStamp> Session::stamp_of(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                     static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
}

Session::Session(ServeOptions options) : options_(std::move(options)) {
    // With effects switched off the engine gets an empty table, so the calls on effects_ elsewhere
    // need not ask for the option.
    if (!options_.effects) effects_ = EffectEngine(std::span<const KeyEffect>());
    // snapshot() takes mutex_; code that already holds it, such as join_page(), calls
    // snapshot_locked() instead.
    broadcast_.set_snapshot_source([this] { return snapshot(); });
}

// stop() comes before the lock: it joins the thread, whose tick() needs mutex_, and would wait for
// ever if this thread held it. The worker is ended before the folder with its module copies is
// removed, and the error code keeps remove_all from throwing out of the destructor.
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
    // The copies of the modules (see load) live in a folder of our own, named
    // for this process: the folders of servers that died are removed here.
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    for (const fs::directory_entry& e : fs::directory_iterator(temp, ec)) {
        const std::string name = e.path().filename().string();
        int pid = 0;
        // Signal 0 is not delivered; it only asks whether the process exists. ESRCH alone means
        // that it is gone, while EPERM would mean that it runs under another user. The test for
        // pid > 0 matters because kill() takes zero and negative numbers as process groups.
        if (std::sscanf(name.c_str(), "panelhost-serve-%d-", &pid) == 1 && pid > 0 && ::kill(pid, 0) != 0 &&
            errno == ESRCH)
            fs::remove_all(e.path(), ec);
    }
    // mkdtemp writes the name it chose over the X characters, so after the call `pattern` is the
    // path of the new folder.
    std::string pattern = (temp / ("panelhost-serve-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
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
    // The order counts: make_window() finds the module files that load() copies, and load() may
    // add the lines of window_.gauges from which the names below are gathered.
    if (!make_window(error) || !load(error) || !open_flightgear(error)) return false;
    for (const PanelGauge& line : window_.gauges)
        if (std::find(gauge_names_.begin(), gauge_names_.end(), line.gauge) == gauge_names_.end())
            gauge_names_.push_back(line.gauge);
    // Every variable the shown gauges read starts at 0, or at the bottom of
    // its range when 0 lies outside it.
    for (const std::string& name : gauge_names_)
        for (const VariableInfo* v : variables_of_gauge(name))
            if (tracked_.insert(v->id).second) set_value(*v, to_host(*v, v->min <= 0 && 0 <= v->max ? 0.0 : v->min));
    // After the starting values, so that the flight's own values at the current time replace them.
    if (flight_) sample_flight();
    return true;
}

// Fills window_ and module_files_ either from a panel file or from the gauges on the command line,
// the latter marked by side_by_side_. A module that cannot be found is an error for the command
// line; for a panel its path is stored empty, and load() and watch_modules() pass over it.
bool Session::make_window(std::string& error) {
    if (!options_.panel.empty()) {
        std::ostringstream why;
        auto parsed = read_panel_file(options_.panel, why);
        // Reads `why` when called, so it serves both failures below. It drops the prefix of 11
        // characters, if there, and the newlines at the end: "panelhost: no such window\n" becomes
        // "no such window".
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
        // A line the reader cannot use is reported on the page and left out;
        // the rest of the window is served.
        for (const Diagnostic& d : parsed->diagnostics)
            if (d.severity == Diagnostic::Severity::error) fault("note: " + format_diagnostic(options_.panel, d));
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
        // "build/alt.so" puts the folder "build" first and leaves the module name "alt"; "alt.so"
        // has no parent folder and uses ".". A plain "alt" stays a name to look for in the
        // folders.
        if (module.find('/') != std::string::npos || fs::path(module).extension() == ".so") {
            const fs::path file(module);
            folders_.insert(folders_.begin(), file.parent_path().empty() ? "." : file.parent_path().string());
            module = file.stem().string();
        }
        for (const std::string& f : module_folders("", {})) folders_.push_back(f);
        module_ = module;
        // No names: every gauge of the module, which the worker reads from it.
        all_gauges_ = options_.gauges.empty();
        // With no gauge named, window_.gauges is still empty and the loop over it below would look
        // up nothing, so the module's file has to be entered here.
        if (all_gauges_) {
            const std::string file = find_module_file(module, folders_);
            if (file.empty()) {
                error = "cannot find module " + module;
                return false;
            }
            module_files_[module] = file;
        }
        // Each text is "name", "module!name" or either of them with ", parameters". It is split at
        // the first comma before '!' is looked for, so the parameters may hold both characters:
        // "other!alt, 5,6" gives the module "other", the gauge "alt" and the parameters "5,6".
        for (const std::string& text : options_.gauges) {
            PanelGauge line;
            line.key = "gauge" + std::to_string(window_.gauges.size());
            const std::size_t comma = text.find(',');
            std::string name = text.substr(0, comma);
            if (comma != std::string::npos) {
                std::string p = text.substr(comma + 1);
                // For nothing but spaces find_first_not_of gives npos; the cap at the size then
                // erases the whole text, and the parameters are set but empty.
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
        // Several gauges may share a module; its file is looked up once, and a failed search is
        // remembered as well.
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
            // The size is not set on this path; load() uses the box round the gauges when the
            // width or the height is 0.
            fault("note: " + why);
        }
    } else if (!side_by_side_) {
        std::tie(width_, height_) = declared_window_size(window_, nullptr);
    }
    if (background_png_.empty() && window_.background_color) {
        // The window's colour where no bitmap is: one pixel, stretched over it by the page.
        const auto [r, g, b] = *window_.background_color;
        // The colour as one 0x00RRGGBB word: (255, 128, 0) becomes 0xFF8000.
        Bitmap colour{.width = 1, .height = 1, .bits_per_pixel = 24, .pixels = {std::uint32_t(r) << 16 | g << 8 | b}};
        background_png_ = bitmap_png(colour);
    }
    return true;
}

// Copies the modules, starts a worker on the copies and takes over the list of gauges it reports.
// Used for the first load and for each reload; on failure it returns false with the reason in
// `error`, and the caller decides whether that ends the program or waits for a new file.
bool Session::load(std::string& error) {
    // Each load runs copies of the module files in a folder of its own: the
    // loader would hand back a module of the same path that is still mapped,
    // and the build may rewrite a file while it is loaded. Only the copies in
    // use are kept.
    std::error_code ec;
    // No worker is using the old copies by now: open() has not started one yet, and
    // watch_modules() calls unload() first.
    if (!load_dir_.empty()) fs::remove_all(load_dir_, ec);
    load_dir_ = temp_dir_ + "/load-" + std::to_string(++loads_);
    fs::create_directories(load_dir_, ec);
    for (const auto& [name, file] : module_files_) {
        if (file.empty()) continue;
        // The stamp is taken before the copy. If the file is rewritten during or after the
        // copying, its stamp no longer matches and watch_modules() notices; taken afterwards, it
        // could hide a change that the copy lacks.
        if (const auto stamp = stamp_of(file)) stamps_[name] = pending_[name] = *stamp;
        fs::copy_file(file, load_dir_ + "/" + name + ".so", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy module " + file + ": " + ec.message();
            return false;
        }
    }
    faulted_ = false;
    gauges_.clear();
    std::string executable = options_.worker;
    // Unless another worker program is given, the server's own executable is started as the
    // worker; the link leads to its path.
    if (executable.empty()) executable = fs::read_symlink("/proc/self/exe", ec).string();
    if (!memory_.ok()) {
        error = "cannot make the memory the module worker shares";
        return false;
    }
    worker_ = std::make_unique<ModuleWorker>(executable, memory_.fd(), memory_.get());
    if (!worker_->start(error)) {
        worker_.reset();
        return false;
    }
    Json lines = Json::array();
    for (const PanelGauge& line : window_.gauges) {
        // The optional fields are added below only where the line sets them, so a size that was
        // not given does not look like a size of 0.
        Json l{{"key", line.key}, {"module", line.module}, {"gauge", line.gauge}, {"x", line.x}, {"y", line.y}};
        if (line.width) l["width"] = *line.width;
        if (line.height) l["height"] = *line.height;
        if (line.parameters) l["parameters"] = *line.parameters;
        if (line.first_gauge) l["first_gauge"] = true;
        lines.push_back(std::move(l));
    }
    const std::optional<Json> reply = ask({{"request", "open"},
                                           {"lines", std::move(lines)},
                                           {"module", module_},
                                           {"all", all_gauges_},
                                           {"side_by_side", side_by_side_},
                                           {"folder", load_dir_}},
                                          kOpenSeconds);
    if (!reply) {
        error = faults_.empty() ? "the module worker did not start the panel" : faults_.back();
        return false;
    }
    if (reply->contains("error")) {
        error = (*reply)["error"].get<std::string>();
        worker_.reset();
        return false;
    }
    // The order is kept, because a place in gauges_ is also the gauge's number in requests to the
    // worker; pages use that number plus one.
    for (const Json& g : (*reply)["gauges"])
        gauges_.push_back({.name = g["name"], .label = g["label"], .key = g["key"], .shown = g["shown"],
                           .x = g["x"], .y = g["y"], .w = g["width"], .h = g["height"],
                           .bitmap_w = g["bitmap_width"], .bitmap_h = g["bitmap_height"], .mouse = g["mouse"]});
    // Only the first load finds the list empty. After that the lines are sent along with the
    // request, and a reload does not add them a second time.
    if (all_gauges_ && window_.gauges.empty())
        for (const Json& l : (*reply)["lines"]) {
            PanelGauge line;
            line.key = "gauge" + std::to_string(window_.gauges.size());
            line.module = l["module"];
            line.gauge = l["gauge"];
            window_.gauges.push_back(std::move(line));
        }
    // Drops the pictures of the load before and gives each gauge an empty list, whose count is the
    // bound draw() checks against.
    frames_.assign(gauges_.size(), {});
    if (width_ == 0 || height_ == 0 || side_by_side_) {
        // The box round all gauges.
        width_ = (*reply)["box"][0];
        height_ = (*reply)["box"][1];
    }
    return true;
}

void Session::unload() {
    worker_.reset();  // the worker takes every gauge down, in reverse order, and ends
    gauges_.clear();
}

// Records a message for the state and sends it to the pages, unless the same one was reported
// since the last reload.
void Session::fault(const std::string& said) {
    // The user knows the modules by the files they gave, not by our copies.
    std::string message = said;
    if (!load_dir_.empty())
        for (const auto& [name, file] : module_files_) {
            const std::string copy = load_dir_ + "/" + name + ".so";
            // The search goes on behind the path just put in, so inserted text is not searched
            // again; were the copy's path part of it, the loop would not end.
            for (std::size_t at = message.find(copy); at != std::string::npos; at = message.find(copy, at + file.size()))
                message.replace(at, copy.size(), file);
        }
    // Compared after the paths were put back, so the number of the load in a copy's folder does
    // not make an old message look new. The set also remembers messages that have since dropped
    // out of faults_.
    if (!fault_seen_.insert(message).second) return;  // each fault once, not every tick
    faults_.push_back(message);
    if (faults_.size() > kMaxFaults) faults_.erase(faults_.begin());
    broadcast_.message(Json{{"type", "fault"}, {"message", message}}.dump());
}

// Integers are cut towards zero and held within 32 bits before the cast, which is undefined for a
// double out of range: 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
void Session::set_value(const VariableInfo& info, double host) {
    if (info.integer) values_.set_integer(info.id, static_cast<std::int32_t>(std::clamp(std::trunc(host), -2147483648.0, 2147483647.0)));
    else values_.set_number(info.id, host);
}

// What the effects write goes through the same rounding as other values; an id without a
// description is stored as a plain number.
void Session::EffectStore::set(std::int32_t id, double value) {
    if (const VariableInfo* info = find_variable_id(id)) session.set_value(*info, value);
    else session.values_.set_number(id, value);
}

// Sends one request and waits at most `seconds`. No value means that there is no worker, or that
// it failed just now and has been dropped, so a caller that asks several times must stop or test
// worker_ again.
std::optional<Json> Session::ask(const Json& request, double seconds) {
    if (!worker_) return std::nullopt;
    std::string error;
    std::optional<Json> reply = worker_->ask(request, seconds, error);
    if (!reply) {
        // What it was doing, as it noted before each call into a module.
        const WorkerShared& where = *memory_.get();
        // The memory belongs to the session, not to the worker, so the last note can still be read
        // after the process has died.
        std::string doing = where.phase;
        // The number was written by another process and is checked against the lines before it is
        // used; otherwise the module's name, if there is one, has to do.
        if (where.gauge >= 0 && where.gauge < static_cast<std::int32_t>(window_.gauges.size())) {
            const PanelGauge& line = window_.gauges[static_cast<std::size_t>(where.gauge)];
            doing += " of " + line.key + " (" + line.module + "!" + line.gauge + ")";
        } else if (where.module[0] != '\0') {
            const auto file = module_files_.find(where.module);
            doing += std::string(" of ") + where.module + (file != module_files_.end() ? " (" + file->second + ")" : "");
        }
        // Set before state_json() is sent below, which reports it. A later load() clears it.
        faulted_ = true;
        worker_.reset();
        fault(error + " in " + doing + "; it is not called again until a module file changes");
        broadcast_.message(state_json().dump());
        return std::nullopt;
    }
    drain(*reply);
    return reply;
}

// Handles what may come with any reply; a list that is absent counts as empty. Key events arrive
// as pairs [event, value] and are applied in the order in which the worker gave them.
void Session::drain(const Json& reply) {
    for (const Json& f : reply.value("faults", Json::array())) fault(f.get<std::string>());
    for (const Json& n : reply.value("notes", Json::array())) fault("note: " + n.get<std::string>());
    std::vector<KeyEvent> events;
    for (const Json& e : reply.value("events", Json::array()))
        events.push_back({e[0].get<std::uint32_t>(), e[1].get<std::int32_t>()});
    apply_events(events);
    for (const Json& id : reply.value("sounds", Json::array()))
        broadcast_.message(Json{{"type", "sound"}, {"sound", id}, {"name", sound_name(id.get<int>())}}.dump());
}

void Session::apply_events(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) {
        Json message{{"type", "event"}, {"event", e.event}, {"value", e.value}, {"name", std::string(key_event_name(e.event))}};
        const bool taken = forward_to_flightgear(e, message);
        // An event that FlightGear took is not given to the effects as well, or it would act
        // twice. The page learns from "acted" whether either of them did something.
        message["acted"] = taken || effects_.apply(e.event, e.value, effect_values_);
        broadcast_.message(message.dump());
    }
}

// One step of time. Reloading comes first, then everything that moves values (the flight and its
// clicks, the effects, flightgear_tick()), then the drawing, so that the gauges show this tick's
// values and not those of the last.
void Session::tick() {
    std::lock_guard lock(mutex_);
    const Broadcast::Batch batch(broadcast_);  // the pages wake once a tick
    const double dt = options_.update_seconds;
    ++ticks_;
    if (ticks_ % kWatchTicks == 0) watch_modules();
    if (flight_ && playing_) {
        // Capped at the duration, so the last sample falls exactly on the end and the test below
        // stops the playing.
        flight_time_ = std::min(flight_time_ + dt, flight_->duration);
        sample_flight();
        // The flight's clicks that are due, on the first shown instance of their
        // gauge, as a real mouse makes them: the button down, then up.
        for (const FlightClick& c : clicks_->due(flight_time_)) {
            // A click earlier in this loop may have cost us the worker.
            if (!worker_ || faulted_) break;
            const auto g = std::find_if(gauges_.begin(), gauges_.end(),
                                        [&](const ServedGauge& s) { return s.shown && s.name == c.gauge; });
            if (g == gauges_.end()) {
                fault("note: flight line " + std::to_string(c.line) + " clicks " + c.gauge +
                      ", which the panel does not show");
                continue;
            }
            for (const std::uint32_t flags : {gauge::kMouseLeftSingle, gauge::kMouseLeftRelease})
                if (!ask({{"request", "click"}, {"gauge", g - gauges_.begin()}, {"x", c.x}, {"y", c.y}, {"flags", flags}},
                         kCallSeconds))
                    break;
        }
        if (flight_time_ >= flight_->duration) playing_ = false;
        broadcast_.message(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    }
    // After the clicks, so an effect that one of them started already moves in this tick.
    effects_.advance(dt, effect_values_);
    flightgear_tick();
    if (worker_ && !faulted_)
        if (const std::optional<Json> reply = ask({{"request", "tick"}, {"seconds", dt}}, kCallSeconds))
            draw(reply->value("frames", Json::array()), reply->value("wholes", Json::array()));
    // Also carries what page requests changed since the last tick: set_variable() and a seek store
    // values but do not send them.
    send_values();
}

// The worker counts gauges from 0, the pages from 1. The picture goes as base64 because JSON text
// cannot hold raw bytes.
std::string Session::frame_json(const Json& patch) const {
    const Json::binary_t& png = patch["png"].get_binary();
    return Json{{"type", "frame"},
                {"gauge", patch["gauge"].get<int>() + 1},
                {"tick", ticks_.load()},
                {"mode", patch["mode"]},
                {"x", patch["x"]},
                {"y", patch["y"]},
                {"width", patch["width"]},
                {"height", patch["height"]},
                {"png", base64(std::string(png.begin(), png.end()))}}
        .dump();
}

// Keeps in frames_, for each gauge, the last whole picture followed by the patches sent after it;
// a page that joins replays them in that order. After a whole picture and two patches the list has
// three messages, and the next whole picture brings it back to one.
void Session::draw(const Json& frames, const Json& wholes) {
    // Encoded once for every page: each page's stream shares the message.
    for (const Json& f : frames) {
        const std::size_t i = f["gauge"];
        if (i >= frames_.size()) continue;
        std::string message = frame_json(f);
        const int id = static_cast<int>(i + 1);
        if (f["mode"] == "whole") {
            frames_[i].assign(1, message);
            broadcast_.frame(id, message);
        } else {
            // Sent before the move below, which takes the text out of `message`.
            broadcast_.patch(id, message);
            frames_[i].push_back(std::move(message));
        }
    }
    // Whole pictures of the state just sent, for the pages that join from now on.
    for (const Json& f : wholes) {
        // Not broadcast: pages already connected have reached the same picture through the
        // patches. Storing it only keeps the list for newcomers short.
        const std::size_t i = f["gauge"];
        if (i < frames_.size()) frames_[i].assign(1, frame_json(f));
    }
}

// The tracked variables by id, converted by from_host() for the page. Without `all`, only those
// that differ from what sent_ holds or were not sent before; the comparison is made on the stored
// value, before the conversion.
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
    // The namespace is needed: inside the class the plain name means this method.
    panelhost::sample_flight(*flight_, flight_time_, values_);
    for (const FlightTrack& track : flight_->tracks) {
        tracked_.insert(track.column.id);
        // An effect still running on a variable of the flight would overwrite the value just
        // sampled.
        effects_.stop(track.column.id);
    }
}

// The difference has to be worked out before sent_ is brought up to date, or there would be
// nothing left to send.
void Session::send_values() {
    Json changed = values_json(false);
    if (changed.empty()) return;
    for (const std::int32_t id : tracked_) sent_[id] = values_.value(id);
    broadcast_.message(Json{{"type", "values"}, {"values", std::move(changed)}}.dump());
}

// Null without a flight, which the messages pass on as it is. The pages get the name of the file,
// not its folder.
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

// The page's description of the window. The ids count from 1 in the order of gauges_, as gauge()
// expects them back; gauges that are not shown are listed too, so the numbers stay in step.
Json Session::panel() {
    std::lock_guard lock(mutex_);
    Json gauges = Json::array();
    int id = 0;
    for (const ServedGauge& g : gauges_)
        gauges.push_back({{"id", ++id},
                          {"name", g.name},
                          {"label", g.label},
                          {"shown", g.shown},
                          {"x", g.x},
                          {"y", g.y},
                          {"width", g.w},
                          {"height", g.h},
                          {"bitmap_width", g.bitmap_w},
                          {"bitmap_height", g.bitmap_h},
                          {"mouse", g.mouse}});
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

// The caller holds mutex_. Gives a new page the messages that bring it up to date, with each
// gauge's whole picture ahead of its patches, since a patch means something only on top of the
// picture before it.
std::vector<std::string> Session::snapshot_locked() {
    std::vector<std::string> out;
    out.push_back(state_json().dump());
    out.push_back(Json{{"type", "values"}, {"values", values_json(true)}}.dump());
    out.push_back(Json{{"type", "flight"}, {"flight", flight_json()}}.dump());
    if (flightgear_) out.push_back(flightgear_message());
    for (const std::vector<std::string>& gauge : frames_) out.insert(out.end(), gauge.begin(), gauge.end());
    return out;
}

// Turns a page's id, counted from 1, into the gauge. An id out of range gives 404, a gauge that
// exists but could not be shown 409. The caller holds mutex_.
Session::ServedGauge& Session::gauge(int id) {
    if (id < 1 || id > static_cast<int>(gauges_.size()))
        throw RequestError(404, "no gauge " + std::to_string(id) + " on this panel");
    ServedGauge& g = gauges_[static_cast<std::size_t>(id - 1)];
    if (!g.shown) throw RequestError(409, g.label + " is not loaded; it is drawn as a box");
    return g;
}

Json Session::set_variable(const std::string& name, double value) {
    std::lock_guard lock(mutex_);
    const std::optional<VariableName> variable = resolve_variable(name);
    if (!variable || variable->info == nullptr) {
        // The name as the message shows it: a control character (a NUL too,
        // which would end the message) as \xHH.
        std::string shown;
        // At most 64 bytes of the name are shown. A tab becomes \x09, and bytes from 0x80 up pass
        // unchanged. The buffer of 5 holds the four characters and the closing NUL.
        for (const char c : name.substr(0, 64)) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b != 0x7F) {
                shown += c;
                continue;
            }
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            shown += hex;
        }
        throw RequestError(400, unknown_variable_message(shown));
    }
    const VariableInfo& info = *variable->info;
    // The test for a finite number is needed beside the limit: NaN compares false with everything
    // and would pass the second test.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        throw RequestError(400, "value of \"" + name + "\" must be a finite number within 1e9");
    double host = host_value(*variable, value);
    // Cut here as well as in set_value(), so that the reply names the value really stored: 2.7 is
    // answered as 2.
    if (info.integer) host = std::trunc(host);
    // From now on the variable is sent to the pages, even if no shown gauge reads it.
    tracked_.insert(info.id);
    set_value(info, host);
    // Otherwise an effect under way would soon move the variable off the value the user chose.
    effects_.stop(info.id);
    // Answered in the unit the name stands for: converted back for a friendly name, the host's own
    // value for any other.
    return {{"variable", name}, {"id", info.id}, {"value", variable->friendly ? from_host(info, host) : host}};
}

// The gauge's background size, the bounds of the points a page may send; a
// gauge without its background is clicked within its box on the panel.
static std::pair<int, int> background_size(int bitmap_w, int bitmap_h, int w, int h) {
    return bitmap_w > 0 ? std::pair{bitmap_w, bitmap_h} : std::pair{w, h};
}

// Passes a mouse action at a point of the gauge's background to the worker. `flags` counts only
// for a plain click; the other actions set their own.
Json Session::click(int id, int x, int y, std::uint32_t flags, MouseAction action) {
    std::lock_guard lock(mutex_);
    const ServedGauge& g = gauge(id);
    const auto [w, h] = background_size(g.bitmap_w, g.bitmap_h, g.w, g.h);
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw RequestError(400, "point (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside " + g.label +
                                    " (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    if (faulted_ || !worker_) throw RequestError(409, "a module crashed; it is not called until its file changes");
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
    const std::optional<Json> reply =
        ask({{"request", "click"}, {"gauge", id - 1}, {"x", x}, {"y", y}, {"flags", flags}}, kCallSeconds);
    if (!reply) throw RequestError(500, faults_.back());
    if (reply->contains("error")) throw RequestError(500, (*reply)["error"].get<std::string>());
    Json sent = Json::array();
    // Listed for the reply only: ask() has already applied these events and told the pages.
    for (const Json& e : reply->value("events", Json::array())) sent.push_back({{"event", e[0]}, {"value", e[1]}});
    return {{"click", id}, {"hit", (*reply)["hit"]}, {"row", (*reply)["row"]}, {"events", std::move(sent)}};
}

// Accepts the same points as click(), so wherever a page may click it may also ask for the help
// text and the cursor.
Json Session::help(int id, int x, int y) {
    std::lock_guard lock(mutex_);
    const ServedGauge& g = gauge(id);
    const auto [w, h] = background_size(g.bitmap_w, g.bitmap_h, g.w, g.h);
    if (x < 0 || y < 0 || x >= w || y >= h) throw RequestError(400, "point is outside the gauge");
    if (faulted_ || !worker_) throw RequestError(409, "a module crashed; it is not called until its file changes");
    const std::optional<Json> reply = ask({{"request", "help"}, {"gauge", id - 1}, {"x", x}, {"y", y}}, kCallSeconds);
    if (!reply) throw RequestError(500, faults_.back());
    if (reply->contains("error")) throw RequestError(500, (*reply)["error"].get<std::string>());
    return {{"help", (*reply)["help"]}, {"cursor", (*reply)["cursor"]}};
}

// Changes the playing and tells every page the new state, not only the one that asked.
Json Session::flight_control(const std::string& action, std::optional<double> time) {
    std::lock_guard lock(mutex_);
    if (!flight_) throw RequestError(409, "no flight is loaded (start the server with --flight FILE.csv)");
    if (action == "play") {
        // Playing from the end starts over, and the clicks are made again. The values follow with
        // the next tick, which samples the flight while it plays.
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
        // Sampled at once, because tick() samples only while playing and a paused flight would
        // otherwise keep its old values.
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

// The bytes of a sound as the worker gives them, copied out of the reply, which ends with this
// call. No value when there is no worker or it has no such sound.
std::optional<std::vector<unsigned char>> Session::wave(int id) {
    std::lock_guard lock(mutex_);
    if (faulted_ || !worker_) return std::nullopt;
    const std::optional<Json> reply = ask({{"request", "wave"}, {"id", id}}, kCallSeconds);
    if (!reply || !reply->contains("wav")) return std::nullopt;
    const Json::binary_t& bytes = (*reply)["wav"].get_binary();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::optional<std::string> Session::picture(int id) {
    std::lock_guard lock(mutex_);
    // Called for its checks alone: it throws for an id that is unknown or not shown.
    gauge(id);
    if (faulted_ || !worker_) throw RequestError(409, "a module crashed; it is not called until its file changes");
    const std::optional<Json> reply = ask({{"request", "picture"}, {"gauge", id - 1}}, kCallSeconds);
    if (!reply) throw RequestError(500, faults_.back());
    if (!reply->contains("png")) return std::nullopt;
    const Json::binary_t& png = (*reply)["png"].get_binary();
    return std::string(png.begin(), png.end());
}

// Reloads once a file differs from the one loaded and two looks in a row find it the same. With A
// loaded, a look that finds B only notes it as pending; if the next finds B again the modules are
// reloaded, but if it finds C the waiting starts anew.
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
    // After a reload a fault seen before is news again and must be reported.
    fault_seen_.clear();
    // load() notes a file's stamp before copying it, so a file that fails to load is not tried
    // again at each look but only when it changes.
    if (!load(error)) {
        faulted_ = true;  // wait for the next change
        worker_.reset();
        fault("reload failed: " + error);
        broadcast_.message(state_json().dump());
        return;
    }
    broadcast_.message(state_json().dump());
    broadcast_.message(Json{{"type", "reload"}, {"loads", loads_}}.dump());
}

void Session::start() {
    // Set before the thread exists; its loop would otherwise end at the first test.
    running_ = true;
    thread_ = std::thread([this] {
        using clock = std::chrono::steady_clock;
        const auto period =
            std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options_.update_seconds));
        auto next = clock::now();
        while (running_) {
            tick();
            // Counted from the planned time and not from the end of the tick, so the time a tick
            // takes does not add up to a drift.
            next += period;
            const auto now = clock::now();
            if (next < now) next = now;  // fell behind: do not race to catch up
            std::this_thread::sleep_until(next);
        }
    });
}

// Must be called without mutex_, as the thread may be waiting for it in tick(). It returns once
// the current tick and its sleep are over, and closes the broadcast after that, so no tick sends
// on a closed one. A second call finds nothing left to join.
void Session::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    broadcast_.close();
}

} // namespace panelhost
