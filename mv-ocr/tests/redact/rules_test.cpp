#include "mv-ocr/src/redact/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mv_ocr::redact {
namespace {

using K = RedactKind;

// Expected findings as the matched texts, in order; offsets are found by
// searching the text from the end of the previous finding.
std::vector<SensitiveSpan> spans_of(std::string_view text,
                                    const std::vector<std::pair<std::string, K>>& found) {
    std::vector<SensitiveSpan> spans;
    std::size_t from = 0;
    for (const auto& [matched, kind] : found) {
        const std::size_t at = text.find(matched, from);
        EXPECT_NE(at, std::string_view::npos) << matched;
        spans.push_back({at, at + matched.size(), kind});
        from = at + matched.size();
    }
    return spans;
}

TEST(FindSensitiveSpans, FindsEachRuleAndRejectsLookAlikes) {
    const struct {
        std::string text;
        std::vector<std::pair<std::string, K>> found;
    } cases[] = {
        {"", {}},
        {"nothing to hide, 42 apples", {}},
        // Korean resident number: at most one space on either side of the hyphen.
        {"주민번호 900101-1234567", {{"900101-1234567", K::NationalId}}},
        {"900101 - 1234567", {{"900101 - 1234567", K::NationalId}}},
        {"9001011234567", {}},
        {"900101-9234567", {}},
        // Check-digit rules, each after a label.
        {"ID 11010519491231002x", {{"11010519491231002x", K::NationalId}}},
        {"ID 110105194912310021", {}},
        {"ID A123456789", {{"A123456789", K::NationalId}}},
        {"NIR 1 85 05 78 006 084 91", {{"1 85 05 78 006 084 91", K::NationalId}}},
        {"NIR 2 55 08 2A 123 456 46", {{"2 55 08 2A 123 456 46", K::NationalId}}},
        {"CPF 529.982.247-25", {{"529.982.247-25", K::NationalId}}},
        {"CPF 111.111.111-11", {}},
        {"SNILS 112-233-445 95", {{"112-233-445 95", K::NationalId}}},
        {"DNI 12345678Z, NIE X-1234567-L",
         {{"12345678Z", K::NationalId}, {"X-1234567-L", K::NationalId}}},
        {"Ausweis T220001293", {{"T220001293", K::NationalId}}},
        {"NIK 3201230101900001", {{"3201230101900001", K::NationalId}}},
        {"CCCD 001099012345", {{"001099012345", K::NationalId}}},
        {"番号 1234 5678 9018", {{"1234 5678 9018", K::NationalId}}},
        {"SSN 123-45-6789", {{"123-45-6789", K::NationalId}}},
        {"SSN 666-45-6789", {}},
        {"IBAN DE89 3704 0044 0532 0130 00", {{"DE89 3704 0044 0532 0130 00", K::BankAccount}}},
        {"IBAN de89370400440532013000", {}},
        {"Card 4111 1111 1111 1111", {{"4111 1111 1111 1111", K::Card}}},
        {"Card 4111 1111 1111 1112", {}},
        {"mail John.Doe@Example.com", {{"John.Doe@Example.com", K::Email}}},
        {"Tel +82 10-1234-5678", {{"+82 10-1234-5678", K::Phone}}},
        {"(02) 123-4567", {{"(02) 123-4567", K::Phone}}},
        {"대표 1588-1234", {{"1588-1234", K::Phone}}},
        {"계좌 110-123-456789", {{"110-123-456789", K::BankAccount}}},
        {"계좌 12-34-5678", {}},
        {"Server 192.168.0.1", {{"192.168.0.1", K::Ipv4}}},
        {"256.1.1.1", {}},
        // A number right after a non-ASCII letter: the letter is no word character.
        {"번호900101-1234567", {{"900101-1234567", K::NationalId}}},
        // The local part starts after its last non-ASCII letter.
        {"kim김a.b@example.com", {{"a.b@example.com", K::Email}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(find_sensitive_spans(c.text), spans_of(c.text, c.found));
    }
}

TEST(FindSensitiveSpans, NeighbourTestsAndOverlaps) {
    const struct {
        std::string text;
        std::vector<std::pair<std::string, K>> found;
    } cases[] = {
        // Twelve of sixteen grouped digits are no Individual Number: only the
        // card number is reported.
        {"4111 1111 1111 1111", {{"4111 1111 1111 1111", K::Card}}},
        // An identity number that is one group of a longer run is skipped.
        {"900101-1234567-1", {}},
        {"1 900101-1234567", {}},
        {"1.123-45-6789", {}},
        {"123-45-6789 2", {}},
        {"123-45-6789, 2", {{"123-45-6789", K::NationalId}}},
        // A phone number after a digit is retried one character on; here the
        // number found inside the rejected one stands after a hyphen.
        {"9+82-010-1234-5678", {{"010-1234-5678", K::Phone}}},
        {"x.1588-1234", {}},
        // An earlier rule wins an overlap whatever the lengths: SNILS before
        // the account numbers.
        {"112-233-445-95", {{"112-233-445-95", K::NationalId}}},
        // Spans that only touch are both kept.
        {"a@b.co+82 10 1234 5678", {{"a@b.co", K::Email}, {"+82 10 1234 5678", K::Phone}}},
        // Sorted by start although rules run in table order.
        {"a@b.co 900101-1234567 / 10.0.0.1",
         {{"a@b.co", K::Email}, {"900101-1234567", K::NationalId}, {"10.0.0.1", K::Ipv4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(find_sensitive_spans(c.text), spans_of(c.text, c.found));
    }
}

TEST(RuleTable, HoldsEighteenRulesInPriorityOrder) {
    const std::vector<RedactRule>& table = rule_table();
    ASSERT_EQ(table.size(), 18u);
    EXPECT_EQ(&table, &rule_table());
    const K kinds[] = {K::NationalId, K::NationalId,  K::NationalId,  K::NationalId, K::NationalId,
                       K::NationalId, K::NationalId,  K::NationalId,  K::NationalId, K::NationalId,
                       K::NationalId, K::NationalId,  K::BankAccount, K::Card,       K::Email,
                       K::Phone,      K::BankAccount, K::Ipv4};
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].kind, kinds[i]) << i;
    // Rules 1, 10, 15 and 18 accept what their pattern matches.
    for (std::size_t i : {0u, 9u, 14u, 17u}) EXPECT_EQ(table[i].validator, nullptr) << i;
}

TEST(CompileRule, KnowsOnlyAsciiDigitsSpacesAndWordCharacters) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {R"(^\d$)", "7", true},
        {R"(^\d$)", "\xEF\xBC\x97", false},  // full-width 7
        {R"(^a\sb$)", "a\vb", true},
        {R"(^a\sb$)",
         "a\xC2\xA0"
         "b",
         false},  // no-break space
        {R"(\b7)",
         "\xEB\xB2\x88"
         "7",
         true},  // after a Hangul letter
        {R"((?i)^k$)", "K", true},
        {R"((?i)^k$)", "\xE2\x84\xAA", false},  // Kelvin sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(compile_rule(c.pattern).find(c.text, 0).has_value(), c.matches) << c.text;
    }
}

}  // namespace
}  // namespace mv_ocr::redact
