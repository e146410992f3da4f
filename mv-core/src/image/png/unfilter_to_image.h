#pragma once

// Undoing PNG's row filters for 8-bit red-green-blue rows straight into the
// Image layout (blue, green, red, 255): one pass over each row where
// restoring it and rearranging it took two. The row above is read in the
// Image layout too.
#include <cstddef>
#include <cstdint>

namespace mv_core::image::png {

// Whether the processor has what these take (SSSE3 and SSE4.1).
bool unfilter_to_image_supported() noexcept;

// Restores one filtered row of `width` pixels at `raw` (3 × width bytes and
// one readable byte after) into `out` (4 × width bytes), given the restored
// row above in the Image layout at `prior` (zeros for the first row). `out`
// may lie over `raw` as for rows_to_image_layout: out + 4 × width <= raw +
// 3 × width. False for a filter type above 4, with nothing written.
bool unfilter_to_image(std::uint8_t filter, const std::uint8_t* raw, const std::uint8_t* prior,
                       std::uint8_t* out, std::size_t width);

// The same one byte at a time, as processors without SSE4.1 run it.
bool unfilter_to_image_bytewise(std::uint8_t filter, const std::uint8_t* raw,
                                const std::uint8_t* prior, std::uint8_t* out, std::size_t width);

// Two consecutive rows, as unfilter_to_image on the first and then on the
// second (with the first's output as its prior) would, with the same
// allowance for each output over its own input. Two Average or two Paeth
// rows are restored side by side, which takes little longer than one, when
// the second's output ends before the first's input begins (else one after
// the other).
bool unfilter_pair_to_image(std::uint8_t first_filter, const std::uint8_t* raw_first,
                            std::uint8_t second_filter, const std::uint8_t* raw_second,
                            const std::uint8_t* prior, std::uint8_t* out_first,
                            std::uint8_t* out_second, std::size_t width);

}  // namespace mv_core::image::png
