#pragma once

// The row hashes of frames and the match count of the offset vote, worked
// several rows (or columns) at a time. The values are exactly those of the
// one-pixel-at-a-time definition in stitch.h; only the order of work differs.

#include <cstddef>
#include <cstdint>

#include "mv-core/src/image/image.h"
#include "mv-core/src/scroll/stitch.h"

namespace mv_core::scroll {

enum class Kernel : std::uint8_t { Portable, Avx2 };

// The fastest kernel this processor runs (checked once, at run time).
Kernel fastest_kernel();

// One entry per row of `view`, as row_hashes defines them.
RowHashes hash_rows(const image::ImageView& view, Kernel kernel);

// One entry per column of `view`: what row_hashes gives for the transposed
// view, so the bottom margin rows take no part.
RowHashes hash_columns(const image::ImageView& view, Kernel kernel);

// How many of `count` positions i have a[i] == b[i] where masks[i] is all
// ones (a row with detail) rather than 0.
std::size_t count_matches(const std::uint64_t* a, const std::uint64_t* masks,
                          const std::uint64_t* b, std::size_t count, Kernel kernel);

}  // namespace mv_core::scroll
