#pragma once

// The annotation editor's commands: editor_open, which opens the editor on
// a recent capture or a library row, and editor_export, which takes the
// finished image as a raw PNG body with its options in "x-mv-*" headers.

#include <cstdint>

#include "app/src/capture/capture_system.h"
#include "app/src/commands/services.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::editor {

inline constexpr std::uint64_t kExportBodyLimit = 268435456;   // bytes
inline constexpr std::uint64_t kExportPixelLimit = 100000000;  // decoded pixels

// `state` outlives the services.
void add_editor_commands(commands::Services& services, state::AppState& state,
                         capture::CaptureSystem system);

}  // namespace mirvane_lib::editor
