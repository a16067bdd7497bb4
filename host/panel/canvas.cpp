/*
 * Composes one panel window into a pixel canvas and, from frame to frame, repaints only the
 * rectangles that changed. The constructor settles the window's size and paints the background.
 * Each draw() then gets the gauges' pictures from their modules' renderers, scales them into their
 * boxes, compares the outcome with the last frame and recomposes every marked rectangle from the
 * background up. The pictures may be made on several lanes, which leave their results in slots of
 * their own gauge; comparing and composing wait until all lanes are done and stay on the calling
 * thread. The canvas can then be read as raw pixels or written as a PNG.
 */
#include "host/panel/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <span>
#include <thread>
#include <tuple>

#include "host/draw/fonts.h"
#include "host/draw/png.h"
#include "host/draw/render.h"
#include "host/draw/scale.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSide = kMaxWindowSide;
// The constructor clamps the lane count to 1 to 16, so zero or a negative number means one lane,
// the calling thread.
constexpr int kMaxLanes = 16;
// Where no background bitmap is: a dark panel grey.
constexpr double kPanelGrey = 0.22;

// The caller owns the surface returned. Rows are found by cairo's stride, in bytes, which may be
// more than width * 4. The pixels are written behind cairo's back, hence the flush before and the
// mark_dirty after.
cairo_surface_t* surface_of(const Bitmap& b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) row[x] = b.at(x, y);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

namespace {

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts are needed as tolower is undefined for negative char values.
bool same_name_but_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Gives the path of a file named in the panel, or an empty string with `error` set when the name
// is empty or not relative. With panels/a/panel.cfg and ..\Art\BG.BMP, the walk goes from panels/a
// up to panels, then to art and bg.bmp if that is how the disk spells them. The result need not
// exist: a part that is not found stays as written, and reading the file reports it.
std::string panel_file_path(const std::string& panel_path, const std::string& file, std::string& error) {
    std::string written = file;
    std::replace(written.begin(), written.end(), '\\', '/');
    // "C:bg.bmp" is refused as well as "C:\bg.bmp". Network paths are caught by the leading slash,
    // as backslashes have been turned round by now.
    const bool drive = written.size() >= 2 && std::isalpha(static_cast<unsigned char>(written[0])) && written[1] == ':';
    if (written.empty() || written.front() == '/' || drive) {
        error = "file=" + shown_text(file) + " is not a path relative to the panel's folder";
        return {};
    }
    const fs::path dir = fs::path(panel_path).parent_path();
    fs::path at = dir.empty() ? fs::path(".") : dir;
    for (const fs::path& part : fs::path(written)) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // The step up is done on the text of the path: a/.. becomes ".", while a ".." with
            // nothing before it to cancel is kept.
            at = (at / "..").lexically_normal();
            if (at.empty()) at = ".";
            continue;
        }
        std::error_code ec;
        fs::path next = at / part;
        // The exact spelling wins, and the folder is searched only without it. symlink_status
        // looks at a link itself, so a link whose target is gone still counts as present. If the
        // folder cannot be listed, `ec` ends the loop and the name stays as written.
        if (!fs::exists(fs::symlink_status(next, ec))) {
            // Case-blind, as on Windows: the first entry of the folder that matches.
            for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                if (same_name_but_case(it->path().filename().string(), name)) {
                    next = it->path();
                    break;
                }
        }
        at = next;
    }
    // With / between folders on both sides (Windows takes it): the messages
    // that name it are the same.
    return at.generic_string();
}

// Every failure gives nullopt with a message in `error`. The decoder's message does not know the
// file, so the path is put in front of it here.
std::optional<Bitmap> load_background(const std::string& panel_path, const PanelWindow& window, std::string& error) {
    const std::string path = panel_file_path(panel_path, window.file, error);
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> bytes = read_regular_file(path, kMaxBitmapFileBytes, error);
    if (!bytes) return std::nullopt;
    if (bytes->empty()) {
        error = "cannot read " + shown_path(path) + " (it is empty)";
        return std::nullopt;
    }
    std::optional<Bitmap> b = decode_bitmap(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()), error);
    if (!b) error = shown_path(path) + ": " + error;
    return b;
}

