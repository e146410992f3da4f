#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/exports/export_system.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::exports {

// The page's target path claimed and given `extension`: the final path,
// or "error.save" when it may not or cannot be written.
mv_core::Result<WrittenFile, std::string> export_target(const ExportSystem& system,
                                                        std::string_view path,
                                                        std::string_view extension);

// The whole stored file; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_stored_file(const std::filesystem::path& file);

// Writes the finished document to `target` in place of any file there:
// the target itself answered, or "error.save".
mv_core::Result<WrittenFile, std::string> write_export(WrittenFile target,
                                                       std::span<const std::uint8_t> bytes);

}  // namespace mirvane_lib::exports
