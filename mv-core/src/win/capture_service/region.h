#pragma once

#include <optional>
#include <vector>

#include "mv-core/src/base/result.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/win/capture_service/vocabulary.h"
#include "mv-core/src/win/screen.h"

namespace mv_core::win::capture_service {

// Freezes the virtual screen, runs the overlay over it and cuts the chosen
// area out of the frozen picture, so the pixels are what the user saw.
// None when the user cancelled. Capture service thread only.
Result<std::optional<CaptureOutcome>> select_region(mv_core::capture_service::CaptureMode mode,
                                                    Clock::time_point requested_at,
                                                    const ServiceSettings& settings,
                                                    std::vector<screen::MonitorInfo> monitors,
                                                    const Rect& screen);

}  // namespace mv_core::win::capture_service