std::pair<int, int> declared_window_size(const PanelWindow& window, const Bitmap* background) {
    if (window.size_w) {
        if (window.size_h) return {*window.size_w, *window.size_h};
        if (background != nullptr)
            return {*window.size_w,
                    std::max(1, static_cast<int>(double(*window.size_w) * background->height / background->width + 0.5))};
        return {*window.size_w, 0};
    }
    if (background != nullptr) return {background->width, background->height};
    return {0, 0};
}

// Runs a job on every index of 0 to n - 1, once each, on the calling thread
// (lane 0) and threads of its own (lanes 1 on), each taking the next index
// not yet taken. The first exception a job throws is thrown again by run().
class PanelCanvas::Lanes {
public:
    // Starts one thread fewer than there are lanes, since the caller of run() is lane 0. They are
    // started in the body, not the initializer list, because work() uses members that are declared
    // after threads_.
    explicit Lanes(int lanes) {
        for (int lane = 1; lane < lanes; ++lane) threads_.emplace_back([this, lane] { work(lane); });
    }
    ~Lanes() {
        {
            // Set under the mutex, so that a worker between testing its condition and going to
            // sleep cannot miss the wake-up. The threads must be joined before the members they
            // use are destroyed.
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;

    // Publishes the round's data under the mutex and wakes the workers by a new round number. Only
    // one run() may be under way at a time, as all rounds share these fields. `job` is kept by
    // address, which holds because run() does not return before every worker has checked in.
    void run(std::size_t n, const std::function<void(std::size_t, int)>& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            n_ = n;
            next_ = 0;
            busy_ = static_cast<int>(threads_.size());
            failure_ = nullptr;
            ++round_;
        }
        start_.notify_all();
        take(0);
        std::unique_lock<std::mutex> lock(mutex_);
        // That all indices are taken is not enough: another lane may still be inside its last job.
        // Hence the wait for every worker, including those that found nothing to do.
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void take(int lane) {
        // The atomic increment gives each index to one lane. Every lane overshoots once, so with 3
        // jobs and 2 lanes next_ ends at 5; run() sets it back to 0. n_ and job_ are read without
        // the lock, as they do not change until all workers have checked in.
        for (std::size_t i = next_++; i < n_; i = next_++) {
            try {
                (*job_)(i, lane);
            } catch (...) {
                // An exception that left a worker's thread function would end the program, so it
                // is kept for run(). It does not stop the round: the remaining indices are still
                // worked on.
                std::lock_guard<std::mutex> lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
            }
        }
    }
    void work(int lane) {
        // The last round this worker joined. Comparing numbers keeps it from doing a round twice
        // after a stray wake-up, and lets a thread that was slow to start still notice a round
        // announced before it began to wait.
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                start_.wait(lock, [&] { return closing_ || round_ != seen; });
                if (closing_) return;
                seen = round_;
            }
            take(lane);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) done_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(std::size_t, int)>* job_ = nullptr;
    std::size_t n_ = 0;
    std::atomic<std::size_t> next_{0};
    std::uint64_t round_ = 0;
    int busy_ = 0;
    bool closing_ = false;
    std::exception_ptr failure_;
};

// A background that cannot be loaded is only a note, and the window is drawn without it. The size
// comes from the panel's own size entry, then from the bitmap, then from the gauges. A window that
// is too large throws before the canvas surface is made, so nothing is left to free.
PanelCanvas::PanelCanvas(PanelRun& run, const std::string& panel_path, int lanes)
    : run_(run), lanes_(std::clamp(lanes, 1, kMaxLanes)) {
    const PanelWindow& window = run.window();
    std::optional<Bitmap> background;
    if (!window.file.empty()) {
        std::string error;
        background = load_background(panel_path, window, error);
        if (!background) notes_.push_back("background: " + error);
    }
    std::tie(width_, height_) = declared_window_size(window, background ? &*background : nullptr);
    if (width_ <= 0 || height_ <= 0) {
        // The box round all gauges.
        int right = 1, bottom = 1;
        // Starting from 1 gives even a panel without gauges a valid size. A gauge at x = 200 that
        // is 150 wide asks for 350.
        for (const PlacedGauge& g : run.gauges()) {
            if (g.config->invisible()) continue;
            right = std::max(right, g.x + g.w);
            bottom = std::max(bottom, g.y + g.h);
        }
        // Each side is settled by itself: a declared width without a bitmap is kept, and only the
        // height comes from the gauges.
        if (width_ <= 0) width_ = right;
        if (height_ <= 0) height_ = bottom;
    }
    if (width_ > kMaxSide || height_ > kMaxSide)
        throw PanelLineError(window.size_w ? window.size_line : window.line, "the window is " + std::to_string(width_) + " x " + std::to_string(height_) +
                         " design units; the bench draws at most " + std::to_string(kMaxSide) + " a side");
    canvas_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    // The first frame is drawn over the background painted straight onto the
    // canvas; the window without gauges is kept apart only from the second
    // frame on (a one-picture run never needs it).
    background_ = std::move(background);
    // Reads background_, so the bitmap has to be moved there first.
    paint_background(canvas_);
    canvas_is_background_ = true;
}

// Picks the bitmap, else the panel's background colour, else the grey.
void PanelCanvas::paint_background(cairo_surface_t* target) const {
    // The background stretched over the window, on black.
    cairo_t* cr = cairo_create(target);
    if (background_) {
        cairo_surface_t* b = surface_of(*background_);
        // The scale must be set before the source, because cairo fixes a source to the coordinates
        // in force when it is set. The filter belongs to that source and so is set after it.
        cairo_scale(cr, double(width_) / background_->width, double(height_) / background_->height);
        cairo_set_source_surface(cr, b, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_surface_destroy(b);
    } else if (const auto& colour = run_.window().background_color) {
        const auto& [r, g, b] = *colour;
        cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
        cairo_paint(cr);
    } else {
        cairo_set_source_rgb(cr, kPanelGrey, kPanelGrey, kPanelGrey);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

// Only surfaces made by this class are destroyed. The pictures in shown_ are borrowed from scaled_
// or from a renderer's frame.
PanelCanvas::~PanelCanvas() {
    for (Scaled& scaled : scaled_) cairo_surface_destroy(scaled.surface);
    if (backdrop_ != nullptr) cairo_surface_destroy(backdrop_);
    cairo_surface_destroy(canvas_);
}

// Makes one frame: prepares the renderers, fills drawn_now_ gauge by gauge, then compares it with
// shown_ and composes what changed. The per-gauge lists are matched by index, so the gauges must
// keep their order between frames.
void PanelCanvas::draw() {
    std::vector<PlacedGauge>& gauges = run_.gauges();
    scaled_.resize(gauges.size());
    shown_.resize(gauges.size());
    drawn_now_.assign(gauges.size(), Drawn{});
    changed_.clear();
    // Each module's renderer is made first; then the gauges are drawn, side
    // by side when there are lanes, as long as no two share an instance.
    std::vector<const Instance*> instances;
    for (const PlacedGauge& g : gauges) {
        // These tests must match those in shown(), which looks the renderer up with at() and would
        // throw for one not made here. Making them all beforehand also means that no lane inserts
        // into renderers_ while another reads it.
        if (g.config->invisible() || g.instance == nullptr || !g.instance->updated) continue;
        std::unique_ptr<GaugeRenderer>& renderer = renderers_[g.module];
        if (!renderer) renderer = std::make_unique<GaugeRenderer>(*g.module->bitmaps, false, lanes_);
        instances.push_back(g.instance);
    }
    // Sorting puts equal pointers side by side. If one instance is placed twice, two lanes could
    // draw it at the same time, so the whole frame is then drawn on the calling thread.
    std::sort(instances.begin(), instances.end());
    const bool apart = std::adjacent_find(instances.begin(), instances.end()) == instances.end();
    const std::function<void(std::size_t, int)> job = [this](std::size_t i, int lane) {
        drawn_now_[i].now = shown(i, lane, drawn_now_[i]);
    };
    if (lanes_ > 1 && apart) {
        // Made when first needed and kept, so that later frames start no threads.
        if (!workers_) workers_ = std::make_unique<Lanes>(lanes_);
        workers_->run(gauges.size(), job);
    } else {
        for (std::size_t i = 0; i < gauges.size(); ++i) job(i, 0);
    }

    // Cuts a rectangle to the window and drops it if nothing is left: in a window 400 wide, a box
    // at x = 380 that is 50 wide is marked for 20. compose() copies memory by these numbers and
    // relies on the cut.
    const auto mark = [this](const Rect& r) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
        if (x1 > x0 && y1 > y0) changed_.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // The first frame marks the whole window once; the tests on drawn_ below then keep the gauges
    // from adding rectangles of their own.
    if (!drawn_) mark({0, 0, width_, height_});
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const Drawn& d = drawn_now_[i];
        // What to tell, in panel order: each missing bitmap once.
        for (int id : d.missing) {
            // reported_ lasts from frame to frame, so a bitmap missing in every frame makes one
            // note. A failure to draw is noted again in each frame.
            if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) continue;
            reported_.push_back(id);
            notes_.push_back(gauges[i].config->key + ": drawn without bitmap " + std::to_string(id));
        }
        if (!d.failure.empty()) notes_.push_back(d.failure);
        const Shown& now = d.now;
        Shown& last = shown_[i];
        const bool same_box = now.box.x == last.box.x && now.box.y == last.box.y && now.box.w == last.box.w &&
                              now.box.h == last.box.h;
        // A scaled surface is reused, so an equal pointer does not mean equal pixels; `redrawn`
        // tells of those. When the box has moved, the old place is marked too, or the gauge would
        // stay visible there.
        if (drawn_ && (now.kind != last.kind || now.picture != last.picture || !same_box)) {
            if (!same_box) mark(last.box);
            mark(now.box);
        } else if (drawn_ && d.redrawn) {
            mark(now.changed);
        }
        last = now;
    }
    drawn_ = true;
    // Comes after the loop because compose() paints from shown_, which must hold the new state of
    // every gauge. Rectangles may overlap, as each is built anew from the background.
    for (const Rect& r : changed_) compose(r);
    cairo_surface_flush(canvas_);
}

// Works out what one gauge shows in this frame, possibly on a worker's lane; it touches only this
// gauge's entries in the canvas's lists. A gauge without a picture to show gets a labelled box,
// and an invisible one nothing.
PanelCanvas::Shown PanelCanvas::shown(std::size_t index, int lane, Drawn& drawn) {
    const PlacedGauge& g = run_.gauges()[index];
    if (g.config->invisible()) return {};
    const Shown box{Shown::Kind::box, nullptr, {g.x, g.y, g.w, g.h}};
    if (g.instance == nullptr || !g.instance->updated) return box;
    bool& redrawn = drawn.redrawn;
    // The gauge at its own size, kept by its module's renderer between frames.
    const GaugeRenderer::Frame& f = renderers_.at(g.module)->frame(*g.instance, lane);
    // Taken before the check for failure, so that missing bitmaps are told even when the drawing
    // fails.
    drawn.missing = f.result.missing_bitmaps;
    if (!f.result.ok || f.surface == nullptr) {
        drawn.failure = g.config->key + ": cannot draw " + shown_text(g.label) + ": " + f.result.error;
        return box;
    }
    if (g.w > kMaxSide || g.h > kMaxSide) {
        // Larger than any window: scaled straight onto the canvas, not kept.
        // Its filter may reach a pixel past the box.
        redrawn = f.redrawn;
        const Rect around{g.x - 2, g.y - 2, g.w + 4, g.h + 4};
        return {Shown::Kind::stretched, f.surface, around, around};
    }
    // Scaled into its box once for every picture the renderer draws anew.
    Scaled& scaled = scaled_[index];
    // A surface of the wrong size is dropped; the null pointer then leads to a new one and a full
    // scaling below.
    if (scaled.surface != nullptr && (cairo_image_surface_get_width(scaled.surface) != g.w ||
                                      cairo_image_surface_get_height(scaled.surface) != g.h)) {
        cairo_surface_destroy(scaled.surface);
        scaled.surface = nullptr;
    }
    Rect changed = box.box;
    // A different source surface means that the renderer's changed rectangle says nothing about
    // what was scaled here before, so the whole box is done again.
    if (scaled.surface == nullptr || scaled.from != f.surface) {
        if (scaled.surface == nullptr) scaled.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.w, g.h);
        scale_picture(scaled.surface, f.surface, {0, 0, g.w, g.h});
        scaled.from = f.surface;
        redrawn = true;
    } else if (f.redrawn) {
        // Only the box's pixels whose filter reaches into what the renderer
        // drew anew: the others would come out as they are.
        const double sx = double(g.w) / f.result.width, sy = double(g.h) / f.result.height;
        // The margin is two pixels plus the size of one source pixel in the box. For a 200-wide
        // picture in a 100-wide box, sx is 0.5 and mx is 3: a change from 40 to 60 covers 20 to 30
        // in the box and is rescaled from 17 to 33. With the gauge at x = 300, the canvas
        // rectangle starts at 317.
        const int mx = 2 + static_cast<int>(std::ceil(sx)), my = 2 + static_cast<int>(std::ceil(sy));
        const int x0 = std::max(0, static_cast<int>(std::floor(f.changed.x * sx)) - mx);
        const int y0 = std::max(0, static_cast<int>(std::floor(f.changed.y * sy)) - my);
        const int x1 = std::min(g.w, static_cast<int>(std::ceil((f.changed.x + f.changed.w) * sx)) + mx);
        const int y1 = std::min(g.h, static_cast<int>(std::ceil((f.changed.y + f.changed.h) * sy)) + my);
        const PictureBox part{x0, y0, x1 - x0, y1 - y0};
        scale_picture(scaled.surface, f.surface, part);
        changed = {g.x + part.x, g.y + part.y, part.w, part.h};
        redrawn = true;
    }
    return {Shown::Kind::picture, scaled.surface, box.box, changed};
}

// Rebuilds one rectangle, which must lie inside the window. On the first call the canvas itself
// still holds the bare background, so nothing is copied; that works because the first frame's only
// rectangle is the whole window.
void PanelCanvas::compose(const Rect& r) {
    // The background under the rectangle, then every gauge that reaches into it.
    if (canvas_is_background_) {
        canvas_is_background_ = false;  // the gauges go over it now
    } else {
        if (backdrop_ == nullptr) {
            backdrop_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
            paint_background(backdrop_);
            // The backdrop now holds the painted pixels, so the bitmap can go. paint_background()
            // must not be called after this, as it would no longer find it.
            background_.reset();
        }
        // Pending drawing must reach the pixels before they are overwritten directly. One stride
        // serves both surfaces, since they have the same format and size; a pixel takes 4 bytes.
        cairo_surface_flush(canvas_);
        const int stride = cairo_image_surface_get_stride(canvas_);
        unsigned char* to = cairo_image_surface_get_data(canvas_);
        const unsigned char* from = cairo_image_surface_get_data(backdrop_);
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(r.x) * 4;
            std::memcpy(to + at, from + at, static_cast<std::size_t>(r.w) * 4);
        }
        cairo_surface_mark_dirty_rectangle(canvas_, r.x, r.y, r.w, r.h);
    }
    cairo_t* cr = cairo_create(canvas_);
    // Without the clip, a gauge reaching out of the rectangle would be blended a second time over
    // pixels that were not reset, and its translucent edges would grow denser.
    if (r.x != 0 || r.y != 0 || r.w != width_ || r.h != height_) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
    }
    const std::vector<PlacedGauge>& gauges = run_.gauges();
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const Shown& s = shown_[i];
        // Boxes that merely touch the rectangle are skipped. The rest are painted in panel order,
        // so later gauges lie over earlier ones.
        if (s.kind == Shown::Kind::nothing || s.box.x >= r.x + r.w || s.box.x + s.box.w <= r.x ||
            s.box.y >= r.y + r.h || s.box.y + s.box.h <= r.y)
            continue;
        paint(cr, gauges[i], s);
    }
    cairo_destroy(cr);
}

