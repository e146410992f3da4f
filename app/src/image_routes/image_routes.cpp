/*
 * Turns a request path into a route and the route into an image answer. Parsing is purely textual
 * and yields an id or a name; serving then asks the services for the bytes, or for a file path in
 * the case of history. That file is read only after it has been found to lie below the library
 * folder. Unknown paths, missing records and unreadable files all end in the same default answer,
 * so a caller cannot tell them apart.
 */
#include "app/src/image_routes/image_routes.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "mv-core/src/files/file_io.h"

namespace mirvane_lib::image_routes {
namespace {

using shell::host::ImageAnswer;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Digits only, at least one, within `limit`.
std::optional<std::uint64_t> parse_digits(std::string_view text, std::uint64_t limit) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value never passes the limit or wraps. With a limit of
        // 255 and 25 read so far, a 5 passes (250 / 10 is 25) and a 6 fails (249 / 10 is 24). The
        // limit must be at least 9, or the subtraction itself could wrap.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    // One leading plus is accepted, so "+7" is 7; a lone "+" leaves no digits and is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return parse_digits(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::int64_t> parse_signed(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::uint64_t max = std::numeric_limits<std::int64_t>::max();
    // The negative range reaches one further than the positive, so a minus sign raises the limit
    // by one.
    const auto magnitude = parse_digits(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(*magnitude);
    // The magnitude 2^63 has no positive 64-bit signed form, so the lowest value is returned
    // directly and not by negation.
    if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(*magnitude);
}

// "/capture/" id ".png" and the like.
std::optional<std::uint64_t> record_id(std::string_view path, std::string_view prefix,
                                       std::string_view suffix) {
    // The caller has already matched the prefix; only the suffix and the length are tested here.
    // The length test keeps the subtraction below from wrapping. In "/capture/42.png", 15
    // characters less 9 and 4 leave the two of "42".
    if (!ends_with(path, suffix) || path.size() < prefix.size() + suffix.size())
        return std::nullopt;
    return parse_unsigned(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
}

ImageAnswer bytes_or_missing(std::optional<std::string> bytes, std::string_view type) {
    if (!bytes) return ImageAnswer{};
    // Borrows the status and the no-store header from the PNG answer, then replaces the type,
    // which matters for GIFs.
    ImageAnswer answer = png_response(std::move(*bytes), Cacheable::No);
    answer.content_type = type;
    return answer;
}

// A ".." piece anywhere; no route ever needs one.
bool climbs(std::string_view path) {
    std::size_t start = 0;
    // Start may equal the size, which reads the empty piece after a trailing slash; the next step
    // goes past the size and ends the loop. Only whole pieces match, so "a..b" is no climb.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// The kind is set only once the id has parsed, so a path that fails halfway returns the route as
// it was constructed.
ImageRoute parse_image_route(std::string_view path) {
    ImageRoute route;
    if (climbs(path)) return route;
    if (starts_with(path, "/capture/")) {
        if (auto id = record_id(path, "/capture/", ".png")) {
            route.kind = ImageRoute::Kind::Capture;
            route.id = *id;
        }
    } else if (starts_with(path, "/gif/")) {
        if (auto id = record_id(path, "/gif/", ".gif")) {
            route.kind = ImageRoute::Kind::Gif;
            route.id = *id;
        }
    } else if (starts_with(path, "/steps/")) {
        if (auto id = record_id(path, "/steps/", ".png")) {
            route.kind = ImageRoute::Kind::Step;
            route.id = *id;
        }
    } else if (starts_with(path, "/history/")) {
        // "/history/<id>/<name>[/more...]": later pieces are ignored.
        const std::string_view rest = path.substr(9);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return route;
        // History ids are signed, unlike the ids of the other routes, so "-5" parses here.
        const auto id = parse_signed(rest.substr(0, slash));
        if (!id) return route;
        std::string_view name = rest.substr(slash + 1);
        // Without a further slash, find gives npos and the whole rest is kept. The name may be
        // empty, as in "/history/5/".
        name = name.substr(0, name.find('/'));
        route.kind =
            name == "thumb.png" ? ImageRoute::Kind::HistoryThumb : ImageRoute::Kind::HistoryImage;
        route.history_id = *id;
        route.name = std::string(name);
    }
    return route;
}

// Compares normalised pieces without reading the disk. For the root "C:/lib", "C:/lib/a/../b.png"
// is inside, while "C:/lib/../x.png" becomes "C:/x.png" and "C:/library/x.png" differs in its
// second name. Relative paths and an empty root are refused.
bool inside_folder(const std::filesystem::path& root, const std::filesystem::path& file) {
    if (root.empty() || !file.is_absolute() || !root.is_absolute()) return false;
    const std::filesystem::path base = root.lexically_normal();
    const std::filesystem::path target = file.lexically_normal();
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b) {
        // A trailing separator leaves one empty piece at the end of the root.
        if (b->empty() && std::next(b) == base.end()) break;
        if (t == target.end() || *b != *t) return false;
        ++t;
    }
    // Below the root there must be a name: "root/" and "root/." are the
    // root itself, which normalises to a trailing empty piece.
    bool named = false;
    for (; t != target.end(); ++t) {
        if (*t == "..") return false;
        if (!t->empty()) named = true;
    }
    return named;
}

ImageAnswer png_response(std::string bytes, Cacheable cacheable) {
    ImageAnswer answer;
    answer.status = 200;
    answer.content_type = "image/png";
    // Yes lets the client's own cache keep the image for 86400 seconds, one day; No forbids
    // storing it.
    answer.cache_control = cacheable == Cacheable::Yes ? "private, max-age=86400" : "no-store";
    answer.body = std::move(bytes);
    return answer;
}

ImageAnswer serve_image_request(const commands::Services& services, std::string_view path) {
    const ImageRoute route = parse_image_route(path);
    switch (route.kind) {
        case ImageRoute::Kind::None:
            return ImageAnswer{};
        case ImageRoute::Kind::Capture:
            return bytes_or_missing(services.capture_png(route.id), "image/png");
        case ImageRoute::Kind::Gif:
            return bytes_or_missing(services.gif_bytes(route.id), "image/gif");
        case ImageRoute::Kind::Step:
            return bytes_or_missing(services.step_png(route.id), "image/png");
        case ImageRoute::Kind::HistoryImage:
        case ImageRoute::Kind::HistoryThumb:
            // Both history kinds share the file lookup below; the name, not the kind, selects the
            // file.
            break;
    }
    const auto file = services.history_file(route.history_id, route.name);
    // The row's stored path comes from the database: serve only what lies
    // inside the library.
    if (!file || !inside_folder(services.library_dir, *file)) return ImageAnswer{};
    auto bytes = mv_core::files::read_file(*file);
    // A file that cannot be read, for instance because it was deleted while its row remained, is
    // answered like an unknown route.
    if (!bytes) return ImageAnswer{};
    return png_response(std::move(*bytes), Cacheable::Yes);
}

}  // namespace mirvane_lib::image_routes
