/*
 * Runs an external program with a pipe as its standard input. Control goes from start, which needs
 * a path because the spawn call does not search PATH, through any number of writes to finish,
 * which closes the pipe and reaps the child. The calls share pid_ and input_, where -1 means
 * unset.
 */
#include "host/video_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace panelhost {

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return {};
    std::string folders(path);
    std::size_t start = 0;
    // With "/a:/b" (size 5), start goes 0, 3, 6, and 6 ends the loop after the last folder.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;  // only absolute folders: never the current one
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string ffmpeg_file_argument(const std::string& path) {
    return "file:" + std::filesystem::absolute(path).lexically_normal().string();
}

ChildProcess::~ChildProcess() {
    // The signal precedes finish(), whose wait has no time limit; after an earlier finish() pid_
    // is -1 and nothing is signalled.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        finish();
    }
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // These pointers borrow from program and args, which outlive the spawn call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard input does not inherit close-on-exec, so it survives into the
    // program.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawn returns the error number itself, so the message uses rc, not errno.
    if (rc != 0) {
        ::close(fds[1]);
        pid_ = -1;
        error = "cannot run " + program + ": " + std::strerror(rc);
        return false;
    }
    input_ = fds[1];
    return true;
}

bool ChildProcess::write(const void* data, std::size_t bytes, std::string& error) {
    const auto* p = static_cast<const unsigned char*>(data);
    // A pipe may accept only part of the data, so the loop resumes after the bytes taken.
    while (bytes > 0) {
        const ssize_t n = ::write(input_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("the encoder stopped reading: ") + std::strerror(errno);
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

int ChildProcess::finish() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, SIGTERM (15) gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace panelhost
