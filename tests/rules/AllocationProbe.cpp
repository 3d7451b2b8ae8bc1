/*
 * Replaces the global operator new and delete with malloc and free, and keeps a running total of
 * usable block sizes while a probe is alive. Constructing a probe zeroes the counters and starts
 * counting; destroying it stops. The counters are globals, so read the peak before constructing
 * another probe.
 */
#include "rules/AllocationProbe.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// One probe at a time; the tests run on one thread.
bool gProbing = false;
long long gHeld = 0;
long long gPeak = 0;

void* Allocate(size_t n) {
    // Operator new must return a non-null pointer even for size 0, but malloc(0) may return null,
    // which would be taken for exhaustion below.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (gProbing) {
        gHeld += (long long)malloc_usable_size(p);
        if (gHeld > gPeak) gPeak = gHeld;
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    // The size has to be read before the block is freed.
    if (gProbing) gHeld -= (long long)malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace lamplight::testing {

AllocationProbe::AllocationProbe() {
    gHeld = 0;
    gPeak = 0;
    gProbing = true;
}

AllocationProbe::~AllocationProbe() { gProbing = false; }

size_t AllocationProbe::PeakBytes() const { return size_t(gPeak); }

}  // namespace lamplight::testing
