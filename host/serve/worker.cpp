/*
 * Runs the gauge modules in a child process and talks to it over two pipes. On the server's side
 * ModuleWorker starts the child, and its ask() sends one request and waits for one reply; a
 * failure on the way ends the child, so the stream is not used again half read. On the child's
 * side serve_worker_main loops over the requests and hands each to Worker::handle. An "open"
 * request has to come first, since it builds the run that the others work on. Variables do not
 * travel in the messages: they lie in a WorkerShared mapping, where the worker also notes what it
 * is about to call, so the note outlives a crash.
 */
#include "host/serve/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "host/core/platform.h"
#include "host/draw/render.h"
#include "host/panel/run.h"
#include "host/serve/patch.h"
#include "platform/standin_control.h"

extern char** environ;

namespace panelhost {
namespace {

// Both sides rely on these numbers: start() puts the descriptors there and serve_worker_main uses
// them unasked. kShared has to stay the highest, as start() closes everything above it in the
// child.
constexpr int kRequests = 3, kReplies = 4, kShared = 5;  // the worker's descriptors
constexpr std::uint32_t kMaxMessage = 256u << 20;        // a reply with every frame of a big panel fits
constexpr int kLayoutGap = 12;                           // design pixels between gauges laid out side by side
constexpr int kLayoutWidth = 1100;                       // a row of gauges wraps past this width

// A pipe may take fewer bytes than offered, so the rest is written in further rounds. False means
// the other end is gone or the write failed, perhaps with part of the message already sent.
bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A message is CBOR (pictures and sounds travel as bytes) behind its length.
bool send_message(int fd, const Json& message) {
    const std::vector<std::uint8_t> bytes = Json::to_cbor(message);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    // Lowest byte first, whatever the machine's own order: a message of 300 bytes (0x12C) is
    // preceded by 2C 01 00 00.
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    return write_all(fd, length, 4) && write_all(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// None for bytes that are no message.
std::optional<Json> decode(const std::string& bytes) {
    // The last argument turns exceptions off, so malformed bytes come back as a discarded value.
    // Anything but an object is refused too, because the callers look up keys with value(), which
    // throws on other types.
    Json j = Json::from_cbor(bytes, true, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

enum class Read { ok, ended, late };

// Reads exactly `n` bytes by `deadline` (none: wait as long as it takes).
Read read_all(int fd, char* p, std::size_t n, std::optional<std::chrono::steady_clock::time_point> deadline) {
    while (n > 0) {
        if (deadline) {
            // The time left is worked out again on each pass, so bytes that trickle in cannot
            // stretch the deadline. Less than a whole millisecond rounds down to 0 and counts as
            // late.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return Read::late;
            pollfd pfd{fd, POLLIN, 0};
            // The cap keeps the count within the int that poll takes.
            const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return Read::late;
            if (r < 0) return Read::ended;
        }
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 bytes is end of file: the other side closed its end, possibly in the middle
        // of a message.
        if (got <= 0) return Read::ended;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return Read::ok;
}

// The one deadline covers the length and the body together. After any result but ok the stream may
// stand in the middle of a message, so the caller must not read from it again.
Read read_message(int fd, std::string& out, std::optional<std::chrono::steady_clock::time_point> deadline) {
    unsigned char length[4];
    if (const Read r = read_all(fd, reinterpret_cast<char*>(length), 4, deadline); r != Read::ok) return r;
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not
    // fit an int. The bytes 2C 01 00 00 give back 300.
    const std::uint32_t n = length[0] | length[1] << 8 | length[2] << 16 | std::uint32_t(length[3]) << 24;
    // Checked before the buffer is sized, so a garbled length does not ask for gigabytes.
    if (n > kMaxMessage) return Read::ended;
    out.resize(n);
    return read_all(fd, out.data(), n, deadline);
}

// A descriptor that is not one of 0 to 9, so that the worker's dup2s to 3, 4
// and 5 never meet it.
int high_copy(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 10); }

} // namespace

// --- The server's side ---------------------------------------------------------

WorkerMemory::WorkerMemory() {
    // The memory has no name in the file system; a worker gets it only as a descriptor passed on
    // by start(). ftruncate has to come before its use, because touching a mapping beyond the end
    // of the file raises SIGBUS.
    fd_ = ::memfd_create("panelhost-panel", MFD_CLOEXEC);
    if (fd_ < 0 || ::ftruncate(fd_, sizeof(WorkerShared)) != 0) return;
    void* mapped = ::mmap(nullptr, sizeof(WorkerShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped != MAP_FAILED) shared_ = static_cast<WorkerShared*>(mapped);  // a new memory file reads 0
}

// A worker that still has the memory mapped keeps it: the kernel frees it with the last mapping
// and descriptor.
WorkerMemory::~WorkerMemory() {
    if (shared_ != nullptr) ::munmap(shared_, sizeof(WorkerShared));
    if (fd_ >= 0) ::close(fd_);
}

// shared_fd is borrowed: start() passes a copy of it to the child, and this class does not close
// the original.
ModuleWorker::ModuleWorker(std::string executable, int shared_fd, const WorkerShared* shared)
    : executable_(std::move(executable)), shared_fd_(shared_fd), shared_(shared) {}

ModuleWorker::~ModuleWorker() { kill_worker(); }

// Call it only when no worker is running, because success overwrites pid_ and both pipe ends. On
// failure the descriptors made here are closed again and error holds the message.
bool ModuleWorker::start(std::string& error) {
    // A write to a worker that has just died must be an error we report,
    // not a signal that ends the server.
    ::signal(SIGPIPE, SIG_IGN);
    // The worker reads to[0] and writes from[1]; the server keeps to[1] and from[0]. The server
    // must close its copies of the worker's ends: while it held from[1] open, a dead worker would
    // never show as end of file. Close-on-exec keeps the ends out of other child processes for the
    // same reason.
    int to[2], from[2];
    if (::pipe2(to, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the module worker: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(from, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the module worker: ") + std::strerror(errno);
        ::close(to[0]), ::close(to[1]);
        return false;
    }
    // Without the copies, a pipe end that happened to be descriptor 3 or 4 could be overwritten
    // before its turn: were from[1] equal to 3, the first dup2 would replace it with the request
    // pipe.
    const int child_in = high_copy(to[0]), child_out = high_copy(from[1]), child_shared = high_copy(shared_fd_);
    ::close(to[0]), ::close(from[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not carry close-on-exec, so these three survive the exec
    // while the high copies do not.
    posix_spawn_file_actions_adddup2(&actions, child_in, kRequests);
    posix_spawn_file_actions_adddup2(&actions, child_out, kReplies);
    posix_spawn_file_actions_adddup2(&actions, child_shared, kShared);
    // Also closes server descriptors that were opened without close-on-exec, which the worker
    // would otherwise hold open.
    posix_spawn_file_actions_addclosefrom_np(&actions, kShared + 1);
    // A group of its own, so that a Ctrl-C meant for the server does not end
    // it first; no signal blocked (the server blocks SIGINT and SIGTERM in its
    // threads for the one that waits for them).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // An ignored signal stays ignored across exec, so the SIG_IGN set above would pass to the
    // worker unless it is put back to the default here.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group whose number is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The attributes set above count only if their flags are named here; a new attribute needs its
    // flag as well.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // argv wants writable char pointers, so the words are held in strings that live until the
    // spawn returns.
    std::string name = executable_, verb = "serve-worker";
    char* argv[] = {name.data(), verb.data(), nullptr};
    // posix_spawn returns the error number itself and need not set errno, which is why the message
    // below uses spawned.
    const int spawned = posix_spawn(&pid_, executable_.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(child_in), ::close(child_out), ::close(child_shared);
    if (spawned != 0) {
        // After a failed spawn the content of pid_ is not defined; -1 makes ask() and
        // kill_worker() see no worker.
        pid_ = -1;
        ::close(to[1]), ::close(from[0]);
        error = "cannot start the module worker " + executable_ + ": " + std::strerror(spawned);
        return false;
    }
    to_worker_ = to[1];
    from_worker_ = from[0];
    return true;
}

// Requests and replies carry no number, so they match only by order. That is why a late worker is
// ended rather than left alone: its reply would be taken for the answer to the next request. After
// any failure here the worker is gone, and start() is needed before another ask().
std::optional<Json> ModuleWorker::ask(const Json& request, double seconds, std::string& error) {
    if (pid_ <= 0) {
        error = "the module worker is not running";
        return std::nullopt;
    }
    if (!send_message(to_worker_, request)) {
        // A failed write does not say what happened, so the empty text lets ended() tell it from
        // the exit status.
        error = ended("");
        return std::nullopt;
    }
    std::string text;
    // The clock starts once the whole request is written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                 std::chrono::duration<double>(seconds));
    switch (read_message(from_worker_, text, deadline)) {
    case Read::ok: break;
    case Read::late:
        error = ended("the module did not answer within " + Json(seconds).dump() + " s");
        return std::nullopt;
    case Read::ended:
        error = ended("");
        return std::nullopt;
    }
    std::optional<Json> reply = decode(text);
    if (!reply) error = ended("the module worker answered with something that is not a reply");
    return reply;
}

// Ends the worker first, since only that yields its status. A reason given by the caller wins,
// because the status of a worker we had to kill would read as a crash. With none given, a worker
// that died of SIGSEGV is reported as a crash with that signal's name.
std::string ModuleWorker::ended(const std::string& how) {
    const int status = kill_worker();
    if (!how.empty()) return how;
    if (WIFSIGNALED(status)) return std::string("the module crashed (") + strsignal(WTERMSIG(status)) + ")";
    return "the module worker ended (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Closing the pipes comes before the wait: end of file on its requests is what makes an idle
// worker leave its loop. Calling it again is harmless, as pid_ is -1 by then and the result is 0.
int ModuleWorker::kill_worker() {
    if (to_worker_ >= 0) ::close(to_worker_);
    if (from_worker_ >= 0) ::close(from_worker_);
    to_worker_ = from_worker_ = -1;
    int status = 0;
    if (pid_ <= 0) return status;
    // It ends on its own when its requests end (or has ended: a crash); one
    // that does not within a moment is killed.
    for (int i = 0; i < 50; ++i) {
        // WNOHANG gives 0 while the worker still runs, so the loop allows it about 50 times 2 ms,
        // or 100 ms, before SIGKILL. pid_ is cleared once the process is reaped, because the
        // system may give that number to another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

// --- The worker's side -----------------------------------------------------------

namespace {

// Serves one request at a time in the child process. open() fills window_, run_, renderers_ and
// sent_, and the later requests use them. It appends to window_ and does not clear it, so a worker
// opens one panel in its life.
class Worker {
public:
    explicit Worker(WorkerShared* shared) : shared_(shared), values_(shared->values) { note({}, nullptr, "idle"); }

    // Each request gets exactly one reply; a refusal is an "error" key in it.
    Json handle(const Json& request) {
        const std::string what = request.value("request", "");
        Json reply = Json::object();
        if (what == "open") open(request, reply);
        else if (what == "tick") tick(request.value("seconds", 0.0), reply);
        else if (what == "click") click(request, reply);
        else if (what == "help") help(request, reply);
        else if (what == "wave") wave(request.value("id", -1), reply);
        else if (what == "picture") picture(request, reply);
        else reply["error"] = "unknown request \"" + what + "\"";
        // Drained whatever the request's outcome, so an open that fails on a missing gauge still
        // reports the faults met so far. "idle" comes last, when no module is being called any
        // more.
        if (run_) drain(reply);
        note({}, nullptr, "idle");
        return reply;
    }

private:
    // Which module and gauge the next call into a module is for, and its phase.
    void note(const std::string& module, const PlacedGauge* g, const char* phase) {
        // strncpy writes no terminator when the text fills the field, so the last byte is set by
        // hand and longer names are cut. The gauge is its index in window_.gauges, from the
        // distance between pointers, or -1 when the call is for no particular gauge.
        std::strncpy(shared_->module, module.c_str(), sizeof shared_->module - 1);
        shared_->module[sizeof shared_->module - 1] = '\0';
        shared_->gauge = -1;
        if (g != nullptr && g->config != nullptr && !window_.gauges.empty())
            shared_->gauge = static_cast<std::int32_t>(g->config - window_.gauges.data());
        std::strncpy(shared_->phase, phase, sizeof shared_->phase - 1);
        shared_->phase[sizeof shared_->phase - 1] = '\0';
    }

    // Builds the list of gauges, starts the run, updates it once and replies with each gauge's
    // place, the lines and the size of the box around them.
    void open(const Json& request, Json& reply) {
        const bool side_by_side = request.value("side_by_side", false);
        const std::string folder = request.value("folder", "");
        for (const Json& l : request.value("lines", Json::array())) {
            PanelGauge line;
            line.key = l.value("key", "");
            line.module = l.value("module", "");
            line.gauge = l.value("gauge", "");
            line.x = l.value("x", 0);
            line.y = l.value("y", 0);
            // Copied only when present, so that a missing size keeps PanelGauge's default and is
            // not mistaken for a size of 0, which has a meaning of its own.
            if (l.contains("width")) line.width = l["width"].get<int>();
            if (l.contains("height")) line.height = l["height"].get<int>();
            if (l.contains("parameters")) line.parameters = l["parameters"].get<std::string>();
            line.first_gauge = l.value("first_gauge", false);
            window_.gauges.push_back(std::move(line));
        }
        if (request.value("all", false)) {
            // Every gauge of the module, in its table's order.
            const std::string module = request.value("module", "");
            const std::string file = find_module_file(module, {folder});
            // Opened only to read the table. The names are copied into the lines, as the probe
            // goes at the end of this block.
            LoadedModule probe;
            std::string error;
            note(module, nullptr, "load");
            if (file.empty() || !probe.open(file, error)) {
                reply["error"] = file.empty() ? "cannot find module " + module : error;
                return;
            }
            // The table ends at a null pointer; entries without a name are skipped. Keys count the
            // lines already there, so with none in the request they run gauge0, gauge1 and on
            // without holes.
            for (gauge::GaugeHeader* const* g = probe.gauge_table(); *g != nullptr; ++g)
                if ((*g)->name != nullptr) {
                    PanelGauge line;
                    line.key = "gauge" + std::to_string(window_.gauges.size());
                    line.module = module;
                    line.gauge = (*g)->name;
                    window_.gauges.push_back(std::move(line));
                }
        }
        // Made only once window_.gauges is complete: the placed gauges point into that vector, and
        // a later push_back could move its elements.
        run_ = std::make_unique<PanelRun>(
            window_, std::vector<std::string>{folder},
            RunOptions{.values = &values_,
                       .stop_on_fault = false,
                       .keep_events = true,
                       .before_call = [this](const std::string& module, const PlacedGauge* g, const char* phase) {
                           note(module, g, phase);
                       }});
        // Only side by side is a missing gauge an error. In a panel's own layout it stays in the
        // list with "shown" false, so the numbering holds.
        if (side_by_side)
            for (const PlacedGauge& g : run_->gauges())
                if (g.instance == nullptr) {
                    reply["error"] = "module " + g.config->module + " has no gauge \"" + g.config->gauge + "\"";
                    return;
                }
        run_->tick(0);
        // One entry for each gauge, at the same index. An empty diff marks a gauge of which
        // nothing was sent yet, and tick() then sends its first picture whole.
        sent_.assign(run_->gauges().size(), Sent{});
        for (const PlacedGauge& g : run_->gauges())
            if (g.module != nullptr && !renderers_.count(g.module))
                renderers_[g.module] = std::make_unique<GaugeRenderer>(*g.module->bitmaps, false);
        int x = 0, y = 0, row_height = 0, width = 0, height = 0;
        Json gauges = Json::array(), lines = Json::array();
        for (PlacedGauge& g : run_->gauges()) {
            run_->place(g);
            const auto [bw, bh] = background_size(g);
            if (side_by_side) {
                // Laid out here: each gauge at its own size, in rows.
                if (bw > 0) {
                    // A gauge without a background keeps the size it already has.
                    g.w = bw;
                    g.h = bh;
                }
                // Gauges 500, 500 and 300 wide: the first two go to x 0 and 512, and the third
                // would reach 1024 + 300 = 1324, past 1100, so it starts a new row. The test for x
                // > 0 keeps a gauge wider than the limit from leaving an empty row above itself.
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
            // An invisible gauge (a size of 0: sound, logic) runs, and shows nothing.
            if (g.config->invisible()) g.w = g.h = 0;
            // The box runs from 0,0 to the farthest right and bottom edges, so the gap after the
            // last gauge of a row does not count.
            width = std::max(width, g.x + g.w);
            height = std::max(height, g.y + g.h);
            // The position in this array, from 0, is the gauge number that later requests send and
            // that frames carry.
            gauges.push_back({{"name", g.config->gauge},
                              {"label", g.label},
                              {"key", g.config->key},
                              {"shown", g.instance != nullptr},
                              {"x", g.x},
                              {"y", g.y},
                              {"width", g.w},
                              {"height", g.h},
                              {"bitmap_width", bw},
                              {"bitmap_height", bh},
                              {"mouse", g.instance ? mouse_boxes(g.instance->driver->mouse(*g.instance)) : Json::array()}});
            lines.push_back({{"module", g.config->module}, {"gauge", g.config->gauge}});
        }
        reply["gauges"] = std::move(gauges);
        reply["lines"] = std::move(lines);
        reply["box"] = {width, height};
    }

    // The gauge's background size; 0 when it has none.
    static std::pair<int, int> background_size(const PlacedGauge& g) {
        // The background is the bitmap of the first entry in the gauge's state list.
        if (g.instance == nullptr || g.instance->state.empty()) return {0, 0};
        const Bitmap* b = g.module->bitmaps->get(g.instance->state.front().bitmap);
        return b ? std::pair{b->width, b->height} : std::pair{0, 0};
    }

    // Turns the module's nested mouse table into a flat list of boxes in gauge coordinates. A
    // row's box is relative to its parent's, so a child at 5,5 in a parent at 10,20 comes out at
    // 15,25. The table carries no length, so the walk also stops at an unknown kind, an unmatched
    // end of parent or kMaxMouseRows.
    static Json mouse_boxes(const gauge::MouseRect* list) {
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
            // Pushed before the empty box is skipped below: its children still need its origin,
            // and its end row must find it to pop.
            if (!child) open.push_back(box);
            if (box.w <= 0 || box.h <= 0) continue;  // the whole gauge
            // "row" is the index in the module's table, which differs from the position in this
            // list once rows are skipped.
            out.push_back({{"row", i}, {"kind", child ? "child" : "parent"}, {"x", box.x}, {"y", box.y},
                           {"w", box.w}, {"h", box.h}, {"cursor", row.cursor}, {"help", row.help_id},
                           {"event", row.event}, {"function", row.function != nullptr}});
        }
        return out;
    }

    // Updates the gauges, then draws those whose state changed. "frames" holds what changed in
    // this tick; "wholes" holds fresh whole pictures that replace a long run of patches.
    void tick(double seconds, Json& reply) {
        if (!run_) return;
        run_->tick(seconds);
        Json frames = Json::array(), wholes = Json::array();
        auto& gauges = run_->gauges();
        for (std::size_t i = 0; i < gauges.size(); ++i) {
            PlacedGauge& g = gauges[i];
            if (g.instance == nullptr || !g.instance->updated || g.config->invisible()) continue;
            note(g.config->module, &g, "draw");
            // On a panel the background's pure black is transparent too, as
            // the simulator lets the panel show round a round instrument.
            const GaugeRenderer::Frame& frame = renderers_.at(g.module)->frame(*g.instance);
            // A gauge that cannot be drawn costs only its own frame; the fault leaves with this
            // same reply, through drain().
            if (!frame.result.ok) {
                faults_.push_back(g.config->key + ": cannot draw " + g.label + ": " + frame.result.error);
                continue;
            }
            for (int id : frame.result.missing_bitmaps)
                notes_.push_back(g.label + " is drawn without bitmap " + std::to_string(id));
            Sent& sent = sent_[i];
            if (!frame.redrawn && !sent.diff.empty()) continue;  // nothing moved: nothing to send
            const std::optional<PicturePatch> patch = sent.diff.next(frame.surface);
            if (!patch) continue;  // drawn again, the same pixels
            // A patch builds on the pictures before it, so none that next() gives may be dropped:
            // a page would then show a wrong picture from there on.
            frames.push_back(patch_json(i, *patch));
            // The server keeps, for a page that joins, the whole picture and
            // the patches since; past twice the picture's bytes in patches, a
            // new whole picture is cheaper to keep and to send.
            if (patch->mode == PicturePatch::Mode::whole) {
                sent.whole_bytes = patch->png.size();
                sent.since_whole = 0;
            } else if ((sent.since_whole += patch->png.size()) > 2 * sent.whole_bytes) {
                // With a whole picture of 10,000 bytes and patches of 8,000, the sums 8,000 and
                // 16,000 pass; the third makes 24,000, over 20,000, and brings a new whole
                // picture. That patch is in "frames" all the same.
                const PicturePatch whole = sent.diff.whole();
                sent.whole_bytes = whole.png.size();
                sent.since_whole = 0;
                wholes.push_back(patch_json(i, whole));
            }
        }
        reply["frames"] = std::move(frames);
        reply["wholes"] = std::move(wholes);
    }

    static Json patch_json(std::size_t gauge, const PicturePatch& p) {
        return {{"gauge", static_cast<int>(gauge)}, {"mode", patch_mode_name(p.mode)}, {"x", p.x}, {"y", p.y},
                {"width", p.width}, {"height", p.height}, {"png", Json::binary({p.png.begin(), p.png.end()})}};
    }

    // Returns null with the error already in the reply, so callers just return. A missing number
    // reads as -1 and is refused, as is a gauge that has no instance.
    PlacedGauge* gauge_arg(const Json& request, Json& reply) {
        const int i = request.value("gauge", -1);
        if (!run_ || i < 0 || i >= static_cast<int>(run_->gauges().size()) ||
            run_->gauges()[static_cast<std::size_t>(i)].instance == nullptr) {
            reply["error"] = "no such gauge";
            return nullptr;
        }
        return &run_->gauges()[static_cast<std::size_t>(i)];
    }

    void click(const Json& request, Json& reply) {
        PlacedGauge* g = gauge_arg(request, reply);
        if (g == nullptr) return;
        const MouseHit hit =
            run_->click(*g, {request.value("x", 0), request.value("y", 0)}, request.value("flags", 0u));
        // hit.child is followed only when the click acted. A row with both a function and an event
        // answers "function". Key events the click caused go out in this reply's "events".
        reply["hit"] = !hit.acted ? "none" : hit.child->function != nullptr ? "function" : "event";
        reply["row"] = hit.row;
    }

    void help(const Json& request, Json& reply) {
        PlacedGauge* g = gauge_arg(request, reply);
        if (g == nullptr) return;
        try {
            // This goes straight to the module's host and not through run_, so an exception has to
            // be caught here; otherwise it would leave the request loop and end the worker.
            const MouseHit hit = g->module->host->help(*g->instance, {request.value("x", 0), request.value("y", 0)});
            reply["help"] = hit.help_id;
            reply["cursor"] = hit.cursor;
        } catch (const std::exception& e) {
            reply["error"] = e.what();
        }
    }

    // A gauge's picture as last sent, whole.
    void picture(const Json& request, Json& reply) {
        if (gauge_arg(request, reply) == nullptr) return;
        // Taken from the diff, not drawn anew, so it matches the patches already sent. Before the
        // first frame it is empty and the reply has no "png".
        const PicturePatch whole = sent_[request.value("gauge", 0u)].diff.whole();
        if (!whole.png.empty()) reply["png"] = Json::binary({whole.png.begin(), whole.png.end()});
    }

    void wave(int id, Json& reply) {
        if (!run_) return;
        // Modules are searched in panel order and the first with this id wins. When none has it
        // the reply carries no "wav".
        for (const PlacedGauge& g : run_->gauges()) {
            if (g.module == nullptr) continue;
            note(g.config->module, &g, "resources");
            if (const auto bytes = module_resource(g.module->module, ResourceType::wave, id)) {
                reply["wav"] = Json::binary({bytes->begin(), bytes->end()});
                return;
            }
        }
    }

    // What the modules did since the last reply.
    void drain(Json& reply) {
        // The lists are emptied as they are read, so each fault, note, event and sound is reported
        // once.
        Json faults = Json::array(), notes = Json::array(), events = Json::array(), sounds = Json::array();
        for (const RunFault& f : run_->take_faults()) faults.push_back(f.message);
        for (std::string& f : faults_) faults.push_back(std::move(f));
        faults_.clear();
        for (const std::string& n : run_->take_notes()) notes.push_back(n);
        for (std::string& n : notes_) notes.push_back(std::move(n));
        notes_.clear();
        for (const KeyEvent& e : run_->take_events()) events.push_back({e.event, e.value});
        for (const standin::SoundOp& op : standin::take_sound_ops()) {
            // Of the sound operations only the starts are passed on, each as the number in its
            // "sound" field.
            if (op.op != "play") continue;
            for (const standin::SoundField& f : op.fields)
                if (f.key == "sound") sounds.push_back(f.number);
        }
        reply["faults"] = std::move(faults);
        reply["notes"] = std::move(notes);
        reply["events"] = std::move(events);
        reply["sounds"] = std::move(sounds);
    }

    WorkerShared* shared_;
    VariableStore values_;
    PanelWindow window_;  // the run keeps a reference
    // Null until open() makes it. Declared after window_ so that it is destroyed before the window
    // it refers to.
    std::unique_ptr<PanelRun> run_;
    // One renderer for each module, shared by its gauges. The keys are pointers to modules of
    // run_, so this map must not outlive that run.
    std::map<const PanelModule*, std::unique_ptr<GaugeRenderer>> renderers_;
    // By gauge: what was sent of its pictures.
    struct Sent {
        PictureDiff diff;
        std::size_t whole_bytes = 0, since_whole = 0;  // PNG bytes of the last whole picture, of the patches since
    };
    std::vector<Sent> sent_;
    std::vector<std::string> faults_, notes_;
};

} // namespace

// Exits with 2 when the shared memory is not there, and with 0 once the requests end or a reply
// can no longer be written.
int serve_worker_main(int, char**) {
    void* mapped = ::mmap(nullptr, sizeof(WorkerShared), PROT_READ | PROT_WRITE, MAP_SHARED, kShared, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "panelhost serve-worker: started without its server (no shared memory on fd %d)\n", kShared);
        return 2;
    }
    Worker worker(static_cast<WorkerShared*>(mapped));
    std::string text;
    // No deadline, since an idle worker just waits. The kernel closes the server's pipe end if the
    // server dies, so the worker then ends too.
    while (read_message(kRequests, text, std::nullopt) == Read::ok) {
        const std::optional<Json> request = decode(text);
        // Even bytes that are no request get a reply, because the server waits for one to each
        // message.
        const Json reply = request ? worker.handle(*request) : Json{{"error", "not a request"}};
        if (!send_message(kReplies, reply)) break;
    }
    return 0;
}

} // namespace panelhost
