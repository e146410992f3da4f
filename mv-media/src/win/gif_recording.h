#pragma once

// Recording an area of the screen as an animated GIF, on the calling thread.

#include <cstdint>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/gif_recorder.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-media/src/gif_recording/records.h"

namespace mv_media::win::gif_recording {

using mv_core::Rect;
using mv_core::Result;
using mv_media::gif_recording::GifOptions;
using mv_media::gif_recording::GifRecording;
using StopCheck = mv_core::capture_service::GifStopCheck;

// Records `area` until `stop` says so, Esc is down or the time limit has
// passed; its status bubble stands on `bubble_monitor` at `dpi` and is kept
// out of the frames. The service's GifRecorder over the real screen.
Result<GifRecording> record_gif(const Rect& area, const Rect& bubble_monitor, std::uint32_t dpi,
                                const GifOptions& options, const StopCheck& stop);

}  // namespace mv_media::win::gif_recording
