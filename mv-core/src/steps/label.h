#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The words a click most likely hit, from the text recognised around it.
// Pure; any thread.
namespace mv_core::steps {

// A recognised word and its box, in the pixels of the recognised image.
// The text is borrowed from the recognition result.
struct LabelWord {
    std::string_view text;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};
// The words of one recognised line, in reading order.
using LabelLine = std::vector<LabelWord>;

// The label of a click at (x, y): the phrase of the nearest word within its
// reach (1.6 times its height, at least 18 pixels; the first in reading
// order on a tie), widened along its line over gaps under 0.9 times its
// height, cut of marks at both ends and to 40 characters ("…" last); none
// when no word is near or nothing but marks is left.
std::optional<std::string> label_at_point(std::span<const LabelLine> lines, float x, float y);

// Letters and digits of any script: the Alphabetic property, or a numeric
// general category.
bool is_alphanumeric(char32_t c) noexcept;

}  // namespace mv_core::steps
