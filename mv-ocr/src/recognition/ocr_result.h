#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mv-ocr/src/engine/ocr_types.h"

namespace mv_ocr::recognition {

using engine::OcrLine;
using engine::OcrWord;

// A smart action as a result carries it: the kind's name ("url", "qr"...),
// the text to show and the value to open or copy.
struct ResultAction {
    std::string kind;
    std::string text;
    std::string value;
    friend bool operator==(const ResultAction&, const ResultAction&) = default;
};

// Everything read from one image. Copies are deep.
struct OcrResult {
    std::string text;
    std::vector<OcrLine> lines;  // in pixels of the recognised image
    std::string language;        // empty when no recognition ran
    float ms = 0;                // 0 when no recognition ran
    std::vector<ResultAction> actions;
    bool cached = false;
};

// The compact JSON answer of the OCR commands: keys text, lines, language,
// ms, actions, cached; numbers as the shortest 32-bit float form (12.0,
// 0.0), null when not finite.
std::string to_json(const OcrResult& result);

// Held by every recognition in the process, so that the engine never works
// on two images at once. Guards no data.
std::mutex& ocr_lock();

}  // namespace mv_ocr::recognition
