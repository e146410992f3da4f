#pragma once

#include "mv-ocr/src/engine/ocr_types.h"

namespace mv_ocr::redact {

// What redaction reads of a recognised line: its words with their boxes
// (top-left corner and size, in pixels of the recognised image), as the
// engine gives them.
using engine::OcrLine;
using engine::OcrWord;

}  // namespace mv_ocr::redact
