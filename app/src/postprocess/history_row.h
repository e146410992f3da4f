#pragma once

// What the history library is told about a finished capture.

#include <cstdint>
#include <optional>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/config/config.h"
#include "mv-history/src/store/history_store.h"

namespace mirvane_lib::postprocess {

// Milliseconds since 1970-01-01 UTC by the system clock; 0 for a clock
// set before then.
std::int64_t unix_ms_now();

// The row's facts: the capture's own time as text, the source word, and the
// executable and title of a window source (empty for the others), the title
// blanked unless window titles are stored. None when the application is
// one the user keeps out of the history.
std::optional<mv_history::store::NewCapture> history_row(
    const capture::CaptureRecord& record, const mv_core::config::PrivacyOptions& privacy,
    std::int64_t created_ms);

}  // namespace mirvane_lib::postprocess
