#include "host/flight/h264.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <x264.h>
}

namespace panelhost {
namespace {

constexpr int kBlock = 16;  // an H.264 macroblock's side in luma pixels
constexpr int kSlots = 4;   // frames drawn ahead of the encoder

x264_t* encoder_of(void* e) { return static_cast<x264_t*>(e); }

} // namespace

MacroblockMap::MacroblockMap(int width, int height)
    : columns_((width + kBlock - 1) / kBlock), rows_((height + kBlock - 1) / kBlock),
      flags_(static_cast<std::size_t>(columns_) * rows_, 0) {}

void MacroblockMap::clear() { std::fill(flags_.begin(), flags_.end(), X264_MBINFO_CONSTANT); }

void MacroblockMap::mark_block(int column, int row) { flags_[static_cast<std::size_t>(row) * columns_ + column] = 0; }

void MacroblockMap::mark_all() { std::fill(flags_.begin(), flags_.end(), 0); }

H264Writer::H264Writer(int width, int height, double fps, std::string path)
    : width_(width), height_(height), fps_(fps), path_(std::move(path)) {}

H264Writer::~H264Writer() {
    if (thread_.joinable()) {
        std::string ignored;
        finish(ignored);
    }
    if (encoder_ != nullptr) x264_encoder_close(encoder_of(encoder_));
    if (file_ != nullptr) std::fclose(file_);
}

bool H264Writer::open(std::string& error) {
    x264_param_t p;
    // The fastest preset: drawn pictures with large flat areas compress well
    // without the slower searches. No B-frames: a block known to be
    // unchanged is skipped only in a frame that refers to the one before.
    if (x264_param_default_preset(&p, "ultrafast", nullptr) != 0) {
        error = "the H.264 encoder has no preset \"ultrafast\"";
        return false;
    }
    p.i_width = (width_ + 1) / 2 * 2;
    p.i_height = (height_ + 1) / 2 * 2;
    p.i_csp = X264_CSP_I420;
    p.i_bframe = 0;
    // Each frame in two slices, coded side by side: most of an encoder's
    // frame is the same small work for each of its 2,800 macroblocks, more
    // than the drawing of the frame, so one thread alone would hold the
    // drawing back. Two slices, whatever the machine, so that every run
    // codes the same stream.
    p.i_threads = 2;
    p.b_sliced_threads = 1;
    p.i_log_level = X264_LOG_ERROR;
    // The rate in thousandths, as exact as --fps is given (at most 120).
    p.i_fps_num = static_cast<std::uint32_t>(std::llround(fps_ * 1000));
    p.i_fps_den = 1000;
    p.i_timebase_num = p.i_fps_den;
    p.i_timebase_den = p.i_fps_num;
    p.b_vfr_input = 0;
    // One quantizer for every frame: a block is skipped as unchanged only
    // where the frame before was coded no coarser, which a rate that
    // varies from frame to frame would often break.
    p.rc.i_rc_method = X264_RC_CQP;
    p.rc.i_qp_constant = 23;
    p.analyse.b_mb_info = 1;
    p.b_annexb = 1;
    p.b_repeat_headers = 1;
    x264_t* h = x264_encoder_open(&p);
    if (h == nullptr) {
        error = "the H.264 encoder cannot encode " + std::to_string(p.i_width) + " x " + std::to_string(p.i_height) +
                " pixels";
        return false;
    }
    encoder_ = h;
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    yuv_ = std::make_unique<Yuv420Frame>(width_, height_);
    blocks_ = std::make_unique<MacroblockMap>(yuv_->width(), yuv_->height());
    stride_ = width_ * 4;
    picture_.assign(static_cast<std::size_t>(stride_) * height_, 0);
    slots_.assign(kSlots, Slot{std::vector<unsigned char>(static_cast<std::size_t>(stride_) * height_), {}});
    thread_ = std::thread([this] { run(); });
    return true;
}

bool H264Writer::write(const unsigned char* pixels, int stride, const std::vector<FrameRect>& changed,
                       std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || count_ < slots_.size(); });
    if (failed_) {
        error = error_;
        return false;
    }
    Slot& slot = slots_[(first_ + count_) % slots_.size()];
    lock.unlock();
    // The slot is ours until it is counted in: the encoder takes only counted ones.
    slot.changed.clear();
    if (first_frame_) {
        slot.changed.push_back({0, 0, width_, height_});
        first_frame_ = false;
    } else {
        for (const FrameRect& r : changed) {
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
            if (x1 > x0 && y1 > y0) slot.changed.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    for (const FrameRect& r : slot.changed)
        for (int row = r.y; row < r.y + r.h; ++row)
            std::memcpy(slot.pixels.data() + static_cast<std::ptrdiff_t>(row) * stride_ + r.x * 4,
                        pixels + static_cast<std::ptrdiff_t>(row) * stride + r.x * 4, static_cast<std::size_t>(r.w) * 4);
    lock.lock();
    ++count_;
    changed_.notify_all();
    return true;
}

bool H264Writer::finish(std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_ && !finished_ && encoder_ != nullptr) {
        finished_ = true;
        // What the encoder still holds, then the file closed.
        while (x264_encoder_delayed_frames(encoder_of(encoder_)) > 0) {
            if (std::string e; !encode(nullptr, e)) {
                failed_ = true;
                error_ = e;
                break;
            }
        }
        if (!failed_ && (std::fflush(file_) != 0 || std::ferror(file_))) {
            failed_ = true;
            error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        }
    }
    if (failed_) error = error_;
    return !failed_;
}

