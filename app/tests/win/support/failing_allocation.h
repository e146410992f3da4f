#pragma once

namespace mirvane_lib::test {

// Makes the n-th allocation through operator new on this thread, counted
// from the scope's start, throw std::bad_alloc (the test binary replaces
// the global operator new for this). Later allocations succeed.
class FailingAllocation {
public:
    explicit FailingAllocation(int nth) noexcept;
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // True once the chosen allocation has failed.
    bool failed() const noexcept;
};

}  // namespace mirvane_lib::test
