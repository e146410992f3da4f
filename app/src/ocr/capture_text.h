#pragma once

// The recognised text of a recent capture, recognised at most once: the
// after-capture pipeline's text step, the workflow rules and the text
// commands share the record's cache.

#include <memory>
#include <string>

#include "mv-core/src/base/result.h"

namespace mv_core::image {
class Image;
}
namespace mv_ocr::recognition {
struct OcrResult;
}
namespace mirvane_lib::state {
struct AppState;
}
namespace mirvane_lib::capture {
struct CaptureRecord;
}

namespace mirvane_lib::ocr {

using SharedOcrResult = std::shared_ptr<const mv_ocr::recognition::OcrResult>;

// The result cached in `record`, or the text of `image` (the record's PNG
// decoded when `image` is null), cached in the record and, when the
// capture has a history row and the settings allow it, stored there. The
// error is a locale key: "ocr.noLanguage" or "ocr.failed".
mv_core::Result<SharedOcrResult, std::string> capture_text(state::AppState& state,
                                                           capture::CaptureRecord& record,
                                                           const mv_core::image::Image* image);

}  // namespace mirvane_lib::ocr
