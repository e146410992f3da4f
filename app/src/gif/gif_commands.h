#pragma once

// The commands on finished GIF recordings: gif_copy, gif_save_as,
// gif_delete, gif_reveal, and gif_stop for the running one (gif_info is
// registered with the service commands). Each finds the record among the
// recent GIFs first and answers "error.unknown" when it is gone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/src/commands/services.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::gif {

// What the commands reach outside the recent-GIF list. A member left as it
// is refuses, so a partly filled record is always safe.
struct GifCommandSystem {
    // The path to write when the save dialog handed `path` out during this
    // run (a file grant is used up by the claim); none otherwise.
    std::function<std::optional<std::string>(std::string_view path)> claim_file =
        [](std::string_view) { return std::optional<std::string>{}; };
    // Replaces the clipboard's content with this list of files, nothing else.
    std::function<mv_core::Status<>(std::span<const std::string> files)> put_files =
        [](std::span<const std::string>) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };
    // Starts Explorer with the file selected, without waiting for it.
    std::function<mv_core::Status<>(std::string_view path)> reveal =
        [](std::string_view) -> mv_core::Status<> {
        return mv_core::Error::other("explorer is not available");
    };
    // Writes the whole file in place of any file there; the old one stays
    // whole until the new one is complete.
    std::function<mv_core::Status<mv_core::IoError>(const std::filesystem::path& target,
                                                    std::span<const std::uint8_t> bytes)>
        write_file;
    // Removes the file; a file that is already gone counts as removed.
    std::function<bool(const std::filesystem::path& file)> remove_file;
};

// The real file steps (replacing writer, removal) with the rest refusing.
GifCommandSystem file_gif_system();

// Registers the five commands in the services. `state` must outlive
// the bodies.
void add_gif_commands(commands::Services& services, state::AppState& state,
                      GifCommandSystem system);

}  // namespace mirvane_lib::gif
