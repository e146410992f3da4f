/*
 * Checks how a list of file extensions becomes the pattern string of a file dialog filter.
 */
#include "app/src/shell/dialog_options.h"

#include <gtest/gtest.h>

namespace mirvane_lib::shell {
namespace {

// A semicolon separates patterns, so an extension containing one is dropped whole. Empty, dotted,
// spaced and 17-character entries are dropped too, and their valid neighbours stay.
TEST(FilterPattern, JoinsPlainExtensionsAndDropsTheRest) {
    using List = std::vector<std::string>;
    const struct {
        List extensions;
        const char* pattern;
    } cases[] = {
        {{"png"}, "*.png"},
        {{"png", "JPG", "webp"}, "*.png;*.JPG;*.webp"},
        {{"*"}, "*.*"},
        {{}, ""},
        {{"png;*.exe"}, ""},
        {{"", ".png", "p ng", "png\\..", "zip"}, "*.zip"},
        {{std::string(17, 'a'), "md"}, "*.md"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.extensions));
        EXPECT_EQ(filter_pattern(c.extensions), c.pattern);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
