#pragma once

// Putting a kept capture on the clipboard: its saved path as text, or the
// bitmap, the PNG and the saved file as the clipboard mode says. Runs on
// the caller's thread; each copy is one clipboard transaction.

#include <cstdint>
#include <optional>
#include <span>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::win::capture {

using mirvane_lib::capture::CaptureRecord;

// Decoding a stored PNG for the clipboard never makes more pixels than this.
inline constexpr std::uint64_t kCopyPixelLimit = 268435456;

// `dib` is the caller's CF_DIB of the capture, when it has one; without it
// the stored PNG is decoded. A successful copy of anything marks the record
// copied; mode None touches neither the clipboard nor the mark. A busy
// clipboard or a PNG that does not decode answers its error and changes
// nothing.
mv_core::Status<> copy_capture(bool copy_path, mv_core::config::ClipboardMode mode,
                               CaptureRecord& record,
                               std::optional<std::span<const std::uint8_t>> dib = std::nullopt);

}  // namespace mirvane_lib::win::capture
