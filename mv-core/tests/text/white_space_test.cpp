#include "mv-core/src/text/white_space.h"

#include <gtest/gtest.h>

namespace mv_core::text {
namespace {

TEST(UnicodeSpace, TrimsWhiteSpaceOfAnyWidthAtBothEnds) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b  ", "a b"},
        {"\u00a0x\u3000", "x"},
        {"\u2028\u2029\u202f\u205f\u1680\u2000\u200ay\u0085", "y"},
        {"\u200bz\u200b", "\u200bz\u200b"},  // zero-width space is no white space
        {"\xC0\xA0q", "\xC0\xA0q"},          // an overlong space is not a character
        {"q\xA0", "q\xA0"},                  // nor is a lone continuation byte
        {"\xE3\x80", "\xE3\x80"},            // a cut-off ideographic space
        {"\u00e9", "\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim_unicode_space(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace mv_core::text
