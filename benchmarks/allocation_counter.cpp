/*
 * Replaces global operator new and delete, tallying requests in two process-wide atomics before
 * malloc or aligned_alloc serves them. Throwing forms turn a null result into std::bad_alloc;
 * nothrow forms return it. Deletes leave the totals alone, so these count requests, not live
 * memory.
 */
#include "benchmarks/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_bytes{0};

void* counted(std::size_t size, std::size_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // The size as asked for, before the changes below: a request for 0 bytes adds 0.
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would report as a failure.
    if (size == 0) size = 1;
    void* p = nullptr;
    // Plain forms pass 0 and land here; aligned_alloc gets a rounded-up size, 100 bytes at 64
    // becoming 128.
    if (alignment <= alignof(std::max_align_t)) p = std::malloc(size);
    else p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    return p;
}

} // namespace

namespace benchsupport {

AllocationCount allocations_so_far() {
    return {g_allocations.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

} // namespace benchsupport

void* operator new(std::size_t size) {
    if (void* p = counted(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = counted(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
// free takes blocks from both malloc and aligned_alloc, so the delete forms need no alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
