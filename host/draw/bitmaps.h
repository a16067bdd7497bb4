// Bitmaps of a loaded module, read from its resources as the host does
// (bitmap_resource, host/core/platform.h), decoded and converted for drawing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/core/loader.h"
#include "host/core/platform.h"

namespace panelhost {

// A decoded bitmap: 0x00RRGGBB per pixel, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes an uncompressed 1, 4, 8, 24 or 32-bit bitmap; none with `error` set
// for anything else or for bytes that end too soon.
std::optional<Bitmap> decode_bitmap(std::span<const unsigned char> bytes, std::string& error);

// Which pixels of a bitmap show when the host draws it.
enum class BitmapLayer {
    opaque,       // every pixel (the root)
    picture,      // all but pure black (0, 0, 0), which is transparent
    mask_window,  // only RGB (1, 1, 1): where a mask lets its picture through
    mask_paint,   // a mask's own colours, neither black nor (1, 1, 1)
};

// Leaves the elements of a resized vector as they come: for buffers whose
// every element is written next (clearing megabytes first costs time).
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A bitmap converted for drawing: 0xFFRRGGBB where a pixel shows, 0 where it
// does not (premultiplied ARGB words, rows of exactly `width` words).
struct LayerPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t, UnclearedAllocator<std::uint32_t>> words;
};

// Decoded bitmaps of one module, each read once, and their conversions for
// drawing, each made once. Returned pointers stay valid while the cache lives.
class BitmapCache {
public:
    explicit BitmapCache(const LoadedModule& module) : module_(module) {}
    // Null when missing or undecodable. Threads may ask at once: what is
    // given stays where it is while the cache lives.
    const Bitmap* get(int id);
    // A bitmap's width and height, from its headers alone; none when missing
    // or undecodable, as get() would find it.
    std::optional<std::pair<int, int>> size(int id);
    const LayerPixels* layer(int id, BitmapLayer layer);
    bool exists(int id) const { return bitmap_resource(module_, id).has_value(); }

private:
    const Bitmap* get_locked(int id);

    const LoadedModule& module_;
    std::mutex mutex_;
    std::map<int, std::optional<Bitmap>> cache_;
    std::map<int, std::optional<std::pair<int, int>>> sizes_;
    std::map<std::pair<int, BitmapLayer>, LayerPixels> layers_;
};

} // namespace panelhost
