/*
 * Pins the text helpers behind the configuration rules with tables of inputs and literal results:
 * cleaning a stored text, reducing an app name to its comparison form, and searching for
 * comma-separated terms. App names fold ASCII letters only, while the term search lowers both
 * sides by Unicode rules.
 */
#include "mv-core/src/config/text_checks.h"

#include <gtest/gtest.h>

namespace mv_core::config {
namespace {

// The trim comes last, so leading blanks use up the limit: ten blanks and 60 letters cut at 60
// leave 50 letters. The limit counts characters, not UTF-8 bytes.
TEST(CleanText, DropsControlsCutsThenTrims) {
    const std::string letters60(60, 'a');
    const struct {
        std::string text;
        std::size_t max;
        std::string cleaned;
    } cases[] = {
        {"  ab\tc ", 10, "abc"},
        {"a\nb", 10, "ab"},
        {"\x01\x1f\x7f \t", 10, ""},
        {std::string(10, ' ') + letters60, 60, std::string(50, 'a')},
        {"\u4e2d\u6587\u5b57", 2, "\u4e2d\u6587"},
        {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9"},
        {"\u3000\u00a0x\u2003\u0085", 10, "x"},
        {"\u0085\u009fy", 1, "y"},  // C1 controls are dropped and do not count
        {"a b", 2, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clean_text(c.text, c.max), c.cleaned);
    }
}

// Trimming comes before the suffix test, and one suffix goes at most, so "chrome.exe.exe" keeps
// "chrome.exe".
TEST(NormalizeApp, TrimsFoldsAsciiAndDropsOneExe) {
    const struct {
        const char* app;
        const char* form;
    } cases[] = {
        {" Chrome.EXE ", "chrome"},
        {"CHROME", "chrome"},
        {"chrome.exe.exe", "chrome.exe"},
        {".exe", ""},
        {" .ExE\t", ""},
        {"\u00c4PP.exe", "\u00c4pp"},
        {"code", "code"},
        {"\u3000notepad.exe", "notepad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(normalize_app(c.app), c.form);
    }
}

// Blank terms are skipped; otherwise " , ,  " would match every text, since an empty string is
// found anywhere.
TEST(ContainsAny, FindsATrimmedTermInUnicodeLowerCase) {
    const struct {
        const char* haystack;
        const char* terms;
        bool found;
    } cases[] = {
        {"my receipt.pdf", "Invoice, Receipt", true},
        {"my receipt.pdf", "Invoice,Bill", false},
        {"anything", " , ,  ", false},
        {"anything", "", false},
        {"\u00fcber GR\u00d6SSE", "gr\u00f6sse", true},
        {"\u00dcBER", "\u00fcber", true},
        {"\u0130stanbul", "i\u0307stanbul", true},  // full mapping: dotted capital I
        {"\u1e9e", "\u00df", true},
        {"\u0391\u0392\u0393", "\u03b2", true},
        {"Fatal ERROR here", "warning, error ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.terms);
        EXPECT_EQ(contains_any(c.haystack, c.terms), c.found);
    }
}

}  // namespace
}  // namespace mv_core::config
