#pragma once

// The history and collection commands of the pages: their bodies reach the
// capture library only through state::with_history, one hold of the
// history lock per store sequence, and take no other lock of the state
// while it is held.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/src/commands/services.h"
#include "app/src/shell/path_grants.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::history {

std::int64_t system_clock_ms();

// What the commands need of Windows beyond the shared services. A member
// left as it is fails or answers "nothing there".
struct HistorySystem {
    // The wall clock in Unix milliseconds (negative before 1970).
    std::function<std::int64_t()> clock_ms = system_clock_ms;
    // The write path a dialog granted for `path` (file grants are used up).
    std::function<mv_core::Result<std::string, shell::PathRefusal>(std::string_view path)>
        claim_write = [](std::string_view) -> mv_core::Result<std::string, shell::PathRefusal> {
        return shell::PathRefusal::NotGranted;
    };
    // Fills the clipboard with the bitmap and the "PNG" bytes.
    std::function<mv_core::Status<>(std::span<const std::uint8_t> dib,
                                    std::span<const std::uint8_t> png)>
        put_clipboard = [](auto, auto) -> mv_core::Status<> {
        return mv_core::Error::clipboard("no clipboard");
    };
    // The mouse cursor's screen position; none when it cannot be read.
    std::function<std::optional<mv_core::Point>()> cursor = [] {
        return std::optional<mv_core::Point>{};
    };
    // Hands the image to the pin thread, top-left corner at `at`; the
    // error when the pin thread cannot be started.
    std::function<mv_core::Status<>(mv_core::image::Image image, mv_core::Point at)> show_pin =
        [](mv_core::image::Image, mv_core::Point) -> mv_core::Status<> {
        return mv_core::Error::other("no pin thread");
    };
};

// Stores the editor's document on item `id`, against `base` (the body of
// history_set_edit, also used by the editor's export).
mv_core::Status<std::string> save_history_edit(state::AppState& state, std::int64_t id,
                                               std::int64_t base, std::string_view doc);

// Registers every history and collection command of this module into
// the services. Reads the services' settings, clock, display and
// Explorer members as they are now; `state` outlives the bodies.
void add_history_commands(commands::Services& services, state::AppState& state,
                          HistorySystem system);

}  // namespace mirvane_lib::history
