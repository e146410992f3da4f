#pragma once

// Byte layouts of the clipboard formats that are not images: the file list
// (DROPFILES with wide paths) and Unicode text. Little-endian throughout.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv_core::clipboard {

// The DROPFILES header: offset of the first path, drop point, non-client
// flag, wide-character flag.
inline constexpr std::size_t kDropFilesHeaderSize = 20;

// The header, then each path's UTF-16 units and a zero unit, then one more
// zero unit ending the list: 20 + Σ 2 × (units + 1) + 2 bytes.
std::vector<std::uint8_t> drop_files_block(std::span<const std::u16string> paths);

// The text's UTF-16 units followed by one zero unit.
std::vector<std::uint8_t> unicode_text_block(std::u16string_view text);

}  // namespace mv_core::clipboard
