#pragma once

// Recording an area of the screen as an animated GIF, on the calling thread.

#include <cstdint>
#include <functional>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/gifrec/records.h"

namespace mv_core::win::gifrec {

using mv_core::gifrec::GifOptions;
using mv_core::gifrec::GifRecording;

// Returns whether the recording shall stop; polled once per pass.
using StopCheck = std::function<bool()>;

// Records `area` until `stop` says so, Esc is down or the time limit has
// passed; its status bubble stands on `bubble_monitor` at `dpi` and is kept
// out of the frames.
Result<GifRecording> record_gif(const Rect& area, const Rect& bubble_monitor, std::uint32_t dpi,
                                const GifOptions& options, const StopCheck& stop);

}  // namespace mv_core::win::gifrec
