/*
 * Checks the text helpers that the document exports use: HTML and Markdown escaping, breaking up
 * code fences, trimming and number padding. Apart from the trimming checks, each test walks a
 * table of inputs and exact outputs. The texts are mostly passed as the failure message, so a
 * broken row can be told from the log.
 */
#include "mv-core/src/exports/escape.h"

#include <gtest/gtest.h>

namespace mv_core::exports {
namespace {

// Escaping looks at characters, not entities: text that already reads &amp; gets its ampersand
// escaped again, so the reader sees exactly what was typed. Line breaks and multi-byte UTF-8 pass
// through unchanged.
TEST(EscapeHtml, ReplacesTheFiveMarkupCharacters) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
        {"&amp;", "&amp;amp;"},
        {"[link](x) | *b* \\ `c`", "[link](x) | *b* \\ `c`"},
        {"line\nbreak\r", "line\nbreak\r"},
        {"\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_html(c.text), c.escaped) << c.text;
}

// Each CR and LF becomes a space of its own, so "two\r\nthree" ends up with two spaces. That keeps
// the text on one Markdown line.
TEST(EscapeMarkdown, PutsABackslashBeforeTheTenSpecialCharacters) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"# * < > [ \\ ] _ | `", "\\# \\* \\< \\> \\[ \\\\ \\] \\_ \\| \\`"},
        {"[x](javascript:alert(1))", "\\[x\\](javascript:alert(1))"},
        {"a | b", "a \\| b"},
        {"one\ntwo\r\nthree", "one two  three"},
        {"& ! ( ) - + . ~ = \" '", "& ! ( ) - + . ~ = \" '"},
        {"\xEF\xBC\x83 \xEF\xBC\x8A", "\xEF\xBC\x83 \xEF\xBC\x8A"},  // full-width # and *
    };
    for (const auto& c : cases) EXPECT_EQ(escape_markdown(c.text), c.escaped) << c.text;
}

// Runs are replaced three at a time from the left with U+02CB: four backticks give three
// substitutes and one real backtick, six give six substitutes.
TEST(FenceSafe, LeavesNoRunOfThreeBackticks) {
    const std::string g = "\u02CB\u02CB\u02CB";
    const struct {
        std::string text;
        std::string safe;
    } cases[] = {
        {"no fence", "no fence"},
        {"``", "``"},
        {"```", g},
        {"````", g + "`"},
        {"``````", g + g},
        {"a\n```\nb", "a\n" + g + "\nb"},
        {"   ```js", "   " + g + "js"},
        {"~~~", "~~~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fence_safe(c.text), c.safe) << c.text;
        EXPECT_EQ(fence_safe(c.text).find("```"), std::string::npos) << c.text;
    }
}

TEST(ExportText, TrimsUnicodeSpaceAndPadsNumbers) {
    EXPECT_EQ(trimmed(" \t\u3000tag a\u00A0\n"), "tag a");
    EXPECT_TRUE(is_blank(" \u2003\r\n"));
    EXPECT_FALSE(is_blank(" x "));
    // The digit count is a minimum width, so 1000 at three digits stays whole.
    const struct {
        std::uint64_t n;
        std::size_t digits;
        const char* text;
    } cases[] = {{7, 3, "007"}, {999, 3, "999"}, {1000, 3, "1000"}, {5, 2, "05"}, {0, 2, "00"}};
    for (const auto& c : cases) EXPECT_EQ(zero_padded(c.n, c.digits), c.text);
}

}  // namespace
}  // namespace mv_core::exports
