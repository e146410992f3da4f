#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_bench {

// The PNG encoder as it was before each row was converted and scored in one
// pass: bands of 192 KiB of filtered rows, filtered by PreviousRowFilter,
// each deflated by igzip at level 2, each row's Adler-32 summed by ISA-L.
// Shares the band compressor with today's encoder, so it gains what that
// gains. For the benchmark only: no
// limits, aborts on failure.
std::vector<std::uint8_t> previous_png_encode(const mv_core::image::ImageView& view,
                                              unsigned threads);

}  // namespace mv_bench
