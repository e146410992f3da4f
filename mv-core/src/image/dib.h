#pragma once

#include <cstdint>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_core::image {

inline constexpr std::size_t kDibHeaderSize = 40;

// The clipboard's CF_DIB form: a 40-byte BITMAPINFOHEADER, then 24-bit rows
// bottom-up, each padded to 4 bytes. The fourth pixel byte is dropped.
std::vector<std::uint8_t> to_dib(const ImageView& view);

}  // namespace mv_core::image
