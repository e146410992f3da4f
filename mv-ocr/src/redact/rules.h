#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mv-ocr/src/pattern/pattern.h"

// Sensitive data in one line of recognised text: identity numbers, IBANs,
// card numbers, e-mail addresses, phone numbers, account numbers and IPv4
// addresses, each found by a pattern and mostly confirmed by its check
// digits. Any thread may search at once; the rule table is read-only.
namespace mv_ocr::redact {

enum class RedactKind : std::uint8_t {
    NationalId = 0,
    Card = 1,
    Email = 2,
    Phone = 3,
    BankAccount = 4,
    Ipv4 = 5,
};

using Validator = bool (*)(std::string_view matched);

struct RedactRule {
    pattern::Pattern pattern;
    RedactKind kind;
    Validator validator;  // null: every match that passes the neighbour tests
};

// Byte offsets into the UTF-8 text, end exclusive, on character boundaries.
struct SensitiveSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    RedactKind kind = RedactKind::NationalId;
    friend bool operator==(const SensitiveSpan&, const SensitiveSpan&) = default;
};

// The pattern texts of the 18 rules, in table order (their priority).
const std::vector<std::string_view>& rule_sources();

// The 18 rules, built on the first call and shared afterwards.
const std::vector<RedactRule>& rule_table();

// Compiles one rule pattern with ASCII-only classes and word boundaries.
pattern::Pattern compile_rule(std::string_view source);

// The non-overlapping findings of every rule, sorted by start; a rule that
// comes earlier in the table wins an overlap.
std::vector<SensitiveSpan> find_sensitive_spans(std::string_view text);

}  // namespace mv_ocr::redact
