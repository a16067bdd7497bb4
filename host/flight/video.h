// The external program that makes the MP4: ffmpeg, found on PATH, run with
// an argument vector (never through a shell); and the frames as the encoder
// takes them.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace panelhost {

// The full path of executable `name` in a folder of PATH; empty when none has it.
std::string find_on_path(const std::string& name);

// A file name as an argument to ffmpeg: "file:" and the absolute path, so that
// no name is ever read as an option ("-...") or a protocol ("http:...").
std::string ffmpeg_file_argument(const std::string& path);

// A program run with an argument vector, its standard input a pipe of ours.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // a program still running is stopped

    // False with `error` set when it cannot start.
    bool start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    // Closes its input and waits; its exit status (128 + N after signal N, -1 when not started).
    int finish();

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// A picture as the encoder takes it: planar YUV 4:2:0 (BT.601 coefficients,
// video range: black is Y 16), its sides rounded up to even with black. It
// is kept between frames: only the rectangles that changed are converted.
class Yuv420Frame {
public:
    // `width` x `height`: the picture's size in pixels.
    Yuv420Frame(int width, int height);

    int width() const { return width_; }    // even
    int height() const { return height_; }  // even
    const std::vector<unsigned char>& bytes() const { return bytes_; }  // Y, then U, then V

    // Converts the rectangle (x, y, w, h) of a picture of 32-bit words
    // 0x00RRGGBB in the machine's byte order, rows `stride` bytes apart, of
    // the size given at construction. A chroma sample covers 2 x 2 pixels,
    // so the rectangle grows to even edges.
    void convert(const unsigned char* pixels, int stride, int x, int y, int w, int h);

private:
    int picture_w_, picture_h_;
    int width_, height_;
    std::vector<unsigned char> bytes_;
};

} // namespace panelhost
