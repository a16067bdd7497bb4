// Runs a call into a gauge module so that a crash inside it (a bad pointer,
// a division trap) is caught and reported instead of ending the server.
// After a caught crash the module's state is unknown: the caller must not call
// into it again until it is loaded anew.
#pragma once

#include <functional>
#include <string>

namespace panelhost {

// True when `call` returned; false with `what` naming the signal when it crashed.
bool run_guarded(const std::function<void()>& call, std::string& what);

} // namespace panelhost
