#pragma once
// Measures the heap memory a piece of code holds at its peak. The test binary's global
// operator new and delete count every allocation while a probe is alive.
#include <cstddef>

namespace lamplight::testing {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    // The most bytes held at once, counting only what was allocated since the probe began.
    size_t PeakBytes() const;
};

}  // namespace lamplight::testing
