/*
 * Cuts and cleans text one UTF-8 character at a time, so that a limit does not split a character,
 * and turns dates into day numbers whose difference is the days between them. The cleaners share
 * clean_name_text and differ in their limits. streak_days depends on parse_day_number for today
 * and for each capture day.
 */
#include "mv-history/src/store/library_records.h"

#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_history::store {

std::string_view cut_chars(std::string_view text, std::size_t max_chars) {
    std::size_t at = 0;
    for (std::size_t chars = 0; at < text.size() && chars < max_chars; ++chars) {
        at += mv_core::text::front_char(text.substr(at)).length;
    }
    return text.substr(0, at);
}

std::string clean_name_text(std::string_view text, std::size_t max_chars) {
    std::string kept;
    std::size_t chars = 0;
    while (!text.empty() && chars < max_chars) {
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        if (!mv_core::text::is_control_char(c.code)) {
            kept.append(text.substr(0, c.length));
            ++chars;
        }
        text.remove_prefix(c.length);
    }
    // Trimming comes after the limit, so leading spaces use it up: with max_chars 3, two spaces
    // followed by "abc" give "a".
    return std::string(mv_core::text::trim_unicode_space(kept));
}

std::string clean_tags(std::string_view tags) { return clean_name_text(tags, kMaxTagChars); }

HistoryResult<std::string> clean_collection_name(std::string_view name) {
    std::string cleaned = clean_name_text(name, kMaxCollectionNameChars);
    if (cleaned.empty()) return HistoryError::not_found();
    return cleaned;
}

namespace {

// A decimal number with an optional leading "+"; none for anything else.
std::optional<std::int64_t> parse_part(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // At most 12 digits keep the value below 10^12, so neither it nor the 365 * y in
    // parse_day_number overflows.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> parse_day_number(std::string_view date) {
    const std::size_t first = date.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = date.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view third = date.substr(second + 1);
    third = third.substr(0, third.find('-'));
    // Only the first two characters of the day count, so a time after them is ignored, while a
    // one-digit day is refused.
    if (third.size() < 2) return std::nullopt;
    const auto year = parse_part(date.substr(0, first));
    const auto month = parse_part(date.substr(first + 1, second - first - 1));
    const auto day = parse_part(third.substr(0, 2));
    if (!year || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    // Years start in March here, which puts the leap day last: 2024-02-29 gives 739250 and
    // 2024-03-01 gives 739251.
    const std::int64_t y = *month <= 2 ? *year - 1 : *year;
    const std::int64_t m = *month <= 2 ? *month + 9 : *month - 3;
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + *day - 1;
}

std::int64_t streak_days(const std::vector<std::string>& days, std::string_view today) {
    const auto today_number = parse_day_number(today);
    if (!today_number) return 0;
    std::vector<std::int64_t> numbers;
    for (const std::string& day : days) {
        if (auto number = parse_day_number(day)) numbers.push_back(*number);
    }
    if (numbers.empty()) return 0;
    // A day without captures yet does not break the streak until it is over.
    if (numbers.front() != *today_number && numbers.front() != *today_number - 1) return 0;
    std::int64_t streak = 1;
    // The run ends at the first gap or repeat: 739251, 739250, 739248 counts 2.
    for (std::size_t i = 1; i < numbers.size() && numbers[i] == numbers[i - 1] - 1; ++i) ++streak;
    return streak;
}

}  // namespace mv_history::store
