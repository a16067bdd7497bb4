// The panel's PNG files (write_fast_png, compressed by libdeflate) read
// back as the pictures they were made from: every kind of content a
// compressor meets (runs, repeats far and near, noise, rows shorter than a
// match, more than one block), read by libpng through cairo; pictures with
// alpha as the live panel's libpng writer gives them.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/draw/png.h"

namespace {

// One case of the parameterised test. The name goes into both the test's name and its temporary
// file's name, so it must be unique and hold only letters, digits and underscores.
struct Picture {
    const char* name;
    int width, height;
    cairo_format_t format;
    std::function<std::uint32_t(int x, int y)> pixel;  // ARGB, premultiplied where it has alpha
};

// A hash of the position, not a random source: the same x and y give the same word on every run,
// and unsigned arithmetic wraps without undefined behaviour. Callers mask off or replace the top
// byte.
std::uint32_t noise(int x, int y) {
    std::uint32_t v = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

// Scales each colour byte by alpha, rounding down, so that no colour exceeds its alpha, as cairo's
// ARGB32 requires. With alpha 64, a colour of 200 becomes 200 * 64 / 255 = 50; with alpha 0 the
// whole word is 0.
std::uint32_t premultiplied(std::uint32_t argb) {
    const unsigned a = argb >> 24;
    std::uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= (((argb >> shift) & 0xFF) * a / 255) << shift;
    return out;
}

// The order matters: the tests at the end take entry 0 as any small picture and entry 1 as the
// flat one, whose size they also spell out.
const Picture kPictures[] = {
    {"one_pixel", 1, 1, CAIRO_FORMAT_RGB24, [](int, int) { return 0x123456u; }},
    {"flat", 640, 200, CAIRO_FORMAT_RGB24, [](int, int) { return 0x383838u; }},
    {"gradient", 700, 300, CAIRO_FORMAT_RGB24,
     [](int x, int y) { return static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF)); }},
    {"noise", 512, 512, CAIRO_FORMAT_RGB24, [](int x, int y) { return noise(x, y) & 0xFFFFFF; }},
    {"tiles", 1280, 560, CAIRO_FORMAT_RGB24,
     [](int x, int y) { return (x / 7 + y / 5) % 3 == 0 ? noise(x % 23, y % 3) & 0xFFFFFF : 0x102030u; }},
    {"narrow_rows", 2, 4000, CAIRO_FORMAT_RGB24, [](int x, int y) { return noise(x, y / 3) & 0xFFFFFF; }},
    {"wide_row", 9000, 1, CAIRO_FORMAT_RGB24, [](int x, int) { return noise(x % 4000, 0) & 0xFFFFFF; }},
    {"alpha_cut_out", 300, 200, CAIRO_FORMAT_ARGB32,
     [](int x, int y) { return (x + y) % 5 == 0 ? 0u : 0xFF000000u | (noise(x, y) & 0xFFFFFF); }},
    {"alpha_soft", 256, 256, CAIRO_FORMAT_ARGB32,
     [](int x, int y) { return premultiplied(static_cast<std::uint32_t>(x) << 24 | (noise(x, y) & 0xFFFFFF)); }},
};

// The caller owns the surface and must destroy it.
cairo_surface_t* make(const Picture& p) {
    cairo_surface_t* s = cairo_image_surface_create(p.format, p.width, p.height);
    cairo_surface_flush(s);
    // The stride is in bytes and may be more than width * 4, so rows are stepped by it and not by
    // the width.
    const int words_a_row = cairo_image_surface_get_stride(s) / 4;
    auto* words = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // One counter covers both axes: at width 640, i = 1290 is row 2, column 10.
    for (int i = 0; i < p.width * p.height; ++i)
        words[i / p.width * words_a_row + i % p.width] = p.pixel(i % p.width, i / p.width);
    // Cairo must be told of pixels written behind its back, or it may go on using what it held
    // before.
    cairo_surface_mark_dirty(s);
    return s;
}

// Every pixel as cairo holds it; the byte above the colour only where there is alpha.
std::vector<std::uint32_t> pixels_of(cairo_surface_t* s, bool alpha) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row offset is in bytes, so it is added before the cast to words.
            const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
            // In RGB24 the top byte is unused and its value is not defined, so comparing it could
            // fail on equal pictures.
            out.push_back(alpha ? p : p & 0xFFFFFF);
        }
    return out;
}

// PNG bytes read back through a file.
cairo_surface_t* read_png_bytes(const std::string& bytes, const std::string& path) {
    // Null means only that the file could not be opened for writing; bytes that do not decode give
    // a surface with an error status, so the caller checks both.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // The picture is already decoded into memory, so the surface outlives its file.
    std::remove(path.c_str());
    return s;
}

class PngWriter : public ::testing::TestWithParam<Picture> {};

TEST_P(PngWriter, ReadsBackAsThePicture) {
    const Picture& p = GetParam();
    cairo_surface_t* source = make(p);
    const std::string path = testing::TempDir() + "png_writer_" + p.name + ".png";
    ASSERT_TRUE(panelhost::write_fast_png(source, path));
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_surface_status(back));
    EXPECT_EQ(cairo_image_surface_get_width(back), p.width);
    EXPECT_EQ(cairo_image_surface_get_height(back), p.height);
    const bool alpha = p.format == CAIRO_FORMAT_ARGB32;
    // Cairo picks the format from the file's colour type, so this also shows that alpha was
    // written only where the source has it.
    EXPECT_EQ(cairo_image_surface_get_format(back), p.format);
    // Going to straight colours and back rounds, so soft alpha need not return the source's exact
    // words. Both files pass through the same reader, which leaves only the writers to differ.
    if (alpha) {
        // Straight colours in the file, as libpng's writer of the live panel makes them.
        cairo_surface_t* reference = read_png_bytes(panelhost::fast_png(source), path + ".live.png");
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(pixels_of(back, true), pixels_of(reference, true));
        cairo_surface_destroy(reference);
    } else {
        // Without alpha nothing is rounded, so the source itself is the reference.
        EXPECT_EQ(pixels_of(back, false), pixels_of(source, false));
    }
    cairo_surface_destroy(back);
    cairo_surface_destroy(source);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriter, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriter, AFlatPictureIsSmall) {
    cairo_surface_t* flat = make(kPictures[1]);
    const std::string path = testing::TempDir() + "png_writer_flat_size.png";
    ASSERT_TRUE(panelhost::write_fast_png(flat, path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    // Three bytes a pixel make 384000 raw bytes; a fiftieth of that is 7680.
    EXPECT_LT(size, 640 * 200 * 3 / 50);  // matches reach across runs and rows
    cairo_surface_destroy(flat);
    std::remove(path.c_str());
}

TEST(PngWriter, AFileThatCannotBeMadeIsFalse) {
    cairo_surface_t* s = make(kPictures[0]);
    EXPECT_FALSE(panelhost::write_fast_png(s, testing::TempDir() + "no_such_folder/picture.png"));
    cairo_surface_destroy(s);
}

} // namespace
