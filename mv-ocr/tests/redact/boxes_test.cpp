/*
 * Checks how sensitive text in recognized lines becomes rectangles to cover. A finding is mapped
 * back to the words it touches, their boxes are united, and the margin is added on all four sides.
 * Words are given as text, x, y, width and height, and most tests use one line so that the
 * expected box can be worked out by hand. The last tests cover coordinates that are negative, not
 * a number or infinite.
 */
#include "mv-ocr/src/redact/boxes.h"

#include <gtest/gtest.h>

#include <limits>

namespace mv_ocr::redact {
namespace {

// Joins the words with single spaces; no space is added while the text is still empty, so an empty
// first word leaves no trace. The text has to be built before the words are moved into the line.
OcrLine line_of(std::vector<OcrWord> words) {
    OcrLine line;
    for (const OcrWord& word : words) line.text += (line.text.empty() ? "" : " ") + word.text;
    line.words = std::move(words);
    return line;
}

void expect_box(const RedactBox& box, float x, float y, float w, float h, RedactKind kind) {
    EXPECT_FLOAT_EQ(box.x, x);
    EXPECT_FLOAT_EQ(box.y, y);
    EXPECT_FLOAT_EQ(box.w, w);
    EXPECT_FLOAT_EQ(box.h, h);
    EXPECT_EQ(box.kind, kind);
}

// The margin moves the corner and counts twice in the size: 10 - 3 = 7, 20 - 3 = 17, 50 + 6 = 56,
// 12 + 6 = 18.
TEST(RedactBoxes, OneWordGrowsByTheMargin) {
    const auto boxes = redact_boxes({line_of({{"john@example.com", 10, 20, 50, 12}})}, 3.0f);
    ASSERT_EQ(boxes.size(), 1u);
    expect_box(boxes[0], 7, 17, 56, 18, RedactKind::Email);
}

TEST(RedactBoxes, NothingSensitiveGivesNoBoxes) {
    EXPECT_TRUE(redact_boxes({}, 3.0f).empty());
    EXPECT_TRUE(redact_boxes({OcrLine{}}, 3.0f).empty());
    EXPECT_TRUE(
        redact_boxes({line_of({{"Total", 0, 0, 30, 10}, {"42", 35, 0, 12, 10}})}, 3.0f).empty());
}

TEST(RedactBoxes, SpanAcrossWordsTakesTheirUnion) {
    // A card number read as four words, one of them a little higher.
    const auto boxes = redact_boxes({line_of({{"Card", 0, 0, 30, 10},
                                              {"4111", 40, 2, 30, 10},
                                              {"1111", 75, 1, 30, 12},
                                              {"1111", 110, 2, 30, 10},
                                              {"1111", 145, 2, 30, 10}})},
                                    0.0f);
    ASSERT_EQ(boxes.size(), 1u);
    // The union runs from x 40 to 145 + 30 = 175, so 135 wide, and from y 1 to 1 + 12 = 13, so 12
    // high. "Card" lies outside the finding and does not widen it.
    expect_box(boxes[0], 40, 1, 135, 12, RedactKind::Card);
}

TEST(RedactBoxes, PartOfAWordTakesTheWholeWord) {
    const auto boxes = redact_boxes({line_of({{"Email:john@example.com", 5, 5, 100, 10}})}, 1.0f);
    ASSERT_EQ(boxes.size(), 1u);
    // The address starts after "Email:", but a word has a single box, so all of it is covered: 100
    // + 2 = 102 wide.
    expect_box(boxes[0], 4, 4, 102, 12, RedactKind::Email);
}

// The sixteen digits are split eight and eight over two lines and give nothing, since a finding
// cannot cross a line. The third line gives its two boxes in the order of the text.
TEST(RedactBoxes, LinesAreSearchedApartAndInOrder) {
    const auto boxes =
        redact_boxes({line_of({{"4111", 0, 0, 30, 10}, {"1111", 35, 0, 30, 10}}),
                      line_of({{"1111", 0, 20, 30, 10}, {"1111", 35, 20, 30, 10}}),
                      line_of({{"10.0.0.1", 0, 40, 50, 10}, {"a@b.co", 60, 40, 40, 10}})},
                     0.0f);
    ASSERT_EQ(boxes.size(), 2u);
    expect_box(boxes[0], 0, 40, 50, 10, RedactKind::Ipv4);
    expect_box(boxes[1], 60, 40, 40, 10, RedactKind::Email);
}

TEST(RedactBoxes, EmptyFirstWordAddsNoSpaceAndIsNotCovered) {
    const auto boxes =
        redact_boxes({line_of({{"", 0, 0, 500, 500}, {"john@example.com", 10, 20, 50, 12}})}, 0.0f);
    // Had the empty word counted, its 500 by 500 box would have swallowed the result.
    ASSERT_EQ(boxes.size(), 1u);
    expect_box(boxes[0], 10, 20, 50, 12, RedactKind::Email);
}

TEST(RedactBoxes, BoxesAreNotClippedToTheImage) {
    const auto boxes = redact_boxes({line_of({{"a@b.co", 1, 0, 20, 10}})}, 3.0f);
    ASSERT_EQ(boxes.size(), 1u);
    expect_box(boxes[0], -2, -3, 26, 16, RedactKind::Email);
}

TEST(RedactBoxes, SkipsASpanWhoseWordsHaveNoNumericBox) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN is enough to discard a word's box, as the second line shows with y alone.
    const auto boxes = redact_boxes(
        {line_of({{"a@b.co", nan, nan, nan, nan}}), line_of({{"x@y.io", 5, nan, 10, 10}}),
         // A word without a box beside one with a box: the box of the other.
         line_of({{"4111", nan, nan, nan, nan},
                  {"1111", 40, 0, 30, 10},
                  {"1111", 75, 0, 30, 10},
                  {"1111", 110, 0, 30, 10}})},
        3.0f);
    ASSERT_EQ(boxes.size(), 1u);
    // The three usable words span 40 to 110 + 30 = 140; with the margin that is x 37 and width 100
    // + 6 = 106.
    expect_box(boxes[0], 37, -3, 106, 16, RedactKind::Card);
}

TEST(RedactBoxes, AWordWithAnyNonFiniteNumberAddsNoPlace) {
    const float infinity = std::numeric_limits<float>::infinity();
    const auto boxes =
        redact_boxes({line_of({{"4111", 5, infinity, 30, 10},
                               {"1111", 40, 0, 30, 10},
                               {"1111", 75, 0, 30, 10},
                               {"1111", 110, 0, 30, 10}}),
                      line_of({{"a@b.co", 3.0e38f, 0, 3.0e38f, 10}})},  // its right edge overflows
                     3.0f);
    // In the second line each number is finite, but 3.0e38 + 3.0e38 exceeds the largest float,
    // about 3.4e38, so the right edge is infinite and the address gets no box.
    ASSERT_EQ(boxes.size(), 1u);
    expect_box(boxes[0], 37, -3, 106, 16, RedactKind::Card);
}

}  // namespace
}  // namespace mv_ocr::redact
