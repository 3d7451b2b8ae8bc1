/*
 * Replaces global operator new and delete with versions built on malloc, aligned_alloc and free
 * that count while a flag is set. The constructor of AllocationCounter zeroes the count and sets
 * the flag, and its destructor clears the flag. Releases are not counted, so the result is the
 * number of allocations made, not of blocks still held.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

bool gCounting = false;
size_t gCount = 0;

void* Allocate(size_t n) {
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (gCounting) ++gCount;
    return p;
}

void* AllocateAligned(size_t n, std::align_val_t align) {
    size_t a = size_t(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // alignment 16 become (20 + 15) / 16 * 16 = 32.
    void* p = std::aligned_alloc(a, (n + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    if (gCounting) ++gCount;
    return p;
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    // The exception must not leave a noexcept function, which would end the program, so failure
    // becomes null.
    try {
        return Allocate(n);
    } catch (...) { return nullptr; }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) { return nullptr; }
}
void* operator new(size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// free takes blocks from both malloc and aligned_alloc, so all the delete forms can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace lamplight::testing {

AllocationCounter::AllocationCounter() {
    gCount = 0;
    gCounting = true;
}
AllocationCounter::~AllocationCounter() { gCounting = false; }
size_t AllocationCounter::Count() const { return gCount; }

}  // namespace lamplight::testing
