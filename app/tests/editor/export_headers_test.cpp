/*
 * Runs fixed input tables through three parsers: one picks a single header's value, one undoes
 * percent escapes and one reads a 64-bit id. Each answers with an optional, where nullopt is a
 * refusal and stays distinct from an empty string. The cases share no state, so rows can be added
 * or reordered freely.
 */
#include "app/src/editor/export_headers.h"

#include <gtest/gtest.h>

namespace mirvane_lib::editor {
namespace {

TEST(HeaderText, OnlyVisibleAsciiAndTabsCountAsText) {
    const struct {
        Headers headers;
        // A header that is present but empty still gives an empty string; nullopt is for a
        // missing, repeated or unprintable one.
        std::optional<std::string> value;
    } cases[] = {
        {{}, std::nullopt},
        {{{"x-mv-action", "save"}}, "save"},
        {{{"x-mv-action", ""}}, ""},
        {{{"x-mv-action", "a\tb ~"}}, "a\tb ~"},
        {{{"x-mv-action", "sa\x7Fve"}}, std::nullopt},
        {{{"x-mv-action", "save\r"}}, std::nullopt},
        {{{"x-mv-action", "caf\xC3\xA9"}}, std::nullopt},
        {{{"x-mv-other", "save"}}, std::nullopt},
        // Two copies: which one wins would be up to the proxy or the client.
        {{{"x-mv-action", "copy"}, {"x-mv-action", "save"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // back() needs at least one element, so the case without headers gets a fixed label.
        SCOPED_TRACE(c.headers.empty() ? "none" : c.headers.back().second);
        EXPECT_EQ(header_text(c.headers, "x-mv-action"), c.value);
    }
}

TEST(PercentDecode, DecodesEscapesAndRefusesControlCharacters) {
    const struct {
        const char* text;
        // An escape that is cut short or not hexadecimal stays as typed. Decoding goes over the
        // text once: in "%%41" the first % is kept and %41 becomes A, which gives "%A".
        std::optional<std::string> decoded;
    } cases[] = {
        {"", ""},
        {"C%3A%5CShots%5Creport.png", "C:\\Shots\\report.png"},
        {"a%2Fb%2fc", "a/b/c"},
        {"100%", "100%"},
        {"100%25", "100%"},
        {"%4", "%4"},
        {"%zz%4g", "%zz%4g"},
        {"%%41", "%A"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        // Bytes that are no UTF-8 become U+FFFD, one for each.
        {"a%FFb",
         "a\xEF\xBF\xBD"
         "b"},
        {"%C3", "\xEF\xBF\xBD"},
        // Windows would end the name at a NUL and refuse other controls:
        // the file written would not be the one checked.
        {"C%3A%5Ca.png%00.txt", std::nullopt},
        {"a%0Ab", std::nullopt},
        {"a%09b", std::nullopt},
        {"a%7Fb", std::nullopt},
        {"a\tb", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percent_decode(c.text), c.decoded);
    }
}

TEST(ParseRowId, TakesSignedDecimalsWithoutOverflow) {
    const struct {
        const char* text;
        // The negative range reaches one further than the positive one, so 9223372036854775808 is
        // refused while the same digits with a minus sign are INT64_MIN.
        std::optional<std::int64_t> id;
    } cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-2", -2},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_row_id(c.text), c.id);
    }
}

}  // namespace
}  // namespace mirvane_lib::editor
