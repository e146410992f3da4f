/*
 * Replaces the global operator new and delete to record the largest single allocation made on a
 * thread while an AllocationProbe lives there. The record is kept per thread, and each new probe
 * resets it.
 */
#include "mv-core/tests/image/allocation_probe.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool probing = false;
thread_local std::size_t largest_allocation = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (probing && size > largest_allocation) largest_allocation = size;
    // malloc(0) may return null, which would be mistaken for failure.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mv_core::testing {

AllocationProbe::AllocationProbe() {
    largest_allocation = 0;
    probing = true;
}

AllocationProbe::~AllocationProbe() { probing = false; }

std::size_t AllocationProbe::largest() const { return largest_allocation; }

}  // namespace mv_core::testing
