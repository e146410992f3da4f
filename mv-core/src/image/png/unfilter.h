#pragma once

// Undoing PNG's row filters for 8-bit truecolour rows (3 or 4 bytes a pixel)
// and turning the rows into the Image layout (blue, green, red, fourth byte).
#include <cstddef>
#include <cstdint>

namespace mv_core::image::png {

// Restores one filtered row in place. `row` holds `length` filtered bytes
// (without the filter-type byte), `prior` the restored bytes of the row
// above (zeros for the first row). `pixel_bytes` is 3 or 4. Up to 4 bytes
// past the end of `row` and 3 past `prior` are read, so both must be
// followed by readable memory; the byte after `row` may be written over
// for a moment but is put back. False for a filter type above 4, with the
// row left as it was.
bool unfilter_row(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                  std::size_t length, unsigned pixel_bytes);

// The same without SSE4.1, as processors that lack it run it.
bool unfilter_row_sse2(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                       std::size_t length, unsigned pixel_bytes);

// The same one byte at a time: the reference the tests hold the fast one to.
bool unfilter_row_bytewise(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                           std::size_t length, unsigned pixel_bytes);

// Restores two consecutive rows in place, as unfilter_row on `first` and
// then on `second` (with `first` as its prior) would; two Average or two
// Paeth rows are restored side by side, which takes little longer than one. Memory is
// read and put back as by unfilter_row, so the two rows, each with the byte
// after it, must not overlap (in a run of scanlines that byte is the next
// filter type). False, with both rows left as they were, for a filter type
// above 4.
bool unfilter_row_pair(std::uint8_t first_filter, std::uint8_t* first, std::uint8_t second_filter,
                       std::uint8_t* second, const std::uint8_t* prior, std::size_t length,
                       unsigned pixel_bytes);

// Red-green-blue(-alpha) pixels to blue-green-red and 255 (or the alpha).
// `to` may lie at or before `from` in the same buffer as long as the bytes
// written never overtake the bytes still to be read: `to` + 4 × pixels <=
// `from` + 3 × pixels for three-byte pixels, `to` <= `from` for four-byte
// ones.
void rows_to_image_layout(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
                          unsigned pixel_bytes);

}  // namespace mv_core::image::png
