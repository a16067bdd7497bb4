#include "host/core/guard.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

namespace panelhost {
namespace {

thread_local sigjmp_buf* t_jump = nullptr;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void on_crash(int signal) {
    if (t_jump != nullptr) siglongjmp(*t_jump, signal);
    // Not inside a guarded call: the bench itself crashed; end as it would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void install_once() {
    // The handler runs on a stack of its own (each thread has its own), so that
    // a stack overflow in the module is caught too.
    thread_local std::vector<char> stack;
    if (stack.empty()) {
        stack.resize(64 * 1024);
        stack_t ss{};
        ss.ss_sp = stack.data();
        ss.ss_size = stack.size();
        sigaltstack(&ss, nullptr);
    }
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa{};
        sa.sa_handler = on_crash;
        sa.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals) sigaction(s, &sa, nullptr);
    });
}

} // namespace

bool run_guarded(const std::function<void()>& call, std::string& what) {
    install_once();
    sigjmp_buf jump;
    sigjmp_buf* outer = t_jump;
    if (const int signal = sigsetjmp(jump, 1); signal != 0) {
        t_jump = outer;
        what = std::string("the module crashed (") + strsignal(signal) + ")";
        return false;
    }
    t_jump = &jump;
    call();
    t_jump = outer;
    return true;
}

} // namespace panelhost
