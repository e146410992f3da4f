#pragma once

// The library's bulk actions that hand picked captures to the outside
// world: their stored files on the clipboard, copies in a folder, and one
// PDF. Each loads the picks with load_history_items, so all of them follow
// the captures' age, oldest first, and each answers an error key on failure.
// Any worker thread; the history lock is held only while loading.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/src/exports/export_system.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::exports {

// The pixel limit of an image decoded for an export.
inline constexpr std::uint64_t kExportMaxPixels = 268'435'456;

// Puts the stored PNG files themselves on the clipboard as a file list; the
// number of paths placed.
mv_core::Result<std::uint64_t, std::string> copy_files(state::AppState& state,
                                                       std::span<const std::int64_t> ids,
                                                       const ExportSystem& system);

// Copies the stored files unchanged into `dir` as "<app>_<time>.png",
// numbered when taken; the number written. A failure keeps what was
// written before it.
mv_core::Result<std::uint64_t, std::string> export_folder(state::AppState& state,
                                                          std::span<const std::int64_t> ids,
                                                          std::string_view dir,
                                                          const ExportSystem& system);

// One PDF page per capture at `path` (".pdf" ensured), titled after the
// file's name. Nothing is written unless the whole document was made.
mv_core::Result<WrittenFile, std::string> export_pdf(state::AppState& state,
                                                     std::span<const std::int64_t> ids,
                                                     std::string_view path,
                                                     const ExportSystem& system);

}  // namespace mirvane_lib::exports
