/*
 * Replaces the global allocation operators with malloc and free, and lets a scope object set a
 * countdown that makes one allocation on its own thread throw.
 */
#include "app/tests/win/support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int allocations_left = 0;  // 0: none fails
thread_local bool allocation_failed = false;

}  // namespace

void* operator new(std::size_t size) {
    // The countdown stops at 0, so one allocation fails: from 2, the first leaves 1 and succeeds,
    // the second reaches 0 and throws.
    if (allocations_left > 0 && --allocations_left == 0) {
        allocation_failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mirvane_lib::test {

FailingAllocation::FailingAllocation(int nth) noexcept {
    allocations_left = nth;
    allocation_failed = false;
}

FailingAllocation::~FailingAllocation() { allocations_left = 0; }

bool FailingAllocation::failed() const noexcept { return allocation_failed; }

}  // namespace mirvane_lib::test
