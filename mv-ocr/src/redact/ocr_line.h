#pragma once

#include <string>
#include <vector>

namespace mv_ocr::redact {

// What redaction reads of a recognised line: its words with their boxes
// (top-left corner and size, in pixels of the recognised image).
struct OcrWord {
    std::string text;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

struct OcrLine {
    std::string text;
    std::vector<OcrWord> words;
};

}  // namespace mv_ocr::redact
