/*
 * Finds an executable, runs it with a pipe as its standard input, and keeps a picture in the
 * planar form a video encoder reads. A ChildProcess goes from start to finish, and its destructor
 * calls finish for a program still held. Yuv420Frame keeps its three planes in one buffer, and
 * convert rewrites only the blocks a rectangle touches: libyuv does the whole blocks, the integer
 * formulas here those at an odd edge.
 */
#include "host/flight/video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <libyuv/convert.h>

extern char** environ;

namespace panelhost {
std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    // A name with a slash is a path already, and joined to a folder it could lead out of it.
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return {};
    std::string folders(path);
    std::size_t start = 0;
    // The end of the string counts as a separator: after the last folder start is size + 1, which
    // ends the loop.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;  // only absolute folders: never the current one
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        // Folders can pass the X_OK test as well, hence the test for a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string ffmpeg_file_argument(const std::string& path) {
    return "file:" + std::filesystem::absolute(path).lexically_normal().string();
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        finish();
    }
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; only the copy made as its
    // standard input stays open there. If it inherited the writing end, it would never see the end
    // of its input.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // posix_spawn returns its error number instead of setting errno, so the message below is made
    // from rc.
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        // The failed call may have left anything in pid_; -1 keeps finish and the destructor from
        // waiting for it.
        pid_ = -1;
        error = "cannot run " + program + ": " + std::strerror(rc);
        return false;
    }
    input_ = fds[1];
    return true;
}

int ChildProcess::finish() {
    // The input closes before the wait: a program that reads to the end of its input would
    // otherwise never exit, and waitpid would never return.
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once waited for, the number may be given to another process, so it is forgotten: the
    // destructor sends it no signal, and a second finish returns -1.
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A 5 x 3 picture becomes 6 x 4: 24 bytes of Y, then 6 of U and 6 of V. Y starts at 16 and chroma
// at 128, which is black, so the padding is right before the first convert.
Yuv420Frame::Yuv420Frame(int width, int height)
    : picture_w_(width), picture_h_(height), width_((width + 1) / 2 * 2), height_((height + 1) / 2 * 2) {
    const std::size_t luma = static_cast<std::size_t>(width_) * height_;
    bytes_.assign(luma, 16);
    bytes_.resize(luma + luma / 2, 128);
}

namespace {

// Weights in 256ths, with 128 added to round. White gives 56228 >> 8 = 219, plus 16 = 235.
inline unsigned char luma_of(std::uint32_t word) {
    const int r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    return static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// The sums of four, so the shifts are two bits longer; the offsets keep
// them positive.
inline unsigned char u_of(int sr, int sg, int sb) {
    // The weights add up to 0, so any grey gives 128.
    return static_cast<unsigned char>((-38 * sr - 74 * sg + 112 * sb + (128 << 10) + 512) >> 10);
}
inline unsigned char v_of(int sr, int sg, int sb) {
    return static_cast<unsigned char>((112 * sr - 94 * sg - 18 * sb + (128 << 10) + 512) >> 10);
}

} // namespace

void Yuv420Frame::convert(const unsigned char* pixels, int stride, int x, int y, int w, int h) {
    // Edges go outward to even numbers and are held to the frame: x 3 with w 2 converts columns 2
    // to 5.
    const int x0 = std::max(0, x) / 2 * 2, y0 = std::max(0, y) / 2 * 2;
    const int x1 = std::min(width_, (x + w + 1) / 2 * 2), y1 = std::min(height_, (y + h + 1) / 2 * 2);
    unsigned char* const luma = bytes_.data();
    unsigned char* const u_plane = luma + static_cast<std::size_t>(width_) * height_;
    unsigned char* const v_plane = u_plane + static_cast<std::size_t>(width_ / 2) * (height_ / 2);
    // Blocks wholly inside the picture, both rows and columns at hand: libyuv's
    // SIMD conversion (each 2 x 2 block on its own, so a part is the part of the whole).
    const int inner_x1 = std::min(x1, picture_w_ / 2 * 2), inner_y1 = std::min(y1, picture_h_ / 2 * 2);
    if (inner_x1 > x0 && inner_y1 > y0)
        libyuv::ARGBToI420(pixels + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4, stride,
                           luma + static_cast<std::size_t>(y0) * width_ + x0, width_,
                           u_plane + static_cast<std::size_t>(y0 / 2) * (width_ / 2) + x0 / 2, width_ / 2,
                           v_plane + static_cast<std::size_t>(y0 / 2) * (width_ / 2) + x0 / 2, width_ / 2,
                           inner_x1 - x0, inner_y1 - y0);
    // The blocks at an odd right or bottom edge: the pixels in the padding are black.
    for (int by = y0; by < y1; by += 2) {
        // Beside the rows libyuv did, only the odd last column is left; in an odd last row the
        // whole span is. At width 5 the first case starts at column 4.
        for (int bx = by < inner_y1 ? std::max(x0, inner_x1) : x0; bx < x1; bx += 2) {
            int sr = 0, sg = 0, sb = 0;
            for (int dy = 0; dy < 2; ++dy) {
                const int py = by + dy;
                for (int dx = 0; dx < 2; ++dx) {
                    const int px = bx + dx;
                    // A padding pixel adds nothing to the sums, which still count as four pixels,
                    // so it weighs in as black; its Y keeps the 16 from the constructor.
                    if (px >= picture_w_ || py >= picture_h_) continue;
                    std::uint32_t word;
                    std::memcpy(&word, pixels + static_cast<std::ptrdiff_t>(py) * stride + px * 4, 4);
                    luma[static_cast<std::size_t>(py) * width_ + px] = luma_of(word);
                    sr += (word >> 16) & 0xFF;
                    sg += (word >> 8) & 0xFF;
                    sb += word & 0xFF;
                }
            }
            const std::size_t c = static_cast<std::size_t>(by / 2) * (width_ / 2) + bx / 2;
            u_plane[c] = u_of(sr, sg, sb);
            v_plane[c] = v_of(sr, sg, sb);
        }
    }
}

} // namespace panelhost
