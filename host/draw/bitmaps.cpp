/*
 * Turns the bytes of an uncompressed bitmap into 32-bit pixel words, plain or ready for drawing,
 * and keeps the results by id. The headers are first parsed and checked against the byte count
 * into a layout; the pixel loop relies on that and checks no bounds, so the layout must come from
 * the same bytes. The cache's maps share one mutex, held through the decoding itself, so a second
 * thread asking for the same id waits and then finds the result.
 */
#include "host/draw/bitmaps.h"

namespace panelhost {
namespace {

std::uint32_t read_u32(const unsigned char* p) {
    // The top byte is widened to unsigned before its shift: as a promoted int, 0x80 or more would
    // move into the sign bit.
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

namespace {

// Where a bitmap's pixels are and how to read them, from its headers.
struct BitmapLayout {
    int width = 0, height = 0, bpp = 0;
    bool bottom_up = true;
    std::size_t row_bytes = 0, pixels_at = 0;
    std::uint32_t palette[256] = {};  // 0x00RRGGBB; entries past the table's are black
};

std::optional<BitmapLayout> read_layout(std::span<const unsigned char> bytes, std::string& error) {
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
    // The height is bounded before it is negated below, as the lowest 32-bit value has no positive
    // counterpart. The 8192 limits also keep row_bytes * height within 8192 * 4 * 8192 =
    // 268435456, which fits a 32-bit size_t.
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
    BitmapLayout layout;
    layout.width = width;
    layout.bpp = bpp;
    layout.bottom_up = raw_height > 0;
    layout.height = layout.bottom_up ? raw_height : -raw_height;
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp > 8) colours = 0;
    // After a 40-byte header the three 4-byte channel masks follow and are stepped over; a longer
    // header is taken to contain them.
    const std::size_t palette_at = base + header_size + (bitfields && header_size == 40 ? 12 : 0);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    layout.row_bytes = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    layout.pixels_at = palette_at + colours * 4;
    // The count needs its own test: a huge one can wrap colours * 4 to a small number and pass the
    // size test, and the loop below would then overrun the 256 entries.
    if (colours > 256 || bytes.size() < layout.pixels_at + layout.row_bytes * layout.height) {
        error = "bitmap ends before its pixels do";
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
        const unsigned char* q = bytes.data() + palette_at + i * 4;
        layout.palette[i] = (q[2] << 16) | (q[1] << 8) | q[0];
    }
    return layout;
}

// Every pixel as `convert(0x00RRGGBB)` into `out`, top row first, rows of
// exactly `width` words.
template <typename Convert>
void decode_pixels(std::span<const unsigned char> bytes, const BitmapLayout& b, std::uint32_t* out, Convert convert) {
    const std::uint32_t* palette = b.palette;
    for (int y = 0; y < b.height; ++y) {
        // Stored rows are flipped when bottom-up: with a height of 3, output row 0 comes from
        // stored row 2.
        const unsigned char* row = bytes.data() + b.pixels_at + b.row_bytes * (b.bottom_up ? b.height - 1 - y : y);
        std::uint32_t* o = out + static_cast<std::size_t>(y) * b.width;
        switch (b.bpp) {
        case 1:
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
            for (int x = 0; x < b.width; ++x) o[x] = convert(palette[(row[x / 8] >> (7 - x % 8)) & 1]);
            break;
        case 4:
            for (int x = 0; x < b.width; ++x) o[x] = convert(palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]);
            break;
        case 8:
            for (int x = 0; x < b.width; ++x) o[x] = convert(palette[row[x]]);
            break;
        case 24:
            for (int x = 0; x < b.width; ++x)
                o[x] = convert((row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]);
            break;
        // Only 32 bits gets here, since read_layout refuses other depths; the fourth byte is left
        // out, so convert sees a clear top byte.
        default:
            for (int x = 0; x < b.width; ++x)
                o[x] = convert((row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]);
            break;
        }
    }
}

// A layer's word of a pixel: opaque where it shows, 0 where it does not.
template <BitmapLayer kLayer>
std::uint32_t layer_word(std::uint32_t c) {
    // Opaque black becomes 0xFF000000, which stays distinct from the 0 of a pixel that does not
    // show.
    return shows(c, kLayer) ? (0xFF000000u | c) : 0;
}

} // namespace

std::optional<Bitmap> decode_bitmap(std::span<const unsigned char> bytes, std::string& error) {
    const std::optional<BitmapLayout> layout = read_layout(bytes, error);
    if (!layout) return std::nullopt;
    Bitmap bmp;
    bmp.width = layout->width;
    bmp.height = layout->height;
    bmp.bits_per_pixel = layout->bpp;
    bmp.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    decode_pixels(bytes, *layout, bmp.pixels.data(), [](std::uint32_t c) { return c; });
    return bmp;
}

const Bitmap* BitmapCache::get(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return get_locked(id);
}

// The caller must hold mutex_, which is not recursive.
const Bitmap* BitmapCache::get_locked(int id) {
    auto it = cache_.find(id);
    if (it == cache_.end()) {
        std::optional<Bitmap> decoded;
        if (auto bytes = bitmap_resource(module_, id)) {
            std::string error;
            decoded = decode_bitmap(*bytes, error);
        }
        // A failure is stored too, as an empty optional, so a bad id is looked up once. Map nodes
        // do not move on later insertions, so the pointer returned below holds.
        it = cache_.emplace(id, std::move(decoded)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<std::pair<int, int>> BitmapCache::size(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A bitmap already decoded, or known to fail, answers without its headers being read again.
    if (auto it = cache_.find(id); it != cache_.end())
        return it->second ? std::optional(std::pair(it->second->width, it->second->height)) : std::nullopt;
    auto it = sizes_.find(id);
    if (it == sizes_.end()) {
        std::optional<std::pair<int, int>> size;
        if (auto bytes = bitmap_resource(module_, id)) {
            std::string error;
            if (const std::optional<BitmapLayout> layout = read_layout(*bytes, error))
                size = std::pair(layout->width, layout->height);
        }
        it = sizes_.emplace(id, size).first;
    }
    return it->second;
}

const LayerPixels* BitmapCache::layer(int id, BitmapLayer layer) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto key = std::make_pair(id, layer);
    auto it = layers_.find(key);
    if (it != layers_.end()) return &it->second;
    // Straight from the module's bytes into the layer's words: drawing needs
    // no decoded copy of the bitmap beside them.
    const std::optional<std::span<const unsigned char>> bytes = bitmap_resource(module_, id);
    // Unlike in get_locked, a failure is not remembered: the next call tries again.
    if (!bytes) return nullptr;
    std::string error;
    const std::optional<BitmapLayout> b = read_layout(*bytes, error);
    if (!b) return nullptr;
    LayerPixels out;
    out.width = b->width;
    out.height = b->height;
    out.words.resize(static_cast<std::size_t>(b->width) * b->height);  // each word written below
    std::uint32_t* words = out.words.data();
    // layer_word takes its layer as a template argument, so the runtime value is mapped to a
    // constant here. A new BitmapLayer needs a case here as well as in shows, or the words stay
    // unwritten.
    switch (layer) {
    case BitmapLayer::opaque: decode_pixels(*bytes, *b, words, layer_word<BitmapLayer::opaque>); break;
    case BitmapLayer::picture: decode_pixels(*bytes, *b, words, layer_word<BitmapLayer::picture>); break;
    case BitmapLayer::mask_window: decode_pixels(*bytes, *b, words, layer_word<BitmapLayer::mask_window>); break;
    case BitmapLayer::mask_paint: decode_pixels(*bytes, *b, words, layer_word<BitmapLayer::mask_paint>); break;
    }
    return &layers_.emplace(key, std::move(out)).first->second;
}

} // namespace panelhost
