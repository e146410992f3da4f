/*
 * Turns BGRX image rows into filtered PNG rows, keeping for each the filter type with the smallest
 * sum of signed magnitudes. The constructor picks a table of kernels for the processor, and
 * filter() calls through it to convert the row, produce the candidates and score them. Two padded
 * buffers hold the unfiltered RGB of the current row and the one above; they trade places after
 * each row, so rows must come in order. The scalar kernels here serve as the fallback.
 */
#include "mv-core/src/image/png/filter.h"

#include <cstdlib>
#include <cstring>

#include "mv-core/src/image/png/filter_kernels.h"

namespace mv_core::image::png {
namespace {

using detail::kBpp;

// The predictor is whichever of a, b and c lies nearest to a + b - c; the differences are
// simplified, so pa is |b - c|. Ties go to a, then b. For a = 10, b = 20, c = 12 the distances are
// 8, 2 and 6, giving 20.
std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

std::uint8_t filter_byte(Filter type, std::uint8_t x, std::uint8_t a, std::uint8_t b,
                         std::uint8_t c) {
    switch (type) {
        case Filter::None:
            return x;
        case Filter::Sub:
            return std::uint8_t(x - a);
        case Filter::Up:
            return std::uint8_t(x - b);
        case Filter::Average:
            return std::uint8_t(x - ((a + b) >> 1));
        case Filter::Paeth:
            return std::uint8_t(x - paeth(a, b, c));
    }
    return x;
}

std::uint64_t magnitude_sum(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t sum = 0;
    // Bytes count as signed distances from zero: 255 adds 1, 128 adds 128.
    for (std::size_t i = 0; i < length; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

void to_rgb_scalar(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x, bgrx += 4, rgb += 3) {
        rgb[0] = bgrx[2];
        rgb[1] = bgrx[1];
        rgb[2] = bgrx[0];
    }
}

void score_scalar(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                  std::uint8_t* const candidates[5], std::uint64_t sums[5]) {
    sums[0] = magnitude_sum(row, length);
    for (int t = 1; t < 5; ++t) {
        apply_filter(Filter(t), row, above, length, candidates[t]);
        sums[t] = magnitude_sum(candidates[t], length);
    }
}

void convert_and_score_scalar(const std::uint8_t* bgrx, const std::uint8_t* /*next*/,
                              std::uint8_t* row, const std::uint8_t* above, std::size_t pixels,
                              std::uint8_t* const candidates[5], std::uint64_t sums[5]) {
    to_rgb_scalar(bgrx, row, pixels);
    score_scalar(row, above, pixels * kBpp, candidates, sums);
}

const detail::FilterKernels& kernels_for(FilterPath path) {
    // An unsupported path is swapped for a supported one here, so no table is returned whose
    // instructions the processor lacks.
    if (!filter_path_supported(path)) path = best_filter_path();
#ifdef MV_PNG_FILTER_X86
    if (path == FilterPath::Avx2) return detail::kAvx2Kernels;
    if (path == FilterPath::Sse2) return detail::kSse2Kernels;
#endif
    (void)path;
    return detail::kScalarKernels;
}

}  // namespace

namespace detail {
const FilterKernels kScalarKernels = {to_rgb_scalar, convert_and_score_scalar};
}

bool filter_path_supported(FilterPath path) noexcept {
    switch (path) {
        case FilterPath::Scalar:
            return true;
#ifdef MV_PNG_FILTER_X86
        case FilterPath::Sse2:
            return true;  // part of every x86-64 processor
        case FilterPath::Avx2:
            // Also checks that the system saves the wide registers.
            return __builtin_cpu_supports("avx2");
#endif
        default:
            return false;
    }
}

FilterPath best_filter_path() noexcept {
    static const FilterPath best = filter_path_supported(FilterPath::Avx2)   ? FilterPath::Avx2
                                   : filter_path_supported(FilterPath::Sse2) ? FilterPath::Sse2
                                                                             : FilterPath::Scalar;
    return best;
}

void apply_filter(Filter type, const std::uint8_t* row, const std::uint8_t* above,
                  std::size_t length, std::uint8_t* out) {
    // `out` must not overlap `row`: later bytes still need the unfiltered value three places back.
    for (std::size_t i = 0; i < length; ++i) {
        // The left neighbours of the first pixel are the zero padding before
        // the row: reach them by pointer, since i - kBpp would wrap below 3.
        out[i] = filter_byte(type, row[i], *(row + i - kBpp), above[i], *(above + i - kBpp));
    }
}

RowFilter::RowFilter(std::uint32_t width) : RowFilter(width, best_filter_path()) {}

// Both row buffers start as zeros, so an image's first row is filtered against a zero row above.
RowFilter::RowFilter(std::uint32_t width, FilterPath path)
    : kernels_(&kernels_for(path)),
      length_(std::size_t{width} * kBpp),
      current_(kFront + length_ + kBack),
      previous_(kFront + length_ + kBack),
      candidates_(std::make_unique_for_overwrite<std::uint8_t[]>(4 * length_)) {}

void RowFilter::set_previous(std::span<const std::uint8_t> bgrx_row) {
    kernels_->to_rgb(bgrx_row.data(), previous(), length_ / kBpp);
}

void RowFilter::filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out,
                       const std::uint8_t* next_row) {
    std::uint8_t* candidates[5] = {nullptr};
    for (int t = 1; t < 5; ++t) {
        // The guessed type writes straight to the output. After Paeth, type 4 goes to out + 1 and
        // types 1 to 3 to scratch; after None, all four go to scratch.
        candidates[t] = t == int(last_type_) ? out + 1 : candidates_.get() + (t - 1) * length_;
    }
    std::uint64_t sums[5];
    kernels_->convert_and_score(bgrx_row.data(), next_row, current(), previous(), length_ / kBpp,
                                candidates, sums);
    int best = 0;
    for (int t = 1; t < 5; ++t) {
        if (sums[t] < sums[best]) best = t;
    }
    out[0] = std::uint8_t(best);
    // None has no candidate slot, its output being the converted row itself.
    const std::uint8_t* chosen = best == 0 ? current() : candidates[best];
    // A wrong guess left a losing candidate in `out`, which this copy overwrites.
    if (chosen != out + 1) std::memcpy(out + 1, chosen, length_);
    last_type_ = Filter(best);
    // The next row is predicted from unfiltered bytes, so the RGB row is kept, not the filtered
    // one.
    current_.swap(previous_);
}

}  // namespace mv_core::image::png
