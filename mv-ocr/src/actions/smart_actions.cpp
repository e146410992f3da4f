/*
 * Finds actionable pieces of text by running a fixed list of patterns over it, one pass per
 * pattern. Each match goes to candidate_of, which checks it and builds the text to show and the
 * normalised value, or rejects it. text_actions keeps a candidate only if its span is still free,
 * so the order of the passes decides which reading of a piece wins, and then sorts by position. QR
 * payloads skip the patterns and are judged by their prefix alone. actions_json turns either list
 * into JSON.
 */
#include "mv-ocr/src/actions/smart_actions.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/lower_case.h"
#include "mv-core/src/text/upper_case.h"
#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_ocr::actions {
namespace {

// The values index kSources and the compiled table, so a pattern added or moved there needs the
// same change here and a case in candidate_of.
enum Pass : std::size_t { kLink, kEmail, kPhone, kYearFirstDate, kMonthFirstDate, kMoney, kCode };

const std::string_view kSources[] = {
    R"re((?i)\b(?:https?://|www\.)[^\s<>"'“”‘’()\[\]{}]+[^\s<>"'“”‘’().,;:!?\[\]{}])re",
    R"((?i)\b[A-Z0-9._%+-]+@[A-Z0-9-]+(?:\.[A-Z0-9-]+)*\.[A-Z]{2,}\b)",
    // Verbose: white space is ignored and "#" starts a comment.
    R"((?x)
            (?:\+\d{1,3}[\s.-]?)?            # country code
            (?:\(?0?\d{1,3}\)?[\s.-]?)       # area / mobile prefix
            \d{3,4}[\s.-]\d{4}\b)",
    R"(\b((?:19|20)\d{2})\s?[-./년]\s?(\d{1,2})\s?[-./월]\s?(\d{1,2})\s?일?)",
    R"(\b(\d{1,2})/(\d{1,2})/((?:19|20)\d{2})\b)",
    // After a currency sign the amount is grouped thousands or a plain run
    // of digits, so "$1234" is not cut to "$123".
    R"((?:[₩$€£¥]\s?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d{1,2})?|\b\d{1,3}(?:,\d{3})+(?:\.\d{1,2})?\s?(?:원|KRW|USD|달러)|\b\d+\s?(?:원|KRW)))",
    R"((?i)(?:\b(?:error|err|code|오류|에러|코드)\s*(?:code|코드)?\s*[:#-]?\s*)([A-Z]*[-_]?\d{3,}[A-Z0-9_-]*))",
};

// The span holds byte offsets into the searched text. It serves the overlap test and the sorting
// and is dropped from the result.
struct Candidate {
    SmartAction action;
    pattern::Span span;
};

// Works on whole characters, as one letter may become several in upper case.
std::string full_upper(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        // A real U+FFFD in the text is three bytes long, so a length of 1 tells an undecodable
        // byte from it.
        if (c.code == 0xFFFD && c.length == 1) {
            out.append(text.substr(0, c.length));  // a stray byte stays as it is
        } else {
            mv_core::text::append_upper_case(c.code, out);
        }
        text.remove_prefix(c.length);
    }
    return out;
}

// A date part in ASCII digits; anything else reads as 0 and fails the range.
template <typename T>
T read_number(std::optional<std::string_view> group) {
    T value{};
    if (!group || group->empty()) return T{};
    const auto [end, error] = std::from_chars(group->data(), group->data() + group->size(), value);
    // The whole group must be used up, or digits followed by something else would pass as a
    // shorter number.
    if (error != std::errc() || end != group->data() + group->size()) return T{};
    return value;
}

std::optional<std::string> date_value(std::optional<std::string_view> year_group,
                                      std::optional<std::string_view> month_group,
                                      std::optional<std::string_view> day_group) {
    const auto year = read_number<std::int32_t>(year_group);
    const auto month = read_number<std::uint32_t>(month_group);
    const auto day = read_number<std::uint32_t>(day_group);
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The ranges checked above keep the text to 10 characters and its end mark, as in
    // "2024-03-05".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(year), month, day);
    return std::string(buffer);
}

// The candidate of one match of pass `pass`, or none when its test fails.
std::optional<Candidate> candidate_of(std::size_t pass, std::string_view text,
                                      const pattern::Match& match) {
    // Spans are offsets, so `text` must be the very string the match was found in.
    const pattern::Span whole = match.whole();
    const std::string_view found = text.substr(whole.start, whole.end - whole.start);
    // The year-first pattern allows a space before its optional last sign, so a match may end in
    // white space that should not be shown.
    const std::string_view trimmed = mv_core::text::trim_unicode_space(found);
    switch (pass) {
        case kLink: {
            std::string value(found);
            if (mv_core::text::to_lower_ascii(found).starts_with("www."))
                value = "https://" + value;
            return Candidate{{std::string(found), value, ActionKind::Url}, whole};
        }
        case kEmail:
            return Candidate{
                {std::string(found), mv_core::text::to_lower_case(found), ActionKind::Email},
                whole};
        case kPhone: {
            std::string value;
            // "+82 10-1234-5678" becomes "+821012345678". The plus sign is left out of the count,
            // which gives 12 digits here. Digits outside ASCII are not copied, so they do not
            // count towards the minimum.
            for (char c : trimmed) {
                if ((c >= '0' && c <= '9') || c == '+') value.push_back(c);
            }
            const std::size_t digits = value.size() - (value.starts_with('+') ? 1 : 0);
            if (digits < 8 || digits > 15) return std::nullopt;
            return Candidate{{std::string(trimmed), value, ActionKind::Phone}, whole};
        }
        case kYearFirstDate: {
            auto value =
                date_value(match.group(text, 1), match.group(text, 2), match.group(text, 3));
            if (!value) return std::nullopt;
            return Candidate{{std::string(trimmed), *value, ActionKind::Date}, whole};
        }
        // The groups are passed on as year, month, day: "3/5/2024" gives "2024-03-05". The first
        // number is read as the month, so "25/12/2024" gives no candidate.
        case kMonthFirstDate: {
            auto value =
                date_value(match.group(text, 3), match.group(text, 1), match.group(text, 2));
            if (!value) return std::nullopt;
            return Candidate{{std::string(found), *value, ActionKind::Date}, whole};
        }
        case kMoney:
            return Candidate{{std::string(trimmed), std::string(trimmed), ActionKind::Price},
                             whole};
        // Both the text and the span are those of the code alone, so the word before it stays free
        // for other matches. "Error code: e1234" shows "e1234" and has the value "E1234".
        case kCode: {
            if (!match.groups.at(1)) return std::nullopt;
            const std::string_view code = *match.group(text, 1);
            return Candidate{{std::string(code), full_upper(code), ActionKind::Code},
                             *match.groups[1]};
        }
        default:
            return std::nullopt;
    }
}

