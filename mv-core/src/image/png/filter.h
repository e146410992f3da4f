#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mv_core::image::png {

// PNG filter types of one row.
enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The instruction set a RowFilter runs on. Every path writes the same bytes;
// the default is the widest one the processor has.
enum class FilterPath { Scalar, Sse2, Avx2 };

bool filter_path_supported(FilterPath path) noexcept;
FilterPath best_filter_path() noexcept;

namespace detail {
struct FilterKernels;
}

// Converts image rows (blue, green, red, fourth byte) into PNG rows of red,
// green, blue, and filters each with the type whose output has the smallest
// sum of absolute values (as signed bytes), the usual adaptive heuristic; on
// a tie the lower type wins, so a row whose colours equal the row above
// becomes Up (all zeros), or None for a row of zeros. Where the path can,
// each row is converted and scored in one pass.
// The rows of one image are fed top to bottom; a band may start at any row
// when it is given the row above. One RowFilter per thread.
class RowFilter {
public:
    explicit RowFilter(std::uint32_t width);
    // Runs on `path` (tests and benchmarks compare the paths); on the best
    // one when the processor lacks it.
    RowFilter(std::uint32_t width, FilterPath path);

    // Sets the row above the next one (absent for the first row of the image).
    void set_previous(std::span<const std::uint8_t> bgrx_row);
    // Writes 1 + width × 3 bytes to `out`: the filter type, then the row.
    // `next_row`, when given, is the row to come, fetched into the cache
    // while this one is filtered; it is not read now.
    void filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out,
                const std::uint8_t* next_row = nullptr);

    std::size_t filtered_size() const noexcept { return 1 + length_; }

private:
    std::uint8_t* current() noexcept { return current_.data() + kFront; }
    std::uint8_t* previous() noexcept { return previous_.data() + kFront; }

    // Zero bytes before each row, so the left neighbours of the first pixel
    // read as zero without a branch, and spare bytes after it, so the vector
    // code may read and write whole blocks past the row's end.
    static constexpr std::size_t kFront = 32;
    static constexpr std::size_t kBack = 64;
    const detail::FilterKernels* kernels_;
    std::size_t length_;
    std::vector<std::uint8_t> current_;
    std::vector<std::uint8_t> previous_;
    // The Sub, Up, Average and Paeth outputs of the current row, so the chosen
    // one is copied rather than computed again. The type chosen for the row
    // before is filtered straight into the output: neighbouring rows mostly
    // take the same type, and then nothing is copied. Always written before
    // read, so left uninitialised (a filter may be made per band).
    std::unique_ptr<std::uint8_t[]> candidates_;
    Filter last_type_ = Filter::Up;
};

// The filtered bytes of `type` for one row, in plain scalar code: the
// reference the vector paths are tested against. `row` and `above` must have
// three readable zero bytes before them.
void apply_filter(Filter type, const std::uint8_t* row, const std::uint8_t* above,
                  std::size_t length, std::uint8_t* out);

}  // namespace mv_core::image::png
