/*
 * Finds the text a click landed on among recognised words. label_at_point picks the nearest word
 * as anchor, grows it to both sides while the gaps stay small, joins the words with spaces, trims
 * marks off the ends and shortens the result. The helpers work on whole code points, so a cut
 * never splits a valid UTF-8 character.
 */
#include "mv-core/src/steps/label.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::steps {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

constexpr CodeRange kAlphanumeric[] = {
#include "mv-core/src/steps/alphanumeric_table.inc"
};

constexpr std::size_t kMaxLabelChars = 40;

// Distance to the span from start to start + length, 0 inside it. For a span of 10 to 30, a click
// at 35 gives 5.
float axis_distance(float click, float start, float length) {
    if (click < start) return start - click;
    if (click > start + length) return click - (start + length);
    return 0.0F;
}

// A word an engine gave no usable box has no place to be clicked.
bool has_finite_box(const LabelWord& word) {
    return std::isfinite(word.x) && std::isfinite(word.y) && std::isfinite(word.w) &&
           std::isfinite(word.h);
}

float distance(const LabelWord& word, float x, float y) {
    const float dx = axis_distance(x, word.x, word.w);
    const float dy = axis_distance(y, word.y, word.h);
    return std::sqrt(dx * dx + dy * dy);
}

// Ends that are kept: letters, digits, spaces, "." and "/".
bool is_label_end(char32_t c) { return c == ' ' || c == '.' || c == '/' || is_alphanumeric(c); }

// The code point that ends `text` and its length in bytes.
text::Utf8Char back_char(std::string_view text) {
    // Needs non-empty text, since size() - 1 would wrap around on an empty one.
    std::size_t start = text.size() - 1;
    // Step back over at most three continuation bytes to a lead byte.
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++i) {
        --start;
    }
    const text::Utf8Char c = text::front_char(text.substr(start));
    // The decoded character must reach exactly to the end; otherwise the last byte is taken alone,
    // so cut_marks removes one byte and still moves forward.
    if (start + c.length == text.size()) return c;
    return {0xFFFD, 1};  // a stray byte at the end
}

std::string_view cut_marks(std::string_view text) {
    text = text::trim_unicode_space(text);
    while (!text.empty() && !is_label_end(text::front_char(text).code))
        text.remove_prefix(text::front_char(text).length);
    while (!text.empty() && !is_label_end(back_char(text).code))
        text.remove_suffix(back_char(text).length);
    return text::trim_unicode_space(text);
}

std::string shorten(std::string_view text) {
    if (text::count_chars(text) <= kMaxLabelChars) return std::string(text);
    std::size_t at = 0;
    // Advances over 39 characters, which leaves room for the ellipsis as the 40th.
    for (std::size_t n = 0; n + 1 < kMaxLabelChars; ++n)
        at += text::front_char(text.substr(at)).length;
    std::string out(text.substr(0, at));
    out += "\u2026";
    return out;
}

}  // namespace

bool is_alphanumeric(char32_t c) noexcept {
    // Finds the first range starting after c, so the one before it is the only candidate. This
    // needs the table sorted by `first` with no overlaps; a c below the first range gives begin
    // and is refused.
    const auto* found =
        std::upper_bound(std::begin(kAlphanumeric), std::end(kAlphanumeric), c,
                         [](char32_t code, const CodeRange& r) { return code < r.first; });
    return found != std::begin(kAlphanumeric) && c <= std::prev(found)->last;
}

std::optional<std::string> label_at_point(std::span<const LabelLine> lines, float x, float y) {
    const LabelLine* anchor_line = nullptr;
    std::size_t anchor = 0;
    float best = 0.0F;
    for (const LabelLine& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!has_finite_box(line[i])) continue;
            const float d = distance(line[i], x, y);
            // The reach grows with the word: 10 pixels high gives the minimum of 18, 20 high gives
            // 32.
            if (!(d <= std::max(1.6F * line[i].h, 18.0F))) continue;
            // The strict comparison keeps the earlier word on a tie.
            if (anchor_line == nullptr || d < best) {
                anchor_line = &line;
                anchor = i;
                best = d;
            }
        }
    }
    if (anchor_line == nullptr) return std::nullopt;

    const LabelLine& line = *anchor_line;
    // Set once from the anchor's height, not from each neighbour: a 20-pixel word bridges gaps
    // under 18 pixels. The floor of 1 keeps the limit positive for a box without height.
    const float limit = 0.9F * std::max(line[anchor].h, 1.0F);
    // Space between a word and the next one; negative when the boxes overlap, which also counts as
    // joined.
    const auto gap = [&](std::size_t earlier) {
        return line[earlier + 1].x - (line[earlier].x + line[earlier].w);
    };
    std::size_t first = anchor;
    while (first > 0 && gap(first - 1) < limit) --first;
    std::size_t last = anchor;
    while (last + 1 < line.size() && gap(last) < limit) ++last;

    std::string joined;
    for (std::size_t i = first; i <= last; ++i) {
        if (i > first) joined += ' ';
        joined.append(line[i].text);
    }
    // A view into `joined`, which must stay alive until shorten has copied it.
    const std::string_view label = cut_marks(joined);
    if (label.empty()) return std::nullopt;
    return shorten(label);
}

}  // namespace mv_core::steps
