#pragma once

#include <vector>

#include "mv-ocr/src/redact/ocr_line.h"
#include "mv-ocr/src/redact/rules.h"

namespace mv_ocr::redact {

// A rectangle to hide, in the coordinates of the word boxes; not clipped to
// the image, so it may reach beyond it.
struct RedactBox {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    RedactKind kind = RedactKind::NationalId;
};

// One box per sensitive span of each line: the union of the boxes of the
// words the span touches, grown by `margin` on every side. Lines are
// searched one by one, their words joined with single spaces. Words whose
// box is not finite take part in the text but not in the box; a span
// without a finite box among its words gives none.
std::vector<RedactBox> redact_boxes(const std::vector<OcrLine>& lines, float margin);

}  // namespace mv_ocr::redact
