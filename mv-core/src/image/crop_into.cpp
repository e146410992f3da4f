#include "mv-core/src/image/crop_into.h"

#include <algorithm>
#include <utility>

namespace mv_core::image {

Result<Image> crop_into(const ImageView& view, const Rect& rect, std::vector<std::uint8_t> buffer) {
    // In 64 bits, so that x + w cannot overflow for rectangles near the
    // limits of 32 bits; the results fit the view, hence 32 bits again.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t right = std::min<std::int64_t>(view.width(), std::int64_t{rect.x} + rect.w);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t bottom =
        std::min<std::int64_t>(view.height(), std::int64_t{rect.y} + rect.h);
    if (right - left <= 0 || bottom - top <= 0) return Error::empty_selection();

    const auto width = static_cast<std::uint32_t>(right - left);
    const auto height = static_cast<std::uint32_t>(bottom - top);
    const std::size_t row_bytes = std::size_t{width} * kBytesPerPixel;
    buffer.resize(row_bytes * height);  // within its capacity: no new memory
    const std::uint8_t* pixels = view.pixels().data();
    for (std::uint32_t i = 0; i < height; ++i) {
        const std::uint64_t start = (top + i) * view.stride() + left * kBytesPerPixel;
        std::copy_n(pixels + start, row_bytes, buffer.data() + i * row_bytes);
    }
    return Image::from_raw(width, height, std::move(buffer));
}

}  // namespace mv_core::image
