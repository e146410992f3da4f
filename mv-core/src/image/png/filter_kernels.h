#pragma once

// The per-instruction-set halves of RowFilter, one table per path.

#include <cstddef>
#include <cstdint>

namespace mv_core::image::png::detail {

constexpr std::size_t kBpp = 3;  // bytes per pixel of the PNG rows

// How far past the end of a row the kernels may write and read (within
// buffers RowFilter owns; the image rows themselves are never over-read).
constexpr std::size_t kKernelSlack = 32;

struct FilterKernels {
    // Writes `pixels` × 3 bytes of red, green, blue; may write up to
    // kKernelSlack bytes past them.
    void (*to_rgb)(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels);
    // Converts `pixels` pixels into `row` as to_rgb does, and writes the
    // Sub, Up, Average and Paeth outputs of that row, pixels × 3 bytes each,
    // to candidates[1..4] (None is the row itself) and the sum of each type's
    // output as signed magnitudes to sums[0..4], in one pass where the path
    // can. `row` and `above` need three zero bytes before them and
    // kKernelSlack bytes of room after. `next`, when not null, is the next
    // source row, which the path may ask the cache to fetch meanwhile.
    void (*convert_and_score)(const std::uint8_t* bgrx, const std::uint8_t* next, std::uint8_t* row,
                              const std::uint8_t* above, std::size_t pixels,
                              std::uint8_t* const candidates[5], std::uint64_t sums[5]);
};

extern const FilterKernels kScalarKernels;
#if defined(__x86_64__) || defined(_M_X64)
#define MV_PNG_FILTER_X86 1
extern const FilterKernels kSse2Kernels;
extern const FilterKernels kAvx2Kernels;
#endif

}  // namespace mv_core::image::png::detail
