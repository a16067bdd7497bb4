// The live panel's modules run in a worker process, never in the server: a
// crash, trap or abort inside a module can leave any lock of its process held
// (the dynamic loader's, the allocator's), and no signal handler makes that
// safe. The server starts `panelhost serve-worker` (this executable) with
//   fd 3  requests, fd 4  replies: each a 4-byte little-endian length and
//         that many bytes of JSON, one reply a request;
//   fd 5  a shared memory file: the variables' flat table, which the server
//         writes and the gauges read (one store: nothing is copied per tick),
//         and where the worker notes which gauge and phase it is calling.
// The worker loads the modules (copies in a folder of the server's), shows,
// ticks, clicks and draws the gauges and answers with what happened. A worker
// that dies or does not answer within a deadline is killed and reported
// (its signal, the gauge and the phase); the server starts a new one when a
// module file changes.
//
// Requests and their replies (every reply may also hold "faults", "notes",
// "events" [[event, value], ...] and "sounds" [id, ...]):
//   open  {lines: [gauge line...], module, all, side_by_side, folder}
//         -> {gauges: [...], lines: [...], box: [w, h]}   (all: every gauge
//            of `module`, laid out side by side)
//   tick  {seconds} -> {frames: [patch...], wholes: [patch...]}: the changed
//         gauges' patches (host/serve/patch.h; {gauge, mode, x, y, width,
//         height, png}), and whole pictures for the server to keep
//         for new pages (not sent to the open ones)
//   click {gauge, x, y, flags} -> {hit, row}
//   help  {gauge, x, y} -> {help, cursor} | {error}
//   wave  {id} -> {wav} | {}
//   picture {gauge} -> {png} | {} | {error}  (its picture as last sent, whole)
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/core/state.h"
#include "host/core/variables.h"

namespace panelhost {

// What server and worker share: the variables, and where the worker is.
struct WorkerShared {
    unsigned char values[VariableStore::kFlatBytes];
    std::int32_t gauge;   // 0-based place of the gauge being called, -1 none
    char phase[16];       // "load", "show", "update", "click", "hide", "draw", ...
    char module[64];      // the module being called
};

// The memory file that server and worker share (memfd), mapped, zeroed.
class WorkerMemory {
public:
    WorkerMemory();
    ~WorkerMemory();
    WorkerMemory(const WorkerMemory&) = delete;
    WorkerMemory& operator=(const WorkerMemory&) = delete;
    bool ok() const { return shared_ != nullptr; }
    int fd() const { return fd_; }
    WorkerShared* get() { return shared_ != nullptr ? shared_ : &fallback_; }

private:
    int fd_ = -1;
    WorkerShared* shared_ = nullptr;
    WorkerShared fallback_{};  // when no memory file could be made: the server alone
};

// The server's side: one worker, started from `executable`.
class ModuleWorker {
public:
    // `shared_fd`: the memory file the worker maps (kept open by the caller).
    ModuleWorker(std::string executable, int shared_fd, const WorkerShared* shared);
    ~ModuleWorker();  // kills a worker still running
    ModuleWorker(const ModuleWorker&) = delete;
    ModuleWorker& operator=(const ModuleWorker&) = delete;

    bool start(std::string& error);
    // Sends `request` and waits up to `seconds` for the reply. None when the
    // worker died or did not answer: it is then killed, and `error` says how
    // it ended and what it was doing.
    std::optional<Json> ask(const Json& request, double seconds, std::string& error);
    bool running() const { return pid_ > 0; }

private:
    // Ends the worker; `how` it failed, or (empty) how it ended by itself.
    std::string ended(const std::string& how);
    // Closes its pipes and waits for it (killing it after a moment); its status.
    int kill_worker();

    std::string executable_;
    int shared_fd_;
    const WorkerShared* shared_;
    pid_t pid_ = -1;
    int to_worker_ = -1, from_worker_ = -1;
};

// The worker's side: `panelhost serve-worker`; returns the exit code.
int serve_worker_main(int argc, char** argv);

} // namespace panelhost
