#pragma once

#include <cstddef>

namespace mv_core::testing {

// The largest single allocation through operator new on this thread while a
// probe lives (the test binary replaces the global operator new for this).
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t largest() const;
};

}  // namespace mv_core::testing
