#pragma once

// The image routes under /mv/: the PNG of a recent capture, a finished GIF,
// a recorded step's screenshot, and a library row's image or thumbnail.
// Every failure is a 404 with an empty body; no error text reaches a page.
// The host adds the cross-origin pair for its own page origin only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/src/commands/services.h"
#include "app/src/shell/host/host.h"

namespace mirvane_lib::image_routes {

struct ImageRoute {
    enum class Kind { None, Capture, Gif, Step, HistoryImage, HistoryThumb };
    Kind kind = Kind::None;
    std::uint64_t id = 0;         // capture, GIF or step
    std::int64_t history_id = 0;  // library row
    std::string name;             // the file name asked for under a row
};

// The route of a path without its query ("/capture/3.png"). Ids are plain
// decimal with an optional "+" (and "-" for library rows); suffixes match
// exactly, so "/capture/3.PNG" is no route. A path with a ".." piece is no
// route either.
ImageRoute parse_image_route(std::string_view path);

// Whether `file`, taken as it is written, lies inside `root` (at any depth,
// never the root itself): no ".." may climb out, and a relative path is
// never inside.
bool inside_folder(const std::filesystem::path& root, const std::filesystem::path& file);

// Status 200 with a copy of the bytes; cacheable answers may be kept for a
// day by the page's browser, the others not at all.
enum class Cacheable : bool { No, Yes };
shell::host::ImageAnswer png_response(std::string bytes, Cacheable cacheable);

// The answer of one request. Runs on the host's connection thread, never on
// the main thread; takes one lock at a time through `services` and reads a
// library file outside every lock.
shell::host::ImageAnswer serve_image_request(const commands::Services& services,
                                             std::string_view path);

}  // namespace mirvane_lib::image_routes
