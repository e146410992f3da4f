#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::exports {

// A target path a page sent, checked: the path to write, or none when the
// page may not have it written.
using ClaimPath = std::function<std::optional<std::string>(std::string_view path)>;

// What the exports reach outside the library. A member left as it is
// refuses or finds nothing, so a partly filled record is always safe.
struct ExportSystem {
    // A file the save dialog handed out, outside the capture library.
    ClaimPath claim_file = [](std::string_view) { return std::optional<std::string>{}; };
    // A folder the folder dialog handed out (or one inside it), outside the
    // capture library.
    ClaimPath claim_folder = [](std::string_view) { return std::optional<std::string>{}; };
    // Replaces the clipboard's content with this list of files.
    std::function<mv_core::Status<>(std::span<const std::string> files)> put_files =
        [](std::span<const std::string>) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };
    // The text of a stored capture: the stored one, else recognised from its
    // image (and stored when the privacy settings allow); none on failure.
    std::function<std::optional<std::string>(std::int64_t id)> recognise_text = [](std::int64_t) {
        return std::optional<std::string>{};
    };
    std::function<std::vector<mv_core::screen::MonitorInfo>()> monitors = [] {
        return std::vector<mv_core::screen::MonitorInfo>{};
    };
    std::function<std::string()> os_version = [] { return std::string("unknown"); };
    std::function<mv_core::LocalTime()> local_now = [] { return mv_core::LocalTime{}; };
};

// A written export: its final path as UTF-8.
struct WrittenFile {
    std::string path;
};

}  // namespace mirvane_lib::exports
