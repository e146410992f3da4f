/*
 * Finds where sensitive text lies in an image. The words of a line are joined into one string, the
 * rules search it, and the byte ranges they report are mapped back to word boxes. Text and ranges
 * must therefore grow together, one range per word, in word order.
 */
#include "mv-ocr/src/redact/boxes.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

namespace mv_ocr::redact {
namespace {

struct WordRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The smallest low and the largest high value seen.
struct Bounds {
    // The extremes start reversed, so the first add replaces both.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();

    void add(float from, float to) {
        low = std::min(low, from);
        high = std::max(high, to);
    }
};

}  // namespace

std::vector<RedactBox> redact_boxes(const std::vector<OcrLine>& lines, float margin) {
    std::vector<RedactBox> boxes;
    for (const OcrLine& line : lines) {
        std::string text;
        std::vector<WordRange> ranges;
        ranges.reserve(line.words.size());
        for (const OcrWord& word : line.words) {
            if (!text.empty()) text.push_back(' ');
            // Taken before the word is appended: after "ab" and the space, "cde" gets 3 to 6.
            ranges.push_back({text.size(), text.size() + word.text.size()});
            text += word.text;
        }
        for (const SensitiveSpan& span : find_sensitive_spans(text)) {
            Bounds horizontal;
            Bounds vertical;
            bool placed = false;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                // Both ranges exclude their end, so a span that stops where a word starts does not
                // touch it.
                if (!(ranges[i].start < span.end && span.start < ranges[i].end)) continue;
                const OcrWord& word = line.words[i];
                // A word without a finite box still counts in the text; it
                // only adds nothing to where the span lies.
                if (!engine::has_finite_box(word)) continue;
                placed = true;
                horizontal.add(word.x, word.x + word.w);
                vertical.add(word.y, word.y + word.h);
            }
            // Otherwise the starting extremes of Bounds would become a box.
            if (!placed) continue;
            // Words covering 10 to 40 and 45 to 80 with a margin of 2 give left 8 and width 82 - 8
            // = 74.
            const float left = horizontal.low - margin;
            const float top = vertical.low - margin;
            boxes.push_back({left, top, (horizontal.high + margin) - left,
                             (vertical.high + margin) - top, span.kind});
        }
    }
    return boxes;
}

}  // namespace mv_ocr::redact
