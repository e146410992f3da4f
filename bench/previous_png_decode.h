#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mv_bench {

// The quick decoder of 8-bit RGB files as it was before it restored rows
// straight into the Image layout: the image data inflated into the tail of
// a zero-filled frame, rows restored there in place (in pairs) and
// rearranged in a second pass over each. For plain, intact files only (no
// CRC or error judging); nothing for any other file. The frame in the
// Image layout.
std::optional<std::vector<std::uint8_t>> previous_png_decode(std::span<const std::uint8_t> file);

}  // namespace mv_bench
