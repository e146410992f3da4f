#include "mv-core/src/pdf/page_source.h"

#include "mv-core/src/image/png/decode.h"

namespace mv_core::pdf {

Result<image::ImageView> PngPages::page(std::size_t index) {
    current_.reset();  // the previous page goes before the next is decoded
    auto decoded = image::png::decode_png(files_[index], max_pixels_);
    if (!decoded) return std::move(decoded).error();
    current_.emplace(std::move(decoded).value());
    return current_->view();
}

}  // namespace mv_core::pdf
