/*
 * Copies recognised lines into the label finder's form one for one and in order; a line without
 * words becomes an empty entry, so positions still match `lines`.
 */
#include "app/src/ocr/line_word_boxes.h"

namespace mirvane_lib::ocr {

std::vector<mv_core::steps::LabelLine> line_word_boxes(
    std::span<const mv_ocr::engine::OcrLine> lines) {
    std::vector<mv_core::steps::LabelLine> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        mv_core::steps::LabelLine words;
        words.reserve(line.words.size());
        for (const auto& word : line.words) {
            words.push_back({word.text, word.x, word.y, word.w, word.h});
        }
        out.push_back(std::move(words));
    }
    return out;
}

}  // namespace mirvane_lib::ocr
