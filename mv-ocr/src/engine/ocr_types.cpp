/*
 * Tests a word's box for finite numbers, sums included, since two finite floats can add up to
 * infinity.
 */
#include "mv-ocr/src/engine/ocr_types.h"

#include <cmath>

namespace mv_ocr::engine {

bool has_finite_box(const OcrWord& word) noexcept {
    return std::isfinite(word.x) && std::isfinite(word.y) && std::isfinite(word.w) &&
           std::isfinite(word.h) && std::isfinite(word.x + word.w) &&
           std::isfinite(word.y + word.h);
}

}  // namespace mv_ocr::engine
