// The bench's handle on the native platform stand-in: what it pretends the
// machine is, and what it saw the modules do.
#pragma once

#include <string>

namespace standin {

// The executable name that GetModuleFileNameA(null, ...) reports.
void set_host_executable(const std::string& path);
// The top-level window that FindWindowA finds, by class name; empty: none.
void set_host_window(const std::string& class_name);

// Fails the Nth platform call from now on (1 = the next call); 0 fails none.
void fail_call(long n);
// Counts one platform call; true when this call is to fail.
bool call_fails(const char* name);

} // namespace standin
