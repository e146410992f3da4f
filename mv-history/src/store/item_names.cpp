/*
 * Builds a capture's folder and file stem from its times and digest, and checks stored relative
 * paths before they are joined to a root. Text without a leading date ends up under
 * "items/undate/undated".
 */
#include "mv-history/src/store/item_names.h"

namespace mv_history::store {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string day_text(std::string_view local_time) {
    if (local_time.size() < 10) return "undated";
    const std::string_view date = local_time.substr(0, 10);
    for (std::size_t i = 0; i < date.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        // Only the shape is checked, not the calendar: "2024-13-45" passes and gives "20241345".
        if (dash ? date[i] != '-' : !is_digit(date[i])) return "undated";
    }
    std::string day;
    day.reserve(8);
    for (const char c : date) {
        if (c != '-') day += c;
    }
    return day;
}

std::string month_text(std::string_view day) { return std::string(day.substr(0, 6)); }

std::string item_folder(std::string_view local_time) {
    const std::string day = day_text(local_time);
    return "items/" + month_text(day) + "/" + day;
}

std::string item_stem(std::int64_t created_ms, std::string_view digest_hex, unsigned attempt) {
    std::string stem = std::to_string(created_ms) + "_" + std::string(digest_hex.substr(0, 12));
    if (attempt > 0) stem += "_" + std::to_string(attempt);
    return stem;
}

bool is_safe_relative_path(std::string_view path) {
    if (path.empty()) return false;
    for (const char c : path) {
        // Where char is signed, UTF-8 bytes above 0x7F are negative and would count as below 0x20
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view piece = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A leading, trailing or doubled "/" leaves an empty piece, so "/a" fails here; the test
        // must also come before back(), which needs a character.
        if (piece.empty() || piece == "." || piece == "..") return false;
        if (piece.back() == '.' || piece.back() == ' ') return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace mv_history::store
