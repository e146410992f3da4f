/*
 * Starts from the hooks of file_gif_system and sets the write claim, the clipboard and Explorer on
 * top.
 */
#include "app/src/win/gif/gif_system.h"

#include <optional>
#include <string>

#include "mv-core/src/win/clipboard.h"

namespace mirvane_lib::win::gif {

mirvane_lib::gif::GifCommandSystem gif_system(mirvane_lib::shell::PathGrants& grants,
                                              const mirvane_lib::commands::Services& services) {
    mirvane_lib::gif::GifCommandSystem system = mirvane_lib::gif::file_gif_system();
    system.claim_file = [&grants](std::string_view path) -> std::optional<std::string> {
        auto claimed = grants.claim_write(path);
        // The reason of the refusal is dropped; the GIF commands learn only that they have no path
        // to write to.
        if (!claimed) return std::nullopt;
        return std::move(claimed).value();
    };
    // The file alone: no bitmap and no PNG beside it.
    system.put_files = [](std::span<const std::string> files) {
        return mv_core::win::clipboard::put(std::nullopt, std::nullopt, files);
    };
    // Copied as it stands, so services must already have this hook.
    system.reveal = services.reveal_in_explorer;
    return system;
}

}  // namespace mirvane_lib::win::gif
