// The catalogue of bitmaps: each gauge's file adds its pictures, with the id,
// size and bit depth that the gauge's records expect, and the function that
// draws each one.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "module/geometry.h"
#include "bitmap.h"
#include "draw.h"

namespace art {

struct BitmapSpec {
    int id;
    std::string name;  // file name stem after the id, e.g. "airspeed_dial"
    int width;
    int height;
    Keying keying;
    Rgb matte;         // what an antialiased edge is blended with
    Depth depth = Depth::Indexed8;
    std::function<void(cairo_t*)> draw;
};

// An assembled view of one gauge at rest, for the contact sheet: each layer
// is a bitmap of the catalogue placed as the host places it.
struct Layer {
    int id;
    Point at;              // where the bitmap's pivot (or top left) goes
    Point pivot{0, 0};     // a needle's or sprite's turning point in its bitmap
    double degrees = 0;    // clockwise turn
    int mask = 0;          // a moving image's or sprite's mask (window at `at`)
    Point offset{0, 0};    // the picture's top left relative to the mask's
};
struct Preview {
    std::string title;
    int width;
    int height;
    std::vector<Layer> layers;
};

class Catalogue {
public:
    void add(BitmapSpec spec) { bitmaps_.push_back(std::move(spec)); }
    // A bitmap of a gauge's geometry header: id, size and depth from there.
    void add(const geometry::Bitmap& b, std::string name, Keying keying, Rgb matte,
             std::function<void(cairo_t*)> draw) {
        sized_.push_back(b);
        add({b.id, std::move(name), b.width, b.height, keying, matte, static_cast<Depth>(b.bits), std::move(draw)});
    }
    // The pixels of a geometry header that the artwork checks read.
    void checks(std::span<const geometry::Check> list) { checks_.insert(checks_.end(), list.begin(), list.end()); }
    void preview(Preview p) { previews_.push_back(std::move(p)); }
    const std::vector<BitmapSpec>& bitmaps() const { return bitmaps_; }
    const std::vector<Preview>& previews() const { return previews_; }
    const std::vector<geometry::Bitmap>& sized() const { return sized_; }
    const std::vector<geometry::Check>& checks() const { return checks_; }

private:
    std::vector<BitmapSpec> bitmaps_;
    std::vector<Preview> previews_;
    std::vector<geometry::Bitmap> sized_;
    std::vector<geometry::Check> checks_;
};

// One function per gauge's pictures (gauges/*.cpp).
void add_airspeed(Catalogue&);
void add_radio_altimeter(Catalogue&);
void add_course_setter(Catalogue&);
void add_attitude_indicator(Catalogue&);
void add_altimeter(Catalogue&);
void add_vertical_speed(Catalogue&);
void add_turn_coordinator(Catalogue&);
void add_oat_indicator(Catalogue&);
void add_whiskey_compass(Catalogue&);
void add_hsi(Catalogue&);
void add_tachometer(Catalogue&);
void add_flaps(Catalogue&);
void add_fuel(Catalogue&);
void add_trim(Catalogue&);
void add_landing_gear(Catalogue&);
void add_thrust_controls(Catalogue&);
void add_clock(Catalogue&);
void add_timer(Catalogue&);
void add_registration(Catalogue&);

} // namespace art
