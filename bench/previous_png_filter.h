#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "mv-core/src/image/png/filter.h"

namespace mv_bench {

// The row filter as it was on the AVX2 path: BGRx converted to RGB in a pass
// of its own, compared with the row above, then scored. Writes the same
// bytes as png::RowFilter; is png::RowFilter on processors without AVX2.
class PreviousRowFilter {
public:
    explicit PreviousRowFilter(std::uint32_t width);
    void set_previous(std::span<const std::uint8_t> bgrx_row);
    void filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out);
    std::size_t filtered_size() const noexcept { return 1 + length_; }

private:
    static constexpr std::size_t kFront = 32;
    static constexpr std::size_t kBack = 64;
    std::uint8_t* current() noexcept { return current_.data() + kFront; }
    std::uint8_t* previous() noexcept { return previous_.data() + kFront; }

    std::optional<mv_core::image::png::RowFilter> today_;  // without AVX2
    std::size_t length_;
    std::vector<std::uint8_t> current_, previous_;
    std::unique_ptr<std::uint8_t[]> candidates_;
    int last_type_ = 2;
};

}  // namespace mv_bench
