/*
 * Decides whether a page window may go to an address, by comparing it with the origin of the
 * program's own pages. The origin is parsed once when the filter is made, and each target goes
 * through the same parser before scheme, host and port are compared. The parser cleans the text
 * first and refuses what it cannot read plainly, and a refused address is not allowed. Paths,
 * queries and user names play no part in the decision.
 */
#include "app/src/page_windows/navigation.h"

#include <algorithm>

#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::page_windows {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Browsers drop leading and trailing spaces and controls, and tabs and line
// breaks anywhere, before they read an address.
std::string cleaned(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // trimmed as if they were controls.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return std::nullopt;
}

// A host the filter can compare byte for byte: no percent escapes, no
// characters outside printable ASCII and none that a browser refuses.
bool plain_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // The shortest bracketed host has one character inside, so "[]" is refused. Only the
        // allowed characters are checked, not whether they form a valid IPv6 address.
        if (host.size() < 3 || host.back() != ']') return false;
        return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
            return is_digit(c) || is_alpha(c) || c == ':' || c == '.';
        });
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return is_alpha(c) || is_digit(c) || c == '.' || c == '-' || c == '_';
    });
}

}  // namespace

std::optional<Address> parse_address(std::string_view raw) {
    const std::string text = cleaned(raw);
    const std::size_t colon = text.find(':');
    // Without a colon, or with nothing before it, there is no scheme, so relative addresses such
    // as "/page" are refused.
    if (colon == std::string::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    Address address;
    address.scheme = mv_core::text::to_lower_ascii(std::string_view(text).substr(0, colon));
    address.port = default_port(address.scheme);
    // For "mailto:someone" the answer has a scheme but no host or port, and allow_navigation then
    // refuses it by its scheme.
    if (!address.port) return address;  // not a web address: the scheme decides

    std::string_view rest = std::string_view(text).substr(colon + 1);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    // "http://127.0.0.1:80@example.com/" goes to example.com.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        // The last '@' counts, so "a@b@host" leaves "host".
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        // A bracketed host contains colons of its own, so the port is looked for only after the
        // closing bracket: "[::1]:8080" gives host "[::1]" and port 8080. Anything else after the
        // bracket is refused.
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const std::size_t sep = authority.find(':'); sep != std::string_view::npos) {
        host = authority.substr(0, sep);
        port = authority.substr(sep + 1);
    }
    if (!plain_host(host)) return std::nullopt;
    address.host = mv_core::text::to_lower_ascii(host);
    if (!port.empty()) {
        std::uint32_t value = 0;
        for (char c : port) {
            if (!is_digit(c)) return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Checking after each digit keeps the sum from overflowing: the largest value reached
            // is 65535 * 10 + 9, which fits in 32 bits. Leading zeros do no harm, so "0080" is 80.
            if (value > 65535) return std::nullopt;
        }
        address.port = static_cast<std::uint16_t>(value);
    }
    return address;
}

bool allow_navigation(const Address& target, const Address& pages) {
    if (target.scheme != "http" && target.scheme != "https") return false;
    return !pages.host.empty() && target.scheme == pages.scheme && target.host == pages.host &&
           target.port && target.port == pages.port;
}

std::function<bool(const std::string&)> navigation_filter(std::string_view pages_origin) {
    std::optional<Address> pages = parse_address(pages_origin);
    // The filter owns the parsed origin, so the text behind `pages_origin` need not outlive this
    // call.
    return [pages = std::move(pages)](const std::string& address) {
        // An origin that could not be parsed gives a filter that refuses every address.
        if (!pages) return false;
        const std::optional<Address> target = parse_address(address);
        return target && allow_navigation(*target, *pages);
    };
}

}  // namespace mirvane_lib::page_windows
