#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/src/capture/capture_result.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::capture {

inline constexpr std::string_view kCaptureDoneEvent = "capture:done";

// Hands an event to every page window: the shell's emitter.
using EmitToAllPages = std::function<mv_core::Status<>(std::string_view event,
                                                       const mv_core::json::OrderedTree& payload)>;

// Sends "capture:done" with the view as its payload; the emitter's error is
// returned for the caller to drop.
mv_core::Status<> emit_capture_done(const EmitToAllPages& emit, const CaptureResult& result);

// The view of a found record, or null when there is none (get_capture's
// answer and the start-up payload's last capture).
mv_core::json::OrderedTree capture_json_or_null(const std::shared_ptr<CaptureRecord>& record);

}  // namespace mirvane_lib::capture
