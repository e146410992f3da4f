#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mv_core::image::png {

// PNG filter types of one row.
enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Converts image rows (blue, green, red, fourth byte) into PNG rows of red,
// green, blue, and filters each with the type whose output has the smallest
// sum of absolute values (as signed bytes), the usual adaptive heuristic.
// The rows of one image are fed top to bottom; a band may start at any row
// when it is given the row above.
class RowFilter {
public:
    explicit RowFilter(std::uint32_t width);

    // Sets the row above the next one (absent for the first row of the image).
    void set_previous(std::span<const std::uint8_t> bgrx_row);
    // Writes 1 + width × 3 bytes to `out`: the filter type, then the row.
    void filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out);

    std::size_t filtered_size() const noexcept { return 1 + length_; }

private:
    std::uint8_t* current() noexcept { return current_.data() + kPad; }
    std::uint8_t* previous() noexcept { return previous_.data() + kPad; }

    // Zero bytes before each row, so the left neighbours of the first pixel
    // read as zero without a branch.
    static constexpr std::size_t kPad = 16;
    std::size_t length_;
    std::vector<std::uint8_t> current_;
    std::vector<std::uint8_t> previous_;
};

// The filtered bytes of `type` for one row (tests compare against these).
void apply_filter(Filter type, const std::uint8_t* row, const std::uint8_t* above,
                  std::size_t length, std::uint8_t* out);

}  // namespace mv_core::image::png
