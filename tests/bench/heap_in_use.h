// The bytes of heap the process has in use now: the sanitizer's allocator
// count under AddressSanitizer, the C library's otherwise.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANDOR_HEAP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANDOR_HEAP_ASAN 1
#endif

#if VANDOR_HEAP_ASAN
// The sanitizer runtime's count of the bytes its allocator has handed out and
// not taken back (declared here: not every compiler ships its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::size_t heap_in_use() {
#if VANDOR_HEAP_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // small blocks and the ones mapped on their own
#endif
}

} // namespace testsupport
