#pragma once

// Putting a kept capture on the clipboard: its saved path as text, or the
// bitmap, the PNG and the saved file as the clipboard mode says. Runs on
// the caller's thread; each copy is one clipboard transaction.

#include <cstdint>
#include <memory>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/image/image.h"

namespace mirvane_lib::win::capture {

using mirvane_lib::capture::CaptureRecord;

// Decoding a stored PNG for the clipboard never makes more pixels than this.
inline constexpr std::uint64_t kCopyPixelLimit = 268435456;

// `pixels` are the capture's own, when the caller has them: the bitmap and
// the PNG are then only promised, and made when a program pastes them
// (clipboard::offer). Without them the stored PNG is decoded and both go on
// at once. A successful copy of anything marks the record copied; mode None
// touches neither the clipboard nor the mark. A busy clipboard or a PNG
// that does not decode answers its error and changes nothing.
mv_core::Status<> copy_capture(bool copy_path, mv_core::config::ClipboardMode mode,
                               CaptureRecord& record,
                               std::shared_ptr<const mv_core::image::Image> pixels = nullptr);

}  // namespace mirvane_lib::win::capture
