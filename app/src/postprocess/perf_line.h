#pragma once

#include <cstdint>
#include <string>

#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/outcomes.h"

namespace mirvane_lib::postprocess {

// "perf mode=Region 400x300 grab=1.2 overlay=… to_overlay=… crop=… encode=…
// clip=… total=…": the service's stage times beside the pipeline's own,
// each with one decimal. The select time is the user's and is left out.
std::string perf_line(const mv_core::capture_service::CaptureMode& mode, std::uint32_t width,
                      std::uint32_t height, const mv_core::capture_service::CapturePerf& perf,
                      float encode_ms, float clip_ms);

}  // namespace mirvane_lib::postprocess
