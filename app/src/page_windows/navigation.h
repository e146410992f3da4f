#pragma once

// The navigation filter of the three page windows: a page may only load the
// program's own pages, which the page host serves on a loopback address at
// a port of its own. Another program listening on the same address at any
// other port is a different site and is refused like the open web.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirvane_lib::page_windows {

// The parts of an address the filter compares: scheme and host in lower
// case, and the port, the scheme's default when the address names none.
struct Address {
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;  // none for a scheme without a default
    friend bool operator==(const Address&, const Address&) = default;
};

// Parses an absolute address the way a browser reads it for http and https
// (backslashes count as slashes, user information is skipped); other
// schemes keep only their scheme. Nothing for text that is no address.
std::optional<Address> parse_address(std::string_view text);

// True when `target` is at the pages' own origin: the same http or https
// scheme, the same host and the same port.
bool allow_navigation(const Address& target, const Address& pages);

// The filter for a window whose pages come from `pages_origin`
// ("http://127.0.0.1:49152"); it refuses everything when the origin itself
// does not parse.
std::function<bool(const std::string& address)> navigation_filter(std::string_view pages_origin);

}  // namespace mirvane_lib::page_windows