void H264Writer::find_changes(const Slot& slot) {
    const std::size_t row_bytes = static_cast<std::size_t>(stride_);
    if (next_pts_ == 0) {
        std::memcpy(picture_.data(), slot.pixels.data(), row_bytes * height_);
        blocks_->mark_all();
        return;
    }
    // The rectangles that the drawing redrew hold much that came out the
    // same (a needle that turned less than a pixel's worth): each is
    // compared with the frame before, a block's part of a row at a time,
    // and the frame before becomes this one.
    blocks_->clear();
    for (const FrameRect& r : slot.changed)
        for (int row = r.y; row < r.y + r.h; ++row) {
            // Many rows of a rectangle came out the same: one comparison
            // passes each of them; a row that differs is taken a block at a time.
            const std::size_t start = static_cast<std::size_t>(row) * row_bytes + static_cast<std::size_t>(r.x) * 4;
            if (std::memcmp(picture_.data() + start, slot.pixels.data() + start, static_cast<std::size_t>(r.w) * 4) == 0)
                continue;
            for (int x = r.x; x < r.x + r.w;) {
                const int end = std::min(r.x + r.w, (x / kBlock + 1) * kBlock);
                const std::size_t at = static_cast<std::size_t>(row) * row_bytes + static_cast<std::size_t>(x) * 4;
                const std::size_t bytes = static_cast<std::size_t>(end - x) * 4;
                if (std::memcmp(picture_.data() + at, slot.pixels.data() + at, bytes) != 0) {
                    std::memcpy(picture_.data() + at, slot.pixels.data() + at, bytes);
                    blocks_->mark_block(x / kBlock, row / kBlock);
                }
                x = end;
            }
        }
}

bool H264Writer::encode(const Slot* slot, std::string& error) {
    x264_picture_t in, out;
    x264_picture_init(&in);
    x264_nal_t* nals = nullptr;
    int count = 0;
    int bytes = 0;
    if (slot != nullptr) {
        find_changes(*slot);
        // Only the blocks that changed are converted again, a run of them at a time.
        for (int row = 0; row < blocks_->rows(); ++row)
            for (int column = 0; column < blocks_->columns();) {
                if (!blocks_->changed(column, row)) {
                    ++column;
                    continue;
                }
                int end = column + 1;
                while (end < blocks_->columns() && blocks_->changed(end, row)) ++end;
                yuv_->convert(picture_.data(), stride_, column * kBlock, row * kBlock, (end - column) * kBlock, kBlock);
                column = end;
            }
        const int w = yuv_->width(), h = yuv_->height();
        unsigned char* y = const_cast<unsigned char*>(yuv_->bytes().data());  // read only, by the encoder
        const std::size_t luma = static_cast<std::size_t>(w) * h;
        in.img.i_csp = X264_CSP_I420;
        in.img.i_plane = 3;
        in.img.plane[0] = y;
        in.img.plane[1] = y + luma;
        in.img.plane[2] = y + luma + luma / 4;
        in.img.i_stride[0] = w;
        in.img.i_stride[1] = in.img.i_stride[2] = w / 2;
        in.i_pts = next_pts_++;
        // The encoder keeps the flags with its copy of the frame and frees
        // them when done with it, which may be after this call.
        const std::vector<std::uint8_t>& constant = blocks_->flags();
        auto* flags = static_cast<std::uint8_t*>(std::malloc(constant.size()));
        if (flags == nullptr) {
            error = "out of memory for the encoder's frame";
            return false;
        }
        std::memcpy(flags, constant.data(), constant.size());
        in.prop.mb_info = flags;
        in.prop.mb_info_free = std::free;
        bytes = x264_encoder_encode(encoder_of(encoder_), &nals, &count, &in, &out);
    } else {
        bytes = x264_encoder_encode(encoder_of(encoder_), &nals, &count, nullptr, &out);
    }
    if (bytes < 0) {
        error = "the H.264 encoder failed on frame " + std::to_string(next_pts_ - 1);
        return false;
    }
    // The NAL units of a frame lie one after another in one buffer.
    if (bytes > 0 && std::fwrite(nals[0].p_payload, 1, static_cast<std::size_t>(bytes), file_) !=
                         static_cast<std::size_t>(bytes)) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void H264Writer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || count_ > 0; });
        if (count_ == 0 || failed_) return;  // closing, everything encoded (or nothing more can be)
        const Slot& slot = slots_[first_];
        lock.unlock();
        std::string error;
        const bool ok = encode(&slot, error);
        lock.lock();
        if (!ok) {
            failed_ = true;
            error_ = error;
        } else {
            first_ = (first_ + 1) % slots_.size();
            --count_;
        }
        changed_.notify_all();
        if (!ok) return;
    }
}

} // namespace panelhost
