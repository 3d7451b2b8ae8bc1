#pragma once
// Counts the heap allocations made through operator new while a counter is alive. The
// test binary's global operator new and delete are replaced for this (one counter at a
// time; the tests run on one thread).
#include <cstddef>

namespace lamplight::testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    // Allocations since the counter began.
    size_t Count() const;
};

}  // namespace lamplight::testing
