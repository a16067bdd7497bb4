// Counts the program's heap allocations: linked into a benchmark or test
// binary, it replaces the global operator new (every form) with one that
// counts and then takes the memory from malloc.
#pragma once

#include <cstddef>

namespace benchsupport {

struct AllocationCount {
    std::size_t allocations = 0;
    std::size_t bytes = 0;
};

// Allocations since the program started (this thread and every other).
AllocationCount allocations_so_far();

// Allocations made while a scope lives.
class AllocationScope {
public:
    AllocationScope() : start_(allocations_so_far()) {}
    AllocationCount count() const {
        const AllocationCount now = allocations_so_far();
        return {now.allocations - start_.allocations, now.bytes - start_.bytes};
    }

private:
    AllocationCount start_;
};

} // namespace benchsupport
