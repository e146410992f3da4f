/*
 * Checks that line_word_boxes turns recognised lines into one list of boxes a line, with positions
 * copied and texts borrowed.
 */
#include "app/src/ocr/line_word_boxes.h"

#include <gtest/gtest.h>

namespace mirvane_lib::ocr {
namespace {

TEST(LineWordBoxes, KeepsLinesAndWordsInOrderAndBorrowsTheirTexts) {
    const std::vector<mv_ocr::engine::OcrLine> lines = {
        {"Save file", {{"Save", 1.5f, 2, 30, 10}, {"file", 35, 2, 20, 10}}},
        {"", {}},
        {"OK", {{"OK", 7, 40.25f, 12, 9}}},
    };
    const auto boxes = line_word_boxes(lines);
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_EQ(boxes[0].size(), 2u);
    // A line without words keeps its empty place, so box lists and lines share their indexes.
    EXPECT_TRUE(boxes[1].empty());
    ASSERT_EQ(boxes[2].size(), 1u);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t w = 0; w < lines[l].words.size(); ++w) {
            const auto& word = lines[l].words[w];
            const auto& box = boxes[l][w];
            // The same address, not just equal letters: the box points into the line's own string,
            // so the lines must outlive the boxes.
            EXPECT_EQ(box.text.data(), word.text.data());
            EXPECT_EQ(box.text, word.text);
            EXPECT_EQ(box.x, word.x);
            EXPECT_EQ(box.y, word.y);
            EXPECT_EQ(box.w, word.w);
            EXPECT_EQ(box.h, word.h);
        }
    }
    EXPECT_TRUE(line_word_boxes({}).empty());
}

}  // namespace
}  // namespace mirvane_lib::ocr
