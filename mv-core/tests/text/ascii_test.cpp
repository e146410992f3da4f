#include "mv-core/src/text/ascii.h"

#include <gtest/gtest.h>

namespace mv_core::text {
namespace {

// Only A-Z and a-z change; the bytes next to them in the table ('@', '[',
// '`', '{'), digits and UTF-8 bytes stay.
TEST(Ascii, FoldsOnlyTheAsciiLetters) {
    const struct {
        std::string_view text, lower, upper;
    } cases[] = {
        {"", "", ""},
        {"AZaz", "azaz", "AZAZ"},
        {"@[`{", "@[`{", "@[`{"},
        {"Key F1 + 09", "key f1 + 09", "KEY F1 + 09"},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},  // "Été": É and é kept
        {std::string_view("A\0b", 3), std::string_view("a\0b", 3), std::string_view("A\0B", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(to_lower_ascii(c.text), c.lower);
        EXPECT_EQ(to_upper_ascii(c.text), c.upper);
    }
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool upper = b >= 'A' && b <= 'Z', lower = b >= 'a' && b <= 'z';
        EXPECT_EQ(to_lower_ascii(c), upper ? static_cast<char>(b + 32) : c) << b;
        EXPECT_EQ(to_upper_ascii(c), lower ? static_cast<char>(b - 32) : c) << b;
    }
}

TEST(Ascii, ComparesIgnoringAsciiCaseOnly) {
    const struct {
        std::string_view a, b;
        bool equal, starts;  // a == b, a starts with b
    } cases[] = {
        {"", "", true, true},
        {"chunked", "", false, true},
        {"", "x", false, false},
        {"Application/JSON", "application/json", true, true},
        {"HTTPS://example.com", "https://", false, true},
        {"http:", "https://", false, false},
        {"Ctrl", "ctrl ", false, false},
        {"@", "`", false, false},  // differ by the case bit, yet not letters
        {"[", "{", false, false},
        {"\xC3\x89", "\xC3\xA9", false, false},  // É and é: not ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
        EXPECT_EQ(equals_ignoring_case(c.a, c.b), c.equal);
        EXPECT_EQ(equals_ignoring_case(c.b, c.a), c.equal);
        EXPECT_EQ(starts_with_ignoring_case(c.a, c.b), c.starts);
    }
}

}  // namespace
}  // namespace mv_core::text