void PanelCanvas::paint(cairo_t* cr, const PlacedGauge& g, const Shown& s) {
    switch (s.kind) {
    case Shown::Kind::nothing: break;
    case Shown::Kind::box: draw_box(cr, g); break;
    case Shown::Kind::picture:
        cairo_set_source_surface(cr, s.picture, g.x, g.y);
        cairo_paint(cr);
        break;
    case Shown::Kind::stretched:
        cairo_save(cr);
        // Moved first, in window units, and scaled after; the other way round, the gauge's
        // position would be scaled as well.
        cairo_translate(cr, g.x, g.y);
        cairo_scale(cr, double(g.w) / cairo_image_surface_get_width(s.picture),
                    double(g.h) / cairo_image_surface_get_height(s.picture));
        cairo_set_source_surface(cr, s.picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        break;
    }
}

void PanelCanvas::draw_box(cairo_t* cr, const PlacedGauge& g) {
    cairo_save(cr);
    // The half pixel puts the one-wide line on whole pixels: for x = 10 its middle is at 10.5 and
    // it fills 10 to 11 without blurring.
    cairo_rectangle(cr, g.x + 0.5, g.y + 0.5, g.w - 1, g.h - 1);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Keeps the text off the border. The restore at the end lifts this clip again.
    cairo_rectangle(cr, g.x + 2, g.y + 2, g.w - 4, g.h - 4);
    cairo_clip(cr);
    use_bench_fonts();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The module's name over the gauge's, each centred, small enough to fit.
    const std::string lines[] = {g.config->module + "!", g.config->gauge};
    for (int i = 0; i < 2; ++i) {
        cairo_text_extents_t ext;
        double size = std::clamp(g.h / 8.0, 6.0, 14.0);
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, lines[i].c_str(), &ext);
        // The size shrinks in proportion: text 108 wide at size 14 in a gauge 60 wide has room for
        // 54 and gets size 7. It stops at 4, and what is still too wide is clipped. The test for a
        // width above 0 avoids a division by zero for an empty name in a very narrow gauge.
        if (ext.width > g.w - 6 && ext.width > 0) {
            size = std::max(4.0, size * (g.w - 6) / ext.width);
            cairo_set_font_size(cr, size);
            cairo_text_extents(cr, lines[i].c_str(), &ext);
        }
        // Taking off x_bearing centres the ink itself, not its starting point. The first line's
        // baseline lies 2 above the middle, the second's its own height plus 2 below it.
        cairo_move_to(cr, g.x + (g.w - ext.width) / 2 - ext.x_bearing,
                      g.y + g.h / 2.0 + (i == 0 ? -2 : ext.height + 2));
        cairo_show_text(cr, lines[i].c_str());
    }
    cairo_restore(cr);
}

// The pointer belongs to the canvas and lives as long as it does. Rows lie stride() bytes apart,
// and draw() has flushed them.
const unsigned char* PanelCanvas::pixels() const { return cairo_image_surface_get_data(canvas_); }

int PanelCanvas::stride() const { return cairo_image_surface_get_stride(canvas_); }

bool PanelCanvas::write_png(const std::string& path, std::string& error) const {
    if (!write_fast_png(canvas_, path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace panelhost
