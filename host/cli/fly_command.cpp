// panelhost fly FLIGHT.csv --panel PANEL.CFG [--window N] [--gauges DIR]...
//                [-o VIDEO.mp4] [--frames DIR] [--fps N] [--wav SOUND.wav]
//                [--callouts CALLOUTS.csv] [--plot PLOT.png [--plot-vars NAME,...]]
//
// Flies the panel through the flight and writes what it showed and said: an
// H.264 MP4 with the callouts as its sound (encoded by libx264 in a thread of
// its own, put in the MP4 with the sound by ffmpeg), PNG frames, the sound alone as 16-bit PCM,
// the timeline of what was heard (printed, and as CSV), a plot of the
// flight's variables with the sounds and key events marked. The CSV and the
// panel are read whole first: a bad file writes nothing. Every file is made
// in a fresh folder beside its destination and renamed into place only when
// complete.
#include "host/cli/commands.h"
#include "host/cli/fly_command.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/flight/flightgear.h"
#include "host/flight/player.h"
#include "host/flight/plot.h"
#include "host/flight/timeline.h"
#include "host/cli/panel_command.h"
#include "host/panel/canvas.h"
#include "host/script/commands.h"
#include "host/script/script.h"
#include "host/flight/h264.h"
#include "host/flight/video.h"
#include "host/flight/wav.h"
#include "platform/standin_mixer.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

const std::string kFlyUsage = subcommand_usage("fly");

// The recordings' rate, for a flight in which nothing spoke.
constexpr int kSilentRate = 11025;

struct FlyOptions {
    PanelArgs panel;
    std::string flight;
    std::string video, frames, wav;
    std::string callouts, plot;
    std::vector<std::string> plot_vars;
    double fps = 18;
    std::string flightgear;   // [ADDR:]PORT: the flight is recorded from FlightGear first
    double seconds = 60;      // of it
};

// A folder of our own beside `destination`, removed with everything in it
// unless `keep`; the finished files are renamed out of it.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& destination) {
        fs::path parent = fs::absolute(destination).parent_path();
        std::string pattern = (parent / ".panelhost-fly-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw PanelError("cannot make a work folder in " + parent.string() + " (is it there, and writable?)");
        path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

void put_in_place(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec == std::errc::cross_device_link) {
        // Another file system than the work folder's: copied instead.
        ec.clear();
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) throw PanelError("cannot write " + to + ": " + ec.message());
}

// Frames, elapsed and estimated time, redrawn on one line of a terminal.
class Progress {
public:
    explicit Progress(int total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
    void update(int done) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done < total_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double left = done > 0 ? elapsed * (total_ - done) / done : 0;
        constexpr int kWidth = 30;
        const int filled = total_ > 0 ? kWidth * done / total_ : kWidth;
        std::fprintf(stderr, "\r[%s%s] %d/%d frames, %.1f s, about %.0f s left ", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '-').c_str(), done, total_, elapsed, left);
        if (done >= total_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    int total_;
    bool shown_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

// The H.264 stream (no timestamps of its own: one frame every 1/fps s) and the sound into the MP4.
// The sound with the AAC encoder's fast coder: the callouts are speech at
// 96 kb/s, where it sounds the same, and the mux after the last frame takes
// a third less time.
std::vector<std::string> mux_arguments(const std::string& video, double fps, const std::string& sound,
                                       const std::string& out) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6g", fps);
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "h264", "-framerate", rate,
            "-i", ffmpeg_file_argument(video),
            "-i", ffmpeg_file_argument(sound), "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac",
            "-aac_coder", "fast", "-b:a", "96k", "-movflags", "+faststart", "-f", "mp4", ffmpeg_file_argument(out)};
}

// The cores this process may run on (taskset narrows them), at most 4: more
// lanes than that wait on the encoder.
int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::clamp(CPU_COUNT(&set), 1, 4);
}

// An option's number, from `low` to `high`; a usage error otherwise.
double bounded_number(const std::string& text, const char* option, double low, double high) {
    double v = 0;
    try {
        v = parse_double(text, option);
    } catch (const ScriptError& e) {
        throw std::invalid_argument(e.what());
    }
    if (!(v >= low && v <= high)) {
        char message[96];
        std::snprintf(message, sizeof message, "%s must be %g to %g", option, low, high);
        throw std::invalid_argument(message);
    }
    return v;
}

