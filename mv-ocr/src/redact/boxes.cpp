#include "mv-ocr/src/redact/boxes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace mv_ocr::redact {
namespace {

struct WordRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The smallest low and the largest high value seen; NaN is passed over.
struct Bounds {
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    bool seen_low = false;
    bool seen_high = false;

    void add_low(float value) {
        if (std::isnan(value)) return;
        low = std::min(low, value);
        seen_low = true;
    }
    void add_high(float value) {
        if (std::isnan(value)) return;
        high = std::max(high, value);
        seen_high = true;
    }
    bool complete() const { return seen_low && seen_high; }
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
            ranges.push_back({text.size(), text.size() + word.text.size()});
            text += word.text;
        }
        for (const SensitiveSpan& span : find_sensitive_spans(text)) {
            Bounds horizontal;
            Bounds vertical;
            bool touched = false;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                if (!(ranges[i].start < span.end && span.start < ranges[i].end)) continue;
                touched = true;
                const OcrWord& word = line.words[i];
                horizontal.add_low(word.x);
                horizontal.add_high(word.x + word.w);
                vertical.add_low(word.y);
                vertical.add_high(word.y + word.h);
            }
            // Words whose boxes are all NaN have no place to hide: skip the
            // span rather than make a box from the starting extremes.
            if (!touched || !horizontal.complete() || !vertical.complete()) continue;
            const float left = horizontal.low - margin;
            const float top = vertical.low - margin;
            boxes.push_back({left, top, (horizontal.high + margin) - left,
                             (vertical.high + margin) - top, span.kind});
        }
    }
    return boxes;
}

}  // namespace mv_ocr::redact
