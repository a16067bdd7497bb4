// The external encoder: ffmpeg, found on PATH, run with an argument vector
// (never through a shell) and fed raw frames through a pipe.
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
    // False with `error` set when the program no longer reads (it has ended).
    bool write(const void* data, std::size_t bytes, std::string& error);
    // Closes its input and waits; its exit status (128 + N after signal N, -1 when not started).
    int finish();

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

} // namespace panelhost