std::optional<int> read_fly_options(int argc, char** argv, FlyOptions& o) {
    std::vector<std::string> positional;
    const auto extra = [&](const std::string& arg, int& i) {
        if (arg == "--panel") o.panel.panel = option_value(argc, argv, i);
        else if (arg == "-o") o.video = option_value(argc, argv, i);
        else if (arg == "--frames") o.frames = option_value(argc, argv, i);
        else if (arg == "--wav") o.wav = option_value(argc, argv, i);
        else if (arg == "--callouts") o.callouts = option_value(argc, argv, i);
        else if (arg == "--plot") o.plot = option_value(argc, argv, i);
        else if (arg == "--plot-vars") {
            std::stringstream names(option_value(argc, argv, i));
            for (std::string name; std::getline(names, name, ',');)
                if (!name.empty()) o.plot_vars.push_back(name);
        }
        else if (arg == "--flightgear") o.flightgear = option_value(argc, argv, i);
        else if (arg == "--seconds") o.seconds = bounded_number(option_value(argc, argv, i), "--seconds", 1, 14400);
        else if (arg == "--fps") o.fps = bounded_number(option_value(argc, argv, i), "--fps", 1, 120);
        else return false;
        return true;
    };
    if (auto stop = read_command_line(argc, argv, kFlyUsage.c_str(), true, o.panel, positional, extra)) return stop;
    if (!o.flightgear.empty()) {
        if (!positional.empty())
            return usage_error(argv[0], "give a flight file or --flightgear, not both", kFlyUsage.c_str());
        positional.push_back("FlightGear");
    }
    if (positional.size() != 1) return usage_error(argv[0], "give one flight file", kFlyUsage.c_str());
    o.flight = positional[0];
    if (o.panel.panel.empty()) return usage_error(argv[0], "which panel? (--panel PANEL.CFG)", kFlyUsage.c_str());
    if (o.video.empty() && o.frames.empty() && o.wav.empty() && o.callouts.empty() && o.plot.empty())
        return usage_error(argv[0],
                           "nothing to write: give -o VIDEO.mp4, --frames DIR, --wav SOUND.wav, --callouts FILE.csv "
                           "or --plot FILE.png",
                           kFlyUsage.c_str());
    if (!o.plot_vars.empty() && o.plot.empty())
        return usage_error(argv[0], "--plot-vars chooses the strips of --plot PLOT.png: give that too", kFlyUsage.c_str());
    // The video is MP4 whatever its name: a name that says otherwise would
    // hold a file its players do not expect.
    const auto extension = [](const std::string& path) {
        std::string e = fs::path(path).extension().string();
        std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
        return e;
    };
    if (!o.video.empty() && extension(o.video) != ".mp4")
        return usage_error(argv[0], "-o writes an MP4 video: name it .mp4, not " + shown_text(fs::path(o.video).filename().string()),
                           kFlyUsage.c_str());
    if (!o.wav.empty() && extension(o.wav) != ".wav")
        return usage_error(argv[0], "--wav writes a WAVE file: name it .wav, not " + shown_text(fs::path(o.wav).filename().string()),
                           kFlyUsage.c_str());
    if (!o.callouts.empty() && extension(o.callouts) != ".csv")
        return usage_error(argv[0], "--callouts writes a CSV file: name it .csv, not " +
                                        shown_text(fs::path(o.callouts).filename().string()),
                           kFlyUsage.c_str());
    if (!o.plot.empty() && extension(o.plot) != ".png")
        return usage_error(argv[0], "--plot writes a PNG picture: name it .png, not " +
                                        shown_text(fs::path(o.plot).filename().string()),
                           kFlyUsage.c_str());
    return std::nullopt;
}

