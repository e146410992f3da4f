/*
 * Turns a kind and a value into a target string for the shell, or refuses them. The value is
 * trimmed, then tested for size and for spaces or control characters, and only then by the rule of
 * its kind, so those rules can assume one unbroken piece of text. An e-mail address goes back
 * through text_actions and must be found there as a whole. The shell callback is reached only with
 * a target that came through all of this.
 */
#include "mv-ocr/src/actions/open_action.h"

#include <cstddef>
#include <optional>

#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/lower_case.h"
#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_ocr::actions {
namespace {

// Counted in bytes after trimming, so 700 characters of three bytes each, 2100 in all, are too
// long.
constexpr std::size_t kMaxValueBytes = 2048;

bool has_space_or_control(std::string_view text) {
    while (!text.empty()) {
        // Decoded character by character, since a space such as U+3000 takes several bytes that
        // mean nothing singly.
        const mv_core::text::Utf8Char c = mv_core::text::front_char(text);
        if (mv_core::text::is_unicode_space(c.code) || mv_core::text::is_control_char(c.code))
            return true;
        text.remove_prefix(c.length);
    }
    return false;
}

// A web link the shell may open: http or https with a host. A double quote
// could end the quoted argument the browser is started with and add
// arguments of its own, so it is refused.
bool is_openable_link(std::string_view value) {
    std::size_t rest = 0;
    if (mv_core::text::starts_with_ignoring_case(value, "https://")) {
        rest = 8;
    } else if (mv_core::text::starts_with_ignoring_case(value, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (value.find('"') != std::string_view::npos) return false;
    std::string_view authority = value.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last "@" counts, because what stands before it is user information and not the host.
    const std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // A bracketed IPv6 address contains colons of its own, so it must not reach the port cut
    // below. A closing bracket at position 1 means "[]", which names no host.
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        return close != std::string_view::npos && close > 1;
    }
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

// Takes the normalised value and not the text shown: "01012345678" passes, "010-1234-5678" does
// not.
bool is_phone_number(std::string_view value) {
    if (value.size() < 8) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '+' && i == 0) continue;
        return false;
    }
    return true;
}

}  // namespace

// The stored value is lower-cased while the text keeps its case, so the value is compared in lower
// case and the text by its byte length.
bool action_matches(std::string_view trimmed, const SmartAction& action) {
    return action.kind == ActionKind::Email &&
           action.value == mv_core::text::to_lower_case(trimmed) &&
           action.text.size() == trimmed.size();
}

std::optional<std::string> text_action_target(std::string_view kind, std::string_view value) {
    const std::string_view trimmed = mv_core::text::trim_unicode_space(value);
    if (trimmed.empty() || trimmed.size() > kMaxValueBytes) return std::nullopt;
    if (has_space_or_control(trimmed)) return std::nullopt;
    if (kind == "url") {
        if (!is_openable_link(trimmed)) return std::nullopt;
        return std::string(trimmed);
    }
    if (kind == "email") {
        const std::vector<SmartAction> found = text_actions(trimmed);
        if (found.empty() || !action_matches(trimmed, found.front())) return std::nullopt;
        // Keeps the letter case of the input, not the lower-cased value of the action.
        return "mailto:" + std::string(trimmed);
    }
    if (kind == "phone") {
        if (!is_phone_number(trimmed)) return std::nullopt;
        return "tel:" + std::string(trimmed);
    }
    return std::nullopt;
}

mv_core::Status<std::string> open_text_action(std::string_view kind, std::string_view value,
                                              const ShellOpen& shell) {
    const std::optional<std::string> target = text_action_target(kind, value);
    if (!target) return std::string(kNotAllowed);
    return shell(*target);
}

}  // namespace mv_ocr::actions
