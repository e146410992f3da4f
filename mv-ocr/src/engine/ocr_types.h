#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv_ocr::engine {

// A recognised word; its box is in pixels of the image given to recognize().
struct OcrWord {
    std::string text;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

// Whether the word's box can be placed: all four numbers and both far
// edges finite. An engine may give a word without a usable box.
bool has_finite_box(const OcrWord& word) noexcept;

// A recognised line: the engine's text unchanged, and its words in order.
struct OcrLine {
    std::string text;
    std::vector<OcrWord> words;
};

// What one recognition answers.
struct OcrOutput {
    std::optional<double> text_angle;
    std::string text;  // the line texts joined with "\n"
    std::vector<OcrLine> lines;
    std::string language;  // the recognizer's tag; empty when unreadable
    float ms = 0;          // wall time of the whole call
};

}  // namespace mv_ocr::engine
