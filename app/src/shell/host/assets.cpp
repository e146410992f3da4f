/*
 * Finds the asset for a page request, names its content type, chooses an encoding the client
 * accepts and unpacks gzip bodies. The functions share no state; a caller joins them, passing the
 * asset's path or body from one to the next. Unknown paths fall back to the start page instead of
 * failing.
 */
#include "app/src/shell/host/assets.h"

#include <zlib.h>

#include <algorithm>

#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::shell::host {

namespace {

// Compares exactly, case included, and the first match wins. The pointer leads into the caller's
// table and is valid as long as that is.
const PageAsset* lookup(std::span<const PageAsset> table, std::string_view key) {
    for (const PageAsset& asset : table) {
        if (asset.path == key) return &asset;
    }
    return nullptr;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether `coding` is listed in the header with a weight above zero.
bool accepts(std::string_view header, std::string_view coding) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        // The last item needs its own case: npos + 1 wraps to 0, so the header would never get
        // shorter and the loop would not end.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::string_view name = trim(item.substr(0, semicolon));
        // The first entry with the wanted name decides; later ones are not looked at.
        if (!mv_core::text::equals_ignoring_case(name, coding)) continue;
        if (semicolon == std::string_view::npos) return true;
        std::string_view params = trim(item.substr(semicolon + 1));
        // A parameter that is no weight leaves the coding accepted.
        if (params.size() < 2 || (params[0] != 'q' && params[0] != 'Q') || params[1] != '=') {
            return true;
        }
        params = trim(params.substr(2));
        // "0", "0.", "0.0", "0.00", "0.000" are the zero weights.
        const bool zero = !params.empty() && params[0] == '0' &&
                          params.find_first_not_of("0.", 0) == std::string_view::npos;
        // "gzip;q=0.00" is refused, while "gzip;q=0.05" is accepted because the 5 is neither a
        // zero nor a dot.
        return !zero;
    }
    return false;
}

}  // namespace

const PageAsset* find_page_asset(std::span<const PageAsset> table, std::string_view request_path) {
    std::string_view path = request_path;
    // The slash is taken off here and put back below, so "about" and "/about" give the same key.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) path = "index.html";
    const std::string key = "/" + std::string(path);
    // For "/settings" this tries "/settings", "/settings.html" and "/settings/index.html"; the
    // exact name comes first, so "/app.js" matches at once.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
        if (const PageAsset* found = lookup(table, candidate)) return found;
    }
    // Null when the table has no start page either, so callers must test the result.
    return lookup(table, "/index.html");
}

// The suffix match heeds case, so "A.HTML" gets the general binary type.
std::string_view page_content_type(std::string_view path) {
    if (ends_with(path, ".html")) return "text/html";
    if (ends_with(path, ".js")) return "text/javascript";
    if (ends_with(path, ".css")) return "text/css";
    if (ends_with(path, ".svg")) return "image/svg+xml";
    if (ends_with(path, ".json")) return "application/json";
    return "application/octet-stream";
}

bool is_document(std::string_view path) { return ends_with(path, ".html"); }

// Brotli wins whenever it is accepted, as weights above zero are not ranked: "gzip;q=1, br;q=0.1"
// still gives Brotli. An empty header gives Identity.
Encoding choose_encoding(std::string_view accept_encoding) {
    if (accepts(accept_encoding, "br")) return Encoding::Brotli;
    if (accepts(accept_encoding, "gzip")) return Encoding::Gzip;
    return Encoding::Identity;
}

std::optional<std::string> gunzip(std::span<const std::uint8_t> body, std::size_t expected_size) {
    // The output is allocated in full beforehand, so the caller must know the unpacked size.
    std::string out(expected_size, '\0');
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(body.data());
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for everything in one call, which works because input and output are both
    // complete buffers.
    const int status = inflate(&stream, Z_FINISH);
    // Both tests are needed: a body too long for the buffer does not reach the stream's end, while
    // one that ends after 90 of 100 expected bytes does and fails on the size.
    const bool whole = status == Z_STREAM_END && stream.total_out == expected_size;
    // Comes before both returns so that zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace mirvane_lib::shell::host
