#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mv_core::image {

// Darkens a screen image for the selection overlay: each colour byte c
// becomes c/2 + c/8 (62.5 %), the fourth byte of each pixel 255. `source` and
// `destination` have the same length. Large buffers are split over up to
// eight threads; the result is the same either way.
void dim_for_overlay(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

// As dim_for_overlay, for a given number of logical processors.
void dim_on_processors(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                       unsigned processors);

// The work of one thread: whole pixels, then any trailing bytes.
void dim_worker(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) noexcept;

// Below this many bytes the calling thread does all the work.
inline constexpr std::size_t kDimParallelMinimum = 2 * 1024 * 1024;

}  // namespace mv_core::image
