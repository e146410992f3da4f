#pragma once

// Recognised lines as the step label finder reads them.

#include <span>
#include <vector>

#include "mv-core/src/steps/label.h"
#include "mv-ocr/src/engine/ocr_types.h"

namespace mirvane_lib::ocr {

// Each line's words with their boxes. The texts are borrowed from `lines`,
// which must outlive the answer.
std::vector<mv_core::steps::LabelLine> line_word_boxes(
    std::span<const mv_ocr::engine::OcrLine> lines);

}  // namespace mirvane_lib::ocr
