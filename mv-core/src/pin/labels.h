#pragma once

#include <string>

namespace mv_core::pin {

// The seven translated menu texts of a pin, in menu order.
struct PinLabels {
    std::string copy;
    std::string actual_size;
    std::string opacity;
    std::string lock;
    std::string click_through;
    std::string close;
    std::string close_all;

    // The English texts, also used when the shared ones cannot be read.
    static PinLabels defaults();

    friend bool operator==(const PinLabels&, const PinLabels&) = default;
};

}  // namespace mv_core::pin
