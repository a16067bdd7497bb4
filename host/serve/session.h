// The live panel: a panel window's gauges, run by a worker process
// (host/serve/worker.h: the server never runs module code), driven at the
// host's tick on a thread of its own. Variables come from the page (sliders),
// from a flight, and from the key events the gauges send (through the effects
// table); each tick the worker updates the gauges and draws every gauge whose
// drawing state changed, and the frames are pushed to the open pages. Every
// request to the worker holds the session's lock, so the modules run one call
// at a time, as they would in the simulator.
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

#include "host/core/catalogue.h"
#include "host/core/host.h"
#include "host/panel/config.h"
#include "host/serve/broadcast.h"
#include "host/serve/effects.h"
#include "host/flight/flight.h"
#include "host/flight/flightgear.h"
#include "host/flight/player.h"
#include "host/serve/worker.h"

namespace panelhost {

// What to show: a window of a panel.cfg, or gauges named on the command line
// (laid out side by side at their own size).
struct ServeOptions {
    std::string panel;                   // a panel.cfg, or empty
    int window = -1;                     // its window number; -1: the file's first
    std::vector<std::string> gauge_dirs; // more folders to look for modules in
    std::string module = "Vandor_Gauges";  // the module of gauges named without one
    std::vector<std::string> gauges;     // "[MODULE!]GAUGE[, PARAMETERS]"; empty: every gauge of `module`
    std::string flight;                  // a flight CSV to offer, or empty
    bool effects = true;                 // false: key events are shown, not acted on
    double update_seconds = 1.0 / 18;
    std::size_t max_viewers = Broadcast::kMaxClients;  // pages on the push stream at once
    std::string worker;                  // the executable that runs the modules; empty: this one
    std::string flightgear;              // [ADDR:]PORT of a FlightGear feed to fly with, or empty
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

    // Loads the modules, shows the gauges, reads the flight; false with a message.
    bool open(std::string& error);
    // Starts and stops the tick thread.
    void start();
    void stop();

    Broadcast& broadcast() { return broadcast_; }

    // What the page is built from: the window, its gauges and their mouse
    // rectangles, the variables by gauge, the flight.
    Json panel();
    // Every message a new page starts from (state, values, frames).
    std::vector<std::string> snapshot();
    // A new page on the push stream, starting from the snapshot; none when too
    // many are open.
    std::optional<int> join_page();

    // Requests; each throws RequestError for a bad one. Gauges are numbered
    // from 1 in panel order.
    Json set_variable(const std::string& name, double friendly_value);
    // The button going down with `flags`; the pointer dragged with it held
    // (the drag flag), the button held down (the repeat flag) or the button
    // coming up (the release flag). The host acts on rows that ask for it.
    enum class MouseAction { click, drag, repeat, up };
    Json click(int gauge, int x, int y, std::uint32_t flags, MouseAction action = MouseAction::click);
    Json help(int gauge, int x, int y);
    Json flight_control(const std::string& action, std::optional<double> time);
    // A WAVE resource of the panel's modules, as a file.
    std::optional<std::vector<unsigned char>> wave(int id);
    // A gauge's picture as the pages last got it, whole, as PNG; none before
    // its first frame.
    std::optional<std::string> picture(int gauge);
    // The window's background picture as PNG; empty when it has none.
    const std::string& background_png() const { return background_png_; }

    // One tick, done by the thread (public for tests and benchmarks).
    void tick();
    long ticks() const { return ticks_; }

private:
    struct FileStamp {
        long long mtime = 0, size = -1, inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // A gauge as the worker placed it.
    struct ServedGauge {
        std::string name, label, key;
        bool shown = false;
        int x = 0, y = 0, w = 0, h = 0;  // on the window, design units
        int bitmap_w = 0, bitmap_h = 0;  // its background; 0 when it has none
        Json mouse;
    };

    static std::optional<FileStamp> stamp_of(const std::string& path);
    std::vector<std::string> snapshot_locked();
    bool make_window(std::string& error);
    bool load(std::string& error);
    void unload();
    void fault(const std::string& said);
    // A variable in host units into the store, as the host delivers it.
    void set_value(const VariableInfo& info, double host);
    // Asks the worker; none when it did not answer (reported, and the worker
    // is gone until a module file changes). Drains what the reply reports.
    std::optional<Json> ask(const Json& request, double seconds);
    void drain(const Json& reply);
    void apply_events(const std::vector<KeyEvent>& events);
    void draw(const Json& frames, const Json& wholes);
    std::string frame_json(const Json& patch) const;
    void send_values();
    void watch_modules();
    ServedGauge& gauge(int id);
    Json values_json(bool all);
    void sample_flight();
    Json flight_json() const;
    Json state_json() const;
    // The FlightGear link (session_flightgear.cpp): opened with the session,
    // read at each tick, taking the key events it can.
    bool open_flightgear(std::string& error);
    void flightgear_tick();
    // True when FlightGear took the event (so the bench's own effect stays out).
    bool forward_to_flightgear(const KeyEvent& event, Json& message);
    std::string flightgear_message();

    ServeOptions options_;
    std::mutex mutex_;
    PanelParse parsed_;                        // the panel.cfg, when there is one
    PanelWindow window_;                       // the window shown
    bool side_by_side_ = false;                // laid out by the worker, not by a panel.cfg
    bool all_gauges_ = false;                  // side by side: every gauge of `module_`
    std::string module_;                       // the module of gauges named without one
    std::vector<std::string> folders_;         // where modules are found
    std::map<std::string, std::string> module_files_;  // module name -> its file
    std::map<std::string, FileStamp> stamps_, pending_;
    std::string temp_dir_;
    std::string load_dir_;                     // the copies of the modules in use
    int loads_ = 0;
    WorkerMemory memory_;                      // shared with every worker of this server
    std::unique_ptr<ModuleWorker> worker_;
    std::vector<ServedGauge> gauges_;          // in panel order
    // Per gauge, in panel order: the frame messages a new page starts from,
    // its whole picture and the patches since (the worker bounds them).
    std::vector<std::vector<std::string>> frames_;
    int width_ = 0, height_ = 0;               // the window, design units
    std::string background_png_;
    std::vector<std::string> gauge_names_;     // distinct, in panel order
    // The one store of the variables, in host units, in the memory the worker
    // maps: the gauges read it, the page, the flight and the effects write it;
    // it outlives reloads.
    VariableStore values_{memory_.get()->values};
    std::set<std::int32_t> tracked_;           // the variables the page shows
    HostValues sent_;                          // as last sent to the pages
    EffectEngine effects_;
    // The effects' view of the store: values as doubles, written as the
    // catalogue delivers each variable.
    struct EffectStore final : EffectValues {
        explicit EffectStore(Session& s) : session(s) {}
        double get(std::int32_t id) const override { return session.values_.value(id); }
        void set(std::int32_t id, double value) override;
        Session& session;
    } effect_values_{*this};
    std::optional<Flight> flight_;
    std::unique_ptr<FlightGearLink> flightgear_;
    std::optional<ClickSchedule> clicks_;
    bool playing_ = false;
    double flight_time_ = 0;
    bool faulted_ = false;                     // the worker died: no module is called until a file changes
    std::vector<std::string> faults_;          // reported, newest last
    std::set<std::string> fault_seen_;
    Broadcast broadcast_{options_.max_viewers};
    std::atomic<long> ticks_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace panelhost
