#pragma once

#include <string_view>

#include "mv-core/src/service/gif_recorder.h"
#include "mv-core/src/service/records.h"

namespace mv_core::win::service {

// The target of the service's log lines.
inline constexpr std::string_view kLogTarget = "mv_core::win::service";

// The records are the service's vocabulary: its callers name them through
// this namespace.
using mv_core::service::CaptureOutcome;
using mv_core::service::CapturePerf;
using mv_core::service::CaptureSource;
using mv_core::service::Clock;
using mv_core::service::EventCallback;
using mv_core::service::GifOutcome;
using mv_core::service::GifRecorder;
using mv_core::service::HotkeyReport;
using mv_core::service::ServiceEvent;
using mv_core::service::ServiceRequest;
using mv_core::service::ServiceSettings;
using mv_core::service::SharedSettings;

}  // namespace mv_core::win::service
