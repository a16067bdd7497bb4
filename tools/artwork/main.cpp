// artwork: draws every bitmap of both gauge modules and writes them as Windows
// BMP files, named <id in four digits>_<name>.bmp, into one folder; optionally
// a contact sheet PNG of all of them (and of each gauge assembled at rest).
//
//   artwork OUT_DIR [--replace] [--sheet SHEET.png [--zoom N]]
//   artwork --geometry TABLE.txt
//
// --geometry writes, and draws nothing, the table of what the gauges'
// geometry headers fix: "BITMAP id width height bits" and "POINT id x y kind
// why" lines, which tests/artwork/check_artwork.py reads.
//
// --replace first removes every .bmp file of OUT_DIR (so that a bitmap no
// longer drawn does not linger); --zoom magnifies the sheet for review.
//
// The output is deterministic: the same bytes on every run, so that the
// committed files can be checked against a fresh run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "artwork.h"
#include "sheet.h"

namespace {

art::EncodedPicture render(const art::BitmapSpec& spec) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.width, spec.height);
    cairo_t* cr = cairo_create(surface);
    spec.draw(cr);
    cairo_destroy(cr);
    art::RgbImage flat = art::flatten(surface, spec.keying, spec.matte);
    cairo_surface_destroy(surface);
    return art::quantize(flat, spec.depth, spec.keying == art::Keying::Mask);
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The table of the geometry headers, for the artwork checks.
bool write_geometry(const std::string& path, const art::Catalogue& catalogue) {
    std::ofstream out(path);
    out << "# Made by artwork --geometry from the gauges' geometry headers: do not edit.\n";
    for (const geometry::Bitmap& b : catalogue.sized())
        out << "BITMAP " << b.id << ' ' << b.width << ' ' << b.height << ' ' << b.bits << '\n';
    for (const geometry::Check& c : catalogue.checks())
        out << "POINT " << c.bitmap << ' ' << c.at.x << ' ' << c.at.y << ' ' << c.kind << ' ' << c.why << '\n';
    if (!out) std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string out_dir, sheet, geometry_table;
    double zoom = 1.0;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (a == "--geometry" && i + 1 < argc)
            geometry_table = argv[++i];
        else if (a == "--replace")
            replace = true;
        else if (a == "--zoom" && i + 1 < argc)
            zoom = std::stod(argv[++i]);
        else if (out_dir.empty() && a[0] != '-')
            out_dir = a;
        else {
            std::fprintf(stderr, "usage: artwork OUT_DIR [--replace] [--sheet SHEET.png [--zoom N]]\n");
            return 2;
        }
    }
    if (out_dir.empty() == geometry_table.empty()) {
        std::fprintf(stderr, "usage: artwork OUT_DIR [--replace] [--sheet SHEET.png [--zoom N]]\n"
                             "       artwork --geometry TABLE.txt\n");
        return 2;
    }

    if (replace) {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(out_dir, ec))
            if (f.path().extension() == ".bmp") std::filesystem::remove(f.path(), ec);
    }

    art::Catalogue catalogue;
    art::add_radio_altimeter(catalogue);
    art::add_airspeed(catalogue);
    art::add_attitude_indicator(catalogue);
    art::add_altimeter(catalogue);
    art::add_vertical_speed(catalogue);
    art::add_turn_coordinator(catalogue);
    art::add_oat_indicator(catalogue);
    art::add_whiskey_compass(catalogue);
    art::add_hsi(catalogue);
    art::add_course_setter(catalogue);
    art::add_tachometer(catalogue);
    art::add_flaps(catalogue);
    art::add_fuel(catalogue);
    art::add_trim(catalogue);
    art::add_landing_gear(catalogue);
    art::add_thrust_controls(catalogue);
    art::add_clock(catalogue);
    art::add_timer(catalogue);
    art::add_registration(catalogue);

    if (!geometry_table.empty()) return write_geometry(geometry_table, catalogue) ? 0 : 1;

    std::map<int, art::SheetEntry> made;
    for (const art::BitmapSpec& spec : catalogue.bitmaps()) {
        if (made.count(spec.id) != 0) {
            std::fprintf(stderr, "artwork: bitmap %d drawn twice\n", spec.id);
            return 1;
        }
        art::EncodedPicture picture = render(spec);
        char stem[16];
        std::snprintf(stem, sizeof stem, "%04d_", spec.id);
        const std::string file = out_dir + "/" + stem + spec.name + ".bmp";
        if (!write_file(file, art::encode_bmp(picture))) {
            std::fprintf(stderr, "artwork: cannot write %s\n", file.c_str());
            return 1;
        }
        made[spec.id] = {spec.id, spec.name, spec.keying, std::move(picture)};
    }
    if (!sheet.empty() && !art::write_contact_sheet(sheet, made, catalogue.previews(), zoom)) {
        std::fprintf(stderr, "artwork: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}
