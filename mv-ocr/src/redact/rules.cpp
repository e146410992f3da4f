#include "mv-ocr/src/redact/rules.h"

#include <algorithm>
#include <cstddef>

#include "mv-ocr/src/redact/validators.h"

namespace mv_ocr::redact {
namespace {

struct RuleSpec {
    std::string_view source;
    RedactKind kind;
    Validator validator;
};

// Order matters: earlier rules win where findings overlap.
const RuleSpec kRules[] = {
    // Korean resident registration number.
    {R"(\b\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])\s?-\s?[1-8]\d{6}\b)",
     RedactKind::NationalId, nullptr},
    // Chinese resident identity number.
    {R"(\b[1-9]\d{5}(?:19|20)\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])\d{3}[\dXx]\b)",
     RedactKind::NationalId, valid_cn_resident_id},
    // Taiwanese national identification number.
    {R"(\b[A-Z][12]\d{8}\b)", RedactKind::NationalId, valid_tw_national_id},
    // French social-security number with its key.
    {R"(\b[12] ?\d{2} ?(?:0[1-9]|1[0-2]) ?(?:\d{2}|2[AB]) ?\d{3} ?\d{3} ?\d{2}\b)",
     RedactKind::NationalId, valid_fr_nir},
    // Brazilian CPF.
    {R"(\b\d{3}\.\d{3}\.\d{3}-\d{2}\b)", RedactKind::NationalId, valid_br_cpf},
    // Russian SNILS.
    {R"(\b\d{3}-\d{3}-\d{3}[ -]\d{2}\b)", RedactKind::NationalId, valid_ru_snils},
    // Spanish DNI or NIE.
    {R"(\b(?:\d{8}|[XYZ]-?\d{7})-?[A-Z]\b)", RedactKind::NationalId, valid_es_dni_nie},
    // German identity card number.
    {R"(\b[CFGHJKLMNPRTVWXYZ][CFGHJKLMNPRTVWXYZ\d]{8}\d\b)", RedactKind::NationalId,
     valid_de_id_card},
    // Indonesian population number.
    {R"(\b(?:1[1-9]|[2-9]\d)\d{4}[0-7]\d(?:0[1-9]|1[0-2])\d{6}\b)", RedactKind::NationalId,
     valid_id_nik},
    // Vietnamese citizen identity number.
    {R"(\b0(?:0[1-9]|[1-8]\d|9[0-6])[0-3]\d{8}\b)", RedactKind::NationalId, nullptr},
    // Japanese Individual Number.
    {R"(\b\d{4}[ -]?\d{4}[ -]?\d{4}\b)", RedactKind::NationalId, valid_jp_individual_number},
    // United States Social Security number.
    {R"(\b\d{3}-\d{2}-\d{4}\b)", RedactKind::NationalId, valid_us_ssn},
    // IBAN, plain or in groups of four.
    {R"(\b[A-Z]{2}\d{2}(?: ?[A-Z\d]{4}){2,7}(?: ?[A-Z\d]{1,3})?\b)", RedactKind::BankAccount,
     valid_iban},
    // Payment card number of 15 or 16 digits.
    {R"(\b(?:\d{4}[ -]?){3}\d{3,4}\b)", RedactKind::Card, valid_card_number},
    // E-mail address.
    {R"((?i)[A-Z0-9._%+-]+@[A-Z0-9-]+(?:\.[A-Z0-9-]+)*\.[A-Z]{2,})", RedactKind::Email, nullptr},
    // Phone number with a country code or trunk prefix, or a service number.
    {R"((?:(?:\+\d{1,3}[ .-]?\d{1,4}|\(?0\d{1,3}\)?)[ .-]?\d{3,4}[ .-]?\d{4}|1[5-9]\d{2}-\d{4})\b)",
     RedactKind::Phone, valid_phone_digits},
    // Hyphenated domestic account number.
    {R"(\b\d{2,6}-\d{2,6}-\d{2,8}(?:-\d{1,4})?\b)", RedactKind::BankAccount, valid_account_digits},
    // Dotted IPv4 address.
    {R"(\b(?:25[0-5]|2[0-4]\d|1?\d?\d)(?:\.(?:25[0-5]|2[0-4]\d|1?\d?\d)){3}\b)", RedactKind::Ipv4,
     nullptr},
};

// What the e-mail rule's local part is made of, in either case.
constexpr std::string_view kLocalPartChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._%+-";

bool is_digit_at(std::string_view text, std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

bool is_group_separator(char c) { return c == ' ' || c == '-' || c == '.'; }

// An identity number must not be one group of a longer run of digit groups.
bool stands_alone(std::string_view text, std::size_t start, std::size_t end) {
    if (start >= 1) {
        if (is_digit_at(text, start - 1)) return false;
        if (start >= 2 && is_group_separator(text[start - 1]) && is_digit_at(text, start - 2))
            return false;
    }
    if (end < text.size()) {
        if (is_digit_at(text, end)) return false;
        if (is_group_separator(text[end]) && is_digit_at(text, end + 1)) return false;
    }
    return true;
}

bool overlaps_any(const std::vector<SensitiveSpan>& kept, std::size_t start, std::size_t end) {
    return std::any_of(kept.begin(), kept.end(), [&](const SensitiveSpan& span) {
        return start < span.end && span.start < end;
    });
}

}  // namespace

const std::vector<std::string_view>& rule_sources() {
    static const std::vector<std::string_view> sources = [] {
        std::vector<std::string_view> out;
        for (const RuleSpec& rule : kRules) out.push_back(rule.source);
        return out;
    }();
    return sources;
}

pattern::Pattern compile_rule(std::string_view source) {
    return pattern::Pattern::compile(source, pattern::CharMode::Ascii);
}

const std::vector<RedactRule>& rule_table() {
    static const std::vector<RedactRule> table = [] {
        std::vector<RedactRule> rules;
        for (const RuleSpec& rule : kRules) {
            // Without a word boundary in front, the e-mail rule could start
            // at every character of a long local part.
            const std::string_view leading_run =
                rule.kind == RedactKind::Email ? kLocalPartChars : std::string_view();
            rules.push_back(
                {pattern::Pattern::compile(rule.source, pattern::CharMode::Ascii, leading_run),
                 rule.kind, rule.validator});
        }
        return rules;
    }();
    return table;
}

std::vector<SensitiveSpan> find_sensitive_spans(std::string_view text) {
    std::vector<SensitiveSpan> kept;
    for (const RedactRule& rule : rule_table()) {
        std::size_t from = 0;
        while (from <= text.size()) {
            const std::optional<pattern::Match> match = rule.pattern.find(text, from);
            if (!match) break;
            const pattern::Span span = match->whole();
            from = pattern::resume_after(text, span);
            if (rule.kind == RedactKind::NationalId && !stands_alone(text, span.start, span.end))
                continue;
            if (rule.kind == RedactKind::Phone && span.start > 0 &&
                (is_digit_at(text, span.start - 1) || text[span.start - 1] == '.')) {
                // A number may still begin inside the rejected one.
                from = pattern::next_char(text, span.start);
                continue;
            }
            const std::string_view matched = text.substr(span.start, span.end - span.start);
            if (rule.validator != nullptr && !rule.validator(matched)) continue;
            if (overlaps_any(kept, span.start, span.end)) continue;
            kept.push_back({span.start, span.end, rule.kind});
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const SensitiveSpan& a, const SensitiveSpan& b) {
        return a.start < b.start;
    });
    return kept;
}

}  // namespace mv_ocr::redact
