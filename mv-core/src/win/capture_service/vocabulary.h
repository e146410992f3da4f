#pragma once

#include <string_view>

#include "mv-core/src/capture_service/gif_recorder.h"
#include "mv-core/src/capture_service/records.h"

namespace mv_core::win::capture_service {

// The target of the service's log lines.
inline constexpr std::string_view kLogTarget = "mv_core::win::service";

// The records are the service's vocabulary: its callers name them through
// this namespace.
using mv_core::capture_service::CaptureOutcome;
using mv_core::capture_service::CapturePerf;
using mv_core::capture_service::CaptureSource;
using mv_core::capture_service::Clock;
using mv_core::capture_service::EventCallback;
using mv_core::capture_service::GifOutcome;
using mv_core::capture_service::GifRecorder;
using mv_core::capture_service::HotkeyReport;
using mv_core::capture_service::ServiceEvent;
using mv_core::capture_service::ServiceRequest;
using mv_core::capture_service::ServiceSettings;
using mv_core::capture_service::SharedSettings;

}  // namespace mv_core::win::capture_service
