// A flight's frames as H.264, encoded by libx264 in a thread of its own
// while the next frames are drawn, written as an Annex B stream (the mux
// with the sound puts it in the MP4).
//
// The encoder is told which 16 x 16 macroblocks did not change since the
// frame before: it codes them as skipped at once instead of searching them,
// so a frame costs what changed in it. The panel's background and most
// gauges' dials stand still, and those macroblocks are the same in the
// decoded video as in the frame before, as they are in the picture.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/flight/video.h"

namespace panelhost {

// Which macroblocks of a frame changed since the frame before.
class MacroblockMap {
public:
    // For a picture of `width` x `height` pixels; every block changed.
    MacroblockMap(int width, int height);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Every block unchanged, as before a frame's rectangles are marked.
    void clear();
    void mark_block(int column, int row);
    void mark_all();
    bool changed(int column, int row) const { return flags_[static_cast<std::size_t>(row) * columns_ + column] == 0; }
    // The encoder's flags: one byte a block, 1 where it is unchanged.
    const std::vector<std::uint8_t>& flags() const { return flags_; }

private:
    int columns_, rows_;
    std::vector<std::uint8_t> flags_;
};

// A rectangle of a frame, in pixels.
struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class H264Writer {
public:
    // Pictures of `width` x `height` pixels at `fps` frames a second, to
    // `path`; the video's sides are rounded up to even with black (Yuv420Frame).
    H264Writer(int width, int height, double fps, std::string path);
    ~H264Writer();  // waits for the frames handed over
    H264Writer(const H264Writer&) = delete;
    H264Writer& operator=(const H264Writer&) = delete;

    // False with `error` set when the encoder cannot be made or the file written.
    bool open(std::string& error);
    // Hands over a frame: 32-bit words 0x00RRGGBB, rows `stride` bytes apart,
    // of the size given, that differs from the frame before only in
    // `changed` (the first frame: anywhere). What changed is copied, so the
    // caller may draw the next frame at once; the conversion and the encoding
    // are the encoder thread's. It waits while all slots are full. False with
    // `error` set once encoding has failed.
    bool write(const unsigned char* pixels, int stride, const std::vector<FrameRect>& changed, std::string& error);
    // Every frame encoded and the stream written out; false with `error` set.
    bool finish(std::string& error);

private:
    struct Slot {
        std::vector<unsigned char> pixels;  // the frame where it changed; elsewhere stale
        std::vector<FrameRect> changed;
    };
    void run();
    // Marks the blocks that differ from the frame before, which becomes this one.
    void find_changes(const Slot& slot);
    bool encode(const Slot* slot, std::string& error);  // nullptr: the frames the encoder still holds

    int width_, height_;  // the picture's
    double fps_;
    std::string path_;
    int stride_ = 0;
    bool first_frame_ = true;
    void* encoder_ = nullptr;  // x264_t
    std::FILE* file_ = nullptr;
    std::int64_t next_pts_ = 0;
    std::vector<unsigned char> picture_;     // the last frame, whole: the encoder thread's
    std::unique_ptr<Yuv420Frame> yuv_;      // likewise
    std::unique_ptr<MacroblockMap> blocks_;  // likewise

    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t first_ = 0, count_ = 0;  // frames waiting, from slot first_
    bool closing_ = false, failed_ = false, finished_ = false;
    std::string error_;
    std::thread thread_;
};

} // namespace panelhost