bool has_space(std::string_view text) {
    while (!text.empty()) {
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        if (mv_core::text::is_unicode_space(c.code)) return true;
        text.remove_prefix(c.length);
    }
    return false;
}

// The first `count` characters of `text`.
std::string_view first_chars(std::string_view text, std::size_t count) {
    // `end` counts bytes while `i` counts characters, so the cut falls between two characters and
    // stops early when the text is short.
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i)
        end = pattern::next_char(text, end);
    return text.substr(0, end);
}

}  // namespace

std::string_view action_kind_name(ActionKind kind) {
    switch (kind) {
        case ActionKind::Url:
            return "url";
        case ActionKind::Email:
            return "email";
        case ActionKind::Phone:
            return "phone";
        case ActionKind::Date:
            return "date";
        case ActionKind::Price:
            return "price";
        case ActionKind::Code:
            return "code";
        case ActionKind::Qr:
            return "qr";
    }
    // Reached only by a value outside the enumeration.
    return "qr";
}

const std::vector<std::string_view>& pattern_sources() {
    // The views point at string literals, which last as long as the program.
    static const std::vector<std::string_view> sources(std::begin(kSources), std::end(kSources));
    return sources;
}

const std::vector<pattern::Pattern>& pattern_table() {
    // A local static is initialised once even when several threads make the first call together,
    // so the patterns are compiled a single time and later calls only read them.
    static const std::vector<pattern::Pattern> table = [] {
        std::vector<pattern::Pattern> patterns;
        for (std::string_view source : kSources)
            patterns.push_back(pattern::Pattern::compile(source, pattern::CharMode::Unicode));
        return patterns;
    }();
    return table;
}

std::vector<SmartAction> text_actions(std::string_view text) {
    const std::vector<pattern::Pattern>& table = pattern_table();
    std::vector<Candidate> accepted;
    for (std::size_t pass = 0; pass < table.size(); ++pass) {
        for (const pattern::Match& match : table[pass].find_all(text)) {
            std::optional<Candidate> candidate = candidate_of(pass, text, match);
            // A rejected match reserves nothing, so a later pass may still take that stretch of
            // text.
            if (!candidate) continue;
            const pattern::Span span = candidate->span;
            const bool overlaps =
                std::any_of(accepted.begin(), accepted.end(), [&](const Candidate& other) {
                    return span.start < other.span.end && other.span.start < span.end;
                });
            if (!overlaps) accepted.push_back(std::move(*candidate));
        }
    }
    // Until here the list is in pass order, with all links before all e-mail addresses wherever
    // they stand.
    std::stable_sort(accepted.begin(), accepted.end(), [](const Candidate& a, const Candidate& b) {
        return a.span.start < b.span.start;
    });
    std::vector<SmartAction> actions;
    actions.reserve(accepted.size());
    for (Candidate& candidate : accepted) actions.push_back(std::move(candidate.action));
    return actions;
}

std::vector<SmartAction> qr_actions(const std::vector<std::string>& payloads) {
    constexpr std::size_t kShownChars = 48;
    std::vector<SmartAction> actions;
    actions.reserve(payloads.size());
    for (const std::string& payload : payloads) {
        std::string shown;
        // Measured in characters and not bytes, so text in any script gets the same room.
        if (mv_core::text::count_chars(payload) <= kShownChars) {
            shown = payload;
        } else {
            // 47 characters and the ellipsis make 48. The "QR · " in front is not counted.
            shown = std::string(first_chars(payload, kShownChars - 1)) + "\u2026";
        }
        // The lower-cased copy serves the prefix test only; the value keeps the payload as it was
        // decoded.
        const std::string lower = mv_core::text::to_lower_ascii(payload);
        const bool link =
            (lower.starts_with("http://") || lower.starts_with("https://")) && !has_space(payload);
        actions.push_back({"QR \u00B7 " + shown, payload, link ? ActionKind::Url : ActionKind::Qr});
    }
    return actions;
}

mv_core::json::OrderedTree actions_json(const std::vector<SmartAction>& actions) {
    // Created as an array from the start, so an empty list still gives an array.
    mv_core::json::OrderedTree list = mv_core::json::OrderedTree::array();
    for (const SmartAction& action : actions) {
        mv_core::json::OrderedTree item = mv_core::json::OrderedTree::object();
        item["kind"] = std::string(action_kind_name(action.kind));
        item["text"] = action.text;
        item["value"] = action.value;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace mv_ocr::actions
