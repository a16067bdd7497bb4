// The live panel: one loaded module with its shown gauges, driven at the
// host's tick on a thread of its own. Variables come from the page (sliders),
// from a flight, and from the key events the gauges send (through the effects
// table); each tick the gauges are updated, and every gauge whose drawing
// state changed is drawn and pushed to the open pages. Every call into the
// module holds the session's lock, so the module runs one call at a time as
// it would in the simulator.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/bitmaps.h"
#include "host/catalogue.h"
#include "host/host.h"
#include "host/loader.h"
#include "host/serve_broadcast.h"
#include "host/serve_effects.h"
#include "host/serve_flight.h"

namespace panelhost {

// A gauge of the panel: its name, its parameter text, its place on the panel
// (design pixels; negative: laid out side by side) and its drawn size (0: the
// size of its background bitmap).
struct GaugeSpec {
    std::string name;
    bool has_parameters = false;
    std::string parameters;
    int x = -1, y = -1;
    int width = 0, height = 0;
};

struct ServeOptions {
    std::string module;
    std::vector<GaugeSpec> gauges;
    std::string flight;               // a flight CSV to offer, or empty
    bool effects = true;              // false: key events are shown, not acted on
    double update_seconds = 1.0 / 18;
    std::string host_exe = "fs2000.exe";
};

// A request the session refuses: an HTTP status and the message for it.
struct RequestError : std::runtime_error {
    RequestError(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

class Session {
public:
    explicit Session(ServeOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the module, shows the gauges, reads the flight; false with a message.
    bool open(std::string& error);
    // Starts and stops the tick thread.
    void start();
    void stop();

    Broadcast& broadcast() { return broadcast_; }

    // What the page is built from: gauges, their boxes, variables, flight.
    Json panel();
    // Every message a new page starts from (frames, values, state).
    std::vector<std::string> snapshot();

    // Requests; each throws RequestError for a bad one.
    Json set_variable(const std::string& name, double friendly_value);
    Json click(int gauge, int x, int y, std::uint32_t flags);
    Json help(int gauge, int x, int y);
    Json flight_control(const std::string& action, std::optional<double> time);
    // The module's WAVE resource `id`, as a file.
    std::optional<std::vector<unsigned char>> wave(int id);

    // One tick, done by the thread (public for tests and benchmarks).
    void tick();
    long ticks() const { return ticks_; }

private:
    struct Shown {
        int id = 0;
        GaugeSpec spec;
        int x = 0, y = 0, width = 0, height = 0;   // on the panel
        int bitmap_width = 0, bitmap_height = 0;
        std::string drawn;                          // the state last drawn
        std::string frame;                          // the frame message last sent
    };

    bool load(std::string& error);
    void unload();
    bool guarded(const std::function<void()>& call);
    void fault(const std::string& message);
    void push_values_to_host();
    void drain_after_call();
    void apply_events(const std::vector<KeyEvent>& events);
    void draw_changed();
    void send_values();
    void watch_module();
    Shown& shown(int gauge);
    Json values_json(bool all);
    Json flight_json() const;
    Json state_json() const;
    void layout();

    ServeOptions options_;
    std::mutex mutex_;
    std::unique_ptr<LoadedModule> module_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<BitmapCache> bitmaps_;
    std::string loaded_copy_;
    std::string temp_dir_;
    int loads_ = 0;
    std::vector<Shown> shown_;
    std::vector<std::string> gauge_names_;     // distinct, in order shown
    HostValues values_;                        // host units
    HostValues sent_;                          // as last sent to the pages
    std::map<std::int32_t, const VariableInfo*> info_;
    EffectEngine effects_;
    std::optional<Flight> flight_;
    bool playing_ = false;
    double flight_time_ = 0;
    bool faulted_ = false;                     // the module crashed: not called until reloaded
    std::vector<std::string> faults_;          // reported, newest last
    std::set<std::string> fault_seen_;
    struct FileStamp {
        long long mtime = 0, size = -1, inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stamp_, pending_;
    Broadcast broadcast_;
    std::atomic<long> ticks_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace panelhost
