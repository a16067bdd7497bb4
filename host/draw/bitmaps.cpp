#include "host/draw/bitmaps.h"

namespace panelhost {
namespace {

std::uint32_t read_u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t read_u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint32_t kMaskWindow = 0x010101;

bool shows(std::uint32_t c, BitmapLayer layer) {
    switch (layer) {
    case BitmapLayer::opaque: return true;
    case BitmapLayer::picture: return c != 0;
    case BitmapLayer::mask_window: return c == kMaskWindow;
    case BitmapLayer::mask_paint: return c != 0 && c != kMaskWindow;
    }
    return false;
}

} // namespace

std::optional<Bitmap> decode_bitmap(std::span<const unsigned char> bytes, std::string& error) {
    std::size_t base = 0;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') base = 14;  // file header
    if (bytes.size() < base + 40) {
        error = "bitmap too short for its header";
        return std::nullopt;
    }
    const unsigned char* h = bytes.data() + base;
    const std::uint32_t header_size = read_u32(h);
    const std::int32_t width = static_cast<std::int32_t>(read_u32(h + 4));
    const std::int32_t raw_height = static_cast<std::int32_t>(read_u32(h + 8));
    const int bpp = read_u16(h + 14);
    const std::uint32_t compression = read_u32(h + 16);
    std::uint32_t colours = read_u32(h + 32);
    if (header_size < 40 || header_size > 1024 || width <= 0 || width > 8192 || raw_height == 0 ||
        raw_height < -8192 || raw_height > 8192) {
        error = "bitmap header is malformed";
        return std::nullopt;
    }
    const bool bitfields = compression == 3 && (bpp == 32 || bpp == 16);
    if ((compression != 0 && !bitfields) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
        error = "bitmap is compressed or of " + std::to_string(bpp) + " bits per pixel";
        return std::nullopt;
    }
    const bool bottom_up = raw_height > 0;
    const int height = bottom_up ? raw_height : -raw_height;
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp > 8) colours = 0;
    const std::size_t palette_at = base + header_size + (bitfields && header_size == 40 ? 12 : 0);
    const std::size_t row_bytes = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t pixels_at = palette_at + colours * 4;
    if (colours > 256 || bytes.size() < pixels_at + row_bytes * height) {
        error = "bitmap ends before its pixels do";
        return std::nullopt;
    }
    Bitmap bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bits_per_pixel = bpp;
    bmp.pixels.resize(static_cast<std::size_t>(width) * height);
    auto palette = [&](unsigned index) -> std::uint32_t {
        if (index >= colours) return 0;
        const unsigned char* q = bytes.data() + palette_at + index * 4;
        return (q[2] << 16) | (q[1] << 8) | q[0];
    };
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bytes.data() + pixels_at + row_bytes * (bottom_up ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t c;
            switch (bpp) {
            case 1: c = palette((row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: c = palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
            case 8: c = palette(row[x]); break;
            case 24: c = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
            default: c = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
            }
            bmp.pixels[static_cast<std::size_t>(y) * width + x] = c;
        }
    }
    return bmp;
}

const Bitmap* BitmapCache::get(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return get_locked(id);
}

const Bitmap* BitmapCache::get_locked(int id) {
    auto it = cache_.find(id);
    if (it == cache_.end()) {
        std::optional<Bitmap> decoded;
        if (auto bytes = bitmap_resource(module_, id)) {
            std::string error;
            decoded = decode_bitmap(*bytes, error);
        }
        it = cache_.emplace(id, std::move(decoded)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const LayerPixels* BitmapCache::layer(int id, BitmapLayer layer) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto key = std::make_pair(id, layer);
    auto it = layers_.find(key);
    if (it != layers_.end()) return &it->second;
    const Bitmap* b = get_locked(id);
    if (b == nullptr) return nullptr;
    LayerPixels out;
    out.width = b->width;
    out.height = b->height;
    out.words.resize(b->pixels.size());
    for (std::size_t i = 0; i < b->pixels.size(); ++i)
        out.words[i] = shows(b->pixels[i], layer) ? (0xFF000000u | b->pixels[i]) : 0;
    return &layers_.emplace(key, std::move(out)).first->second;
}

} // namespace panelhost
