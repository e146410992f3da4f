#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_bench {

// The PNG encoder as it was before its bands grew: bands of 128 KiB of
// filtered rows, each deflated by igzip at level 2. Shares the row filter
// and the band compressor with today's encoder, so it gains what they
// gain. For the benchmark only: no limits, aborts on failure.
std::vector<std::uint8_t> previous_png_encode(const mv_core::image::ImageView& view,
                                              unsigned threads);

}  // namespace mv_bench
