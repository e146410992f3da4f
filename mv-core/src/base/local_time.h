#pragma once

#include <cstdint>

namespace mv_core {

// A local calendar time with millisecond resolution, as file names and
// records carry it.
struct LocalTime {
    std::uint16_t year = 1970;
    std::uint8_t month = 1;         // 1-12
    std::uint8_t day = 1;           // 1-31
    std::uint8_t hour = 0;          // 0-23
    std::uint8_t minute = 0;        // 0-59
    std::uint8_t second = 0;        // 0-59
    std::uint16_t millisecond = 0;  // 0-999

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

}  // namespace mv_core