int fly(const FlyOptions& o) {
    // Everything that can be wrong with the input is found before anything is written.
    std::stringstream recorded;
    if (!o.flightgear.empty()) {
        RecordOptions record;
        std::string error;
        if (!parse_flightgear_address(o.flightgear, record.address, error)) {
            std::cerr << "panelhost fly: --flightgear " << error << "\n";
            return 2;
        }
        record.seconds = o.seconds;
        static const std::atomic<bool> never{false};
        if (const int status = record_flightgear(record, recorded, std::cerr, never); status != 0) return status;
    }
    std::ifstream file;
    if (o.flightgear.empty()) file.open(o.flight, std::ios::binary);
    std::istream& csv = o.flightgear.empty() ? static_cast<std::istream&>(file) : recorded;
    if (!csv) {
        std::cerr << "panelhost: cannot read " << o.flight << "\n";
        return 2;
    }
    Flight flight;
    try {
        flight = parse_flight(csv);
    } catch (const FlightError& e) {
        std::cerr << o.flight << ":" << e.line << ": error: " << e.what() << "\n";
        return 1;
    }
    try {
        flight_plot(flight, {}, {}, 0, 1.0 / 18, flight.duration, o.plot_vars, "");
    } catch (const std::invalid_argument& e) {
        std::cerr << "panelhost fly: --plot-vars: " << e.what() << "\n";
        return 2;
    }
    if (std::string why; !o.plot.empty() && !plot_available(why)) {
        std::cerr << "panelhost fly: --plot: " << why << "\n";
        return 2;
    }
    std::optional<PanelParse> parse = read_panel_file(o.panel.panel, std::cerr);
    if (!parse) return 2;
    // A line the reader cannot use is named and left out; the rest flies.
    for (const Diagnostic& d : parse->diagnostics)
        if (d.severity == Diagnostic::Severity::error) std::cerr << format_diagnostic(o.panel.panel, d) << "\n";
    const PanelWindow* window = chosen_window(parse->config, o.panel.window, o.panel.panel, std::cerr);
    if (window == nullptr) return 1;
    std::string ffmpeg;
    if (!o.video.empty()) {
        ffmpeg = find_on_path("ffmpeg");
        if (ffmpeg.empty()) {
            std::cerr << "panelhost: -o needs ffmpeg, and no folder of PATH has it (Debian: apt-get install ffmpeg)\n";
            return 2;
        }
    }
    // A dead ffmpeg must be an error we report, not a signal that ends us.
    ::signal(SIGPIPE, SIG_IGN);

    standin::clear_played();
    PanelRun run(*window, module_folders(o.panel.panel, o.panel.gauge_dirs), RunOptions{.keep_events = true});
    for (const std::string& n : run.notes()) std::cerr << "panelhost: " << n << "\n";
    std::optional<FlightPlayer> made;
    try {
        made.emplace(flight, run, o.fps);
    } catch (const FlightError& e) {
        std::cerr << o.flight << ":" << e.line << ": error: " << e.what() << "\n";
        return 1;
    }
    FlightPlayer& player = *made;
    player.advance_to_frame(0);
    // The gauges of a frame drawn side by side on the cores this process may use.
    PanelCanvas canvas(run, o.panel.panel, usable_cores());
    for (const std::string& n : canvas.take_notes()) std::cerr << "panelhost: " << n << "\n";

    std::optional<WorkFolder> work;
    if (!o.video.empty() || !o.wav.empty()) work.emplace(o.video.empty() ? o.wav : o.video);
    if (!o.frames.empty()) {
        std::error_code ec;
        fs::create_directories(o.frames, ec);
        if (ec) throw PanelError("cannot make " + o.frames + ": " + ec.message());
        // Frames of an earlier run (more of them, or at another rate) would
        // stand among this run's: what a run writes is taken away first, and
        // nothing else in the folder.
        for (const fs::directory_entry& e : fs::directory_iterator(o.frames, ec)) {
            const std::string name = e.path().filename().string();
            unsigned number = 0;
            char end = 0;
            if (name.size() == 15 && std::sscanf(name.c_str(), "frame_%5u.pn%c", &number, &end) == 2 && end == 'g' &&
                e.is_regular_file(ec))
                fs::remove(e.path(), ec);
        }
    }
    std::string error;
    std::optional<H264Writer> writer;
    if (!o.video.empty()) {
        writer.emplace(canvas.width(), canvas.height(), o.fps, work->file("video.h264"));
        if (!writer->open(error)) throw PanelError(error);
    }
    std::vector<FrameRect> changed;

    // Without frames to show, the flight is only played (a timeline, a plot, the sound).
    const bool drawn = writer || !o.frames.empty();
    Progress progress(player.frame_count());
    for (int frame = 0; frame < player.frame_count(); ++frame) {
        player.advance_to_frame(frame);
        if (!drawn) {
            progress.update(frame + 1);
            continue;
        }
        canvas.draw();
        for (const std::string& n : canvas.take_notes()) std::cerr << "panelhost: " << n << "\n";
        if (!o.frames.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%05d.png", frame);
            if (!canvas.write_png((fs::path(o.frames) / name).string(), error)) throw PanelError(error);
        }
        if (writer) {
            changed.clear();
            for (const PanelCanvas::Rect& r : canvas.changed()) changed.push_back({r.x, r.y, r.w, r.h});
            if (!writer->write(canvas.pixels(), canvas.stride(), changed, error)) throw PanelError(error);
        }
        progress.update(frame + 1);
    }
    player.finish();

    // The sound track: every buffer the modules played, for the video's length.
    const int rate = standin::played_rate() > 0 ? standin::played_rate() : kSilentRate;
    const auto samples = static_cast<std::size_t>(std::llround(player.seconds() * rate));
    std::vector<std::int16_t> track;
    track.reserve(samples);
    constexpr std::size_t kChunk = 60 * 48000;  // mixed a minute at a time: the mixer's sums stay small
    for (std::size_t at = 0; at < samples; at += kChunk) {
        const std::vector<std::int16_t> part =
            standin::mix_played(player.start_time() + static_cast<double>(at) / rate, std::min(kChunk, samples - at), rate);
        track.insert(track.end(), part.begin(), part.end());
    }
    if (work && !write_wav(work->file("sound.wav"), track, rate, error)) throw PanelError(error);
    if (!o.video.empty()) {
        if (!writer->finish(error)) throw PanelError(error);
        writer.reset();
        ChildProcess mux;
        if (!mux.start(ffmpeg, mux_arguments(work->file("video.h264"), o.fps, work->file("sound.wav"), work->file("out.mp4")),
                       error))
            throw PanelError(error);
        if (const int status = mux.finish(); status != 0)
            throw PanelError("ffmpeg could not add the sound (exit status " + std::to_string(status) + ")");
    }
    // What was heard, by name; the plot of the flight.
    const std::vector<standin::PlayedVoice> voices = standin::played_voices();
    const std::vector<HeardSound> heard =
        heard_sounds(voices, player.start_time(), player.start_time() + player.seconds(), flight);
    std::optional<WorkFolder> callouts_work, plot_work;
    if (!o.callouts.empty()) {
        callouts_work.emplace(o.callouts);
        std::ofstream out(callouts_work->file("callouts.csv"), std::ios::binary);
        out << timeline_csv(heard);
        out.close();
        if (!out) throw PanelError("cannot write " + o.callouts);
    }
    if (!o.plot.empty()) {
        plot_work.emplace(o.plot);
        const FlightPlot plot = flight_plot(flight, heard, player.key_events(), player.ticks(), player.update_seconds(),
                                            player.seconds(), o.plot_vars,
                                            fs::path(o.flight).filename().string() + " through " +
                                                fs::path(o.panel.panel).filename().string());
        if (!write_plot(plot, plot_work->file("plot.png"), error)) throw PanelError(error);
    }
    // Every file made: each renamed into place.
    if (callouts_work) put_in_place(callouts_work->file("callouts.csv"), o.callouts);
    if (plot_work) put_in_place(plot_work->file("plot.png"), o.plot);
    if (!o.wav.empty()) put_in_place(work->file("sound.wav"), o.wav);
    if (!o.video.empty()) put_in_place(work->file("out.mp4"), o.video);

    Json summary{{"flight", o.flight}, {"frames", player.frame_count()}, {"fps", o.fps},
                 {"seconds", player.seconds()}, {"ticks", player.ticks()},
                 {"sounds", voices.size()}};
    if (!o.video.empty()) summary["video"] = o.video;
    if (!o.wav.empty()) summary["wav"] = o.wav;
    if (!o.frames.empty()) summary["frames_dir"] = o.frames;
    if (!o.callouts.empty()) summary["callouts"] = o.callouts;
    if (!o.plot.empty()) summary["plot"] = o.plot;
    std::cout << timeline_text(heard) << summary.dump() << "\n";
    return 0;
}

} // namespace

int fly_main(int argc, char** argv) {
    FlyOptions o;
    if (auto stop = read_fly_options(argc, argv, o)) return *stop;
    try {
        return fly(o);
    } catch (const std::exception& e) {
        std::cerr << "panelhost fly: " << e.what() << "\n";
        return 1;
    }
}

} // namespace panelhost
