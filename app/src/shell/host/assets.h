#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mirvane_lib::shell::host {

// One page file built into the program, compressed twice at build time.
struct PageAsset {
    std::string_view path;  // from the site root: "/index.html", "/assets/shell.js"
    std::span<const std::uint8_t> brotli;
    std::span<const std::uint8_t> gzip;
    std::size_t size = 0;  // uncompressed
};

// The built-in site and the script digests for the policy (generated at build
// time from the page build).
std::span<const PageAsset> page_assets();
std::span<const std::string_view> page_script_digests();

// The asset that answers a request path: the path itself, then with ".html",
// then with "/index.html", then the main document. Null only when the table
// has no main document either.
const PageAsset* find_page_asset(std::span<const PageAsset> table, std::string_view request_path);

// "text/html", "text/javascript", "text/css", "image/svg+xml", "application/json",
// else "application/octet-stream".
std::string_view page_content_type(std::string_view path);

bool is_document(std::string_view path);

enum class Encoding { Brotli, Gzip, Identity };

// What to send for an Accept-Encoding header: Brotli when accepted, else
// gzip, else the plain bytes. "q=0" refuses a coding.
Encoding choose_encoding(std::string_view accept_encoding);

// The plain bytes of a gzip body; nothing when it is damaged or does not
// inflate to `expected_size` bytes.
std::optional<std::string> gunzip(std::span<const std::uint8_t> body, std::size_t expected_size);

}  // namespace mirvane_lib::shell::host
